#include "zarvo/ascii/writer.h"

#include <ostream>

#include "base/format.h"
#include "zarvo/ascii/ascii_names.h"

namespace qx::zarvo {

namespace {

class Writer {
public:
    // With a sink, the text goes there in pieces of about kPiece bytes
    // instead of being kept whole.
    explicit Writer(const std::string& base, std::ostream* sink = nullptr) : base_(base), sink_(sink) {}

    std::string run(const zarvo_term* t, const zarvo_bterm* b) {
        if (t) todo_.push_back({Item::Term, t, nullptr, 0});
        else todo_.push_back({Item::Bterm, nullptr, b, 0});
        while (!todo_.empty()) {
            Item it = todo_.back();
            todo_.pop_back();
            switch (it.kind) {
                case Item::Term: term(*it.t, it.extra); break;
                case Item::Bterm: bterm(*it.b, it.extra); break;
                case Item::Separator:
                    out_ += ";\n";
                    indent(it.extra);
                    break;
                case Item::Close: out_ += ')'; break;
            }
            if (sink_ && out_.size() >= kPiece) pour();
        }
        if (sink_) pour();
        return std::move(out_);
    }

private:
    // The indentation is the caller's string followed by `extra` blanks.
    struct Item {
        enum Kind { Term, Bterm, Separator, Close } kind;
        const zarvo_term* t;
        const zarvo_bterm* b;
        size_t extra;
    };

    static constexpr size_t kPiece = size_t(1) << 16;
    void pour() {
        sink_->write(out_.data(), std::streamsize(out_.size()));
        out_.clear();
    }

    void indent(size_t extra) {
        out_ += base_;
        out_.append(extra, ' ');
    }

    void header(const zarvo_term& t) {
        out_ += '{';
        const std::string& name = t.opname();
        if (name == "bound_id") out_ += "\\x62ound_id";
        else appendEncodedName(out_, name, true);
        out_ += ':';
        appendEncodedName(out_, t.opid().kind, true);
        for (const auto& p : t.params()) {
            out_ += ',';
            appendEncodedName(out_, p.value, false);
            out_ += ':';
            appendEncodedName(out_, p.kind, true);
        }
        out_ += '}';
    }

    void term(const zarvo_term& t, size_t extra) {
        header(t);
        const auto& bs = t.bterms();
        if (bs.empty()) {
            out_ += "()";
            return;
        }
        out_ += '\n';
        indent(extra);
        out_ += '(';
        todo_.push_back({Item::Close, nullptr, nullptr, 0});
        for (size_t i = bs.size(); i-- > 0;) {
            todo_.push_back({Item::Bterm, nullptr, &bs[i], extra + 1});
            if (i > 0) todo_.push_back({Item::Separator, nullptr, nullptr, extra + 1});
        }
    }

    void bterm(const zarvo_bterm& b, size_t extra) {
        if (b.vars.empty()) {
            term(b.body, extra);
            return;
        }
        std::vector<std::string> names;
        names.reserve(b.vars.size());
        for (const auto& v : b.vars) names.push_back(encodeOptionalName(v));
        out_ += "{bound_id:OPID,";
        out_ += format(names, ",", FormatStyle::ColonV, "", "");
        out_ += "}\n";
        indent(extra);
        out_ += '(';
        todo_.push_back({Item::Close, nullptr, nullptr, 0});
        todo_.push_back({Item::Term, &b.body, nullptr, extra + 1});
    }

    const std::string& base_;
    std::ostream* sink_;
    std::string out_;
    std::vector<Item> todo_;
};

}  // namespace

std::string toStringAsciiTerm(const std::string& indentation, const zarvo_term& t) {
    return Writer(indentation).run(&t, nullptr);
}

void writeAsciiTerm(std::ostream& out, const std::string& indentation, const zarvo_term& t) {
    Writer(indentation, &out).run(&t, nullptr);
}

std::string toStringAsciiBterm(const std::string& indentation, const zarvo_bterm& b) {
    return Writer(indentation).run(nullptr, &b);
}

bool asciiTextExceeds(const std::vector<zarvo_term>& terms, uint64_t after, uint64_t limit) {
    // As the writer lays them out (a term at `extra` blanks of indentation):
    // "{" ":" "}" at the least; "()" without bound terms, else a line break,
    // the indentation and "(", each bound term one blank further, a ";", a
    // line break and that indentation before every one but the first, and
    // ")"; a bound term that binds names is its "{bound_id:OPID," ... "}", a
    // line break, the indentation and "(" around its body, one blank further
    // again, and ")".
    struct Pending {
        const zarvo_term* term;
        uint64_t extra;
    };
    // (The binder's "{bound_id:OPID," and "}", its line break, "(" and ")".)
    constexpr uint64_t kHeader = 3, kBinder = 15 + 1 + 1 + 1 + 1;
    uint64_t size = 0;
    std::vector<Pending> stack;
    for (const zarvo_term& t : terms) {
        size += after;
        stack.push_back({&t, 0});
    }
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        const auto& bs = p.term->bterms();
        size += kHeader + (bs.empty() ? 2 : p.extra + 3);
        for (size_t i = 0; i < bs.size(); ++i) {
            const uint64_t at = p.extra + 1;
            if (i > 0) size += 2 + at;
            if (bs[i].vars.empty()) {
                stack.push_back({&bs[i].body, at});
            } else {
                size += kBinder + at;
                stack.push_back({&bs[i].body, at + 1});
            }
        }
        if (size > limit) return true;
    }
    return size > limit;
}

}  // namespace qx::zarvo
