/*
 * Builds terms, takes them apart and tears them down. The builders all end in one function that
 * allocates the shared node, and the readers compare operator names, parameters and bound-term
 * counts before handing out a part. Integers travel as decimal text under "natural_number", with
 * "minus" around it for a negative one, so reading one back goes through the decimal reader.
 * Accessors that return references point into the node, so the caller must keep a handle to the
 * term while using them.
 */
#include "zarvo/terms/term.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/checked.h"

namespace qx::zarvo {

TermNode::~TermNode() {
    // Take over every body we own alone, so that tearing down a deep term
    // never recurses on its depth. Bodies that are shared or have no bound
    // terms of their own go away without it.
    bool deep = false;
    for (const auto& b : bterms)
        if (b.body.node_.use_count() == 1 && !b.body.node_->bterms.empty()) deep = true;
    if (!deep) return;
    std::vector<std::shared_ptr<const TermNode>> pending;
    for (auto& b : bterms) pending.push_back(std::move(b.body.node_));
    bterms.clear();
    while (!pending.empty()) {
        std::shared_ptr<const TermNode> n = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means this loop holds the last handle, so the node's bodies can be taken.
        // Its own destructor then finds an empty list and stops at once. A shared node only loses
        // one handle here and keeps its bodies for the other owners.
        if (n && n.use_count() == 1 && !n->bterms.empty()) {
            auto& bs = const_cast<TermNode&>(*n).bterms;
            for (auto& b : bs) pending.push_back(std::move(b.body.node_));
            bs.clear();
        }
    }
}

zarvo_term mk_zarvo_term_op(zarvo_operator op, std::vector<zarvo_bterm> bterms) {
    return zarvo_term(std::make_shared<const TermNode>(std::move(op), std::move(bterms)));
}

zarvo_term mk_zarvo_term(std::string opname, std::vector<zarvo_parameter> params,
                         std::vector<zarvo_bterm> bterms) {
    return mk_zarvo_term_op(zarvo_operator{std::move(params), zarvo_opid{"OPID", std::move(opname)}},
                            std::move(bterms));
}

zarvo_term mk_zarvo_integer_term(int32_t n) {
    if (n >= 0) return mk_zarvo_term("natural_number", {{"n", std::to_string(n)}}, {});
    int32_t m = checkedSub(0, n);
    // Recurses once at most, since m is positive: -5 becomes "minus" over the natural number "5".
    return mk_zarvo_term("minus", {}, {plainBterm(mk_zarvo_integer_term(m))});
}

zarvo_term mk_zarvo_variable_term(std::string name) {
    return mk_zarvo_term("variable", {{"v", std::move(name)}}, {});
}

zarvo_term mk_zarvo_lambda_term(zarvo_term body, std::string var) {
    std::vector<zarvo_bterm> bs;
    bs.push_back({std::move(body), {std::move(var)}});
    return mk_zarvo_term("lambda", {}, std::move(bs));
}

zarvo_term mk_zarvo_apply_term(zarvo_term f, zarvo_term a) {
    // Filled by push_back because the elements of a braced list can only be copied, not moved.
    std::vector<zarvo_bterm> bs;
    bs.push_back(plainBterm(std::move(f)));
    bs.push_back(plainBterm(std::move(a)));
    return mk_zarvo_term("apply", {}, std::move(bs));
}

TermParts dest_term(const zarvo_term& t) { return {t.opname(), t.params(), t.bterms()}; }

const std::vector<zarvo_bterm>& bterms_of_term(const zarvo_term& t) { return t.bterms(); }

std::vector<zarvo_term> subterms(const zarvo_term& t) {
    std::vector<zarvo_term> out;
    out.reserve(t.bterms().size());
    for (const auto& b : t.bterms()) out.push_back(b.body);
    return out;
}

const std::string& dest_variable(const zarvo_term& t) {
    if (t.opname() != "variable" || t.params().size() != 1 || t.params()[0].kind != "v")
        throw Impossible("dest_variable");
    return t.params()[0].value;
}

const zarvo_term& dest_minus(const zarvo_term& t) {
    if (t.opname() != "minus" || !t.params().empty() || t.bterms().size() != 1 || !t.bterms()[0].vars.empty())
        throw ZarvoMatch();
    return t.bterms()[0].body;
}

int32_t readDecimal(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-' || s[i] == '~')) {
        negative = s[i] != '+';
        ++i;
    }
    if (i >= s.size() || s[i] < '0' || s[i] > '9') throw ZarvoMatch();
    // Accumulate negatively so that -2147483648 itself is readable.
    int32_t acc = 0;
    // For "-12x" acc goes 0, -1, -12 and the loop stops at x. "2147483648" gets through the loop
    // too, but without a minus sign the final negation overflows.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        acc = checkedSub(checkedMul(acc, 10), int32_t(s[i] - '0'));
    return negative ? acc : checkedSub(0, acc);
}

namespace {

int32_t readNatural(const zarvo_term& t) {
    if (t.opname() != "natural_number" || t.params().size() != 1 || !t.bterms().empty()) throw ZarvoMatch();
    const zarvo_parameter& p = t.params()[0];
    if (p.kind != "n" && p.kind != "nat") throw ZarvoMatch();
    return readDecimal(p.value);
}

}  // namespace

int32_t dest_integer(const zarvo_term& t) {
    if (t.opname() == "natural_number") return readNatural(t);
    // The digits are read as a positive number first, so "minus" over "2147483648" overflows
    // before it can be negated. A "minus" directly under another fails in readNatural.
    if (t.opname() == "minus") return checkedSub(0, readNatural(dest_minus(t)));
    throw ZarvoMatch();
}

static bool isPlainApply(const zarvo_term& t) {
    return t.opname() == "apply" && t.bterms().size() == 2 && t.bterms()[0].vars.empty() &&
           t.bterms()[1].vars.empty();
}

Applys dest_zarvo_applys_term(const zarvo_term& t) {
    // Walk down the spine of heads, then list the arguments outermost last.
    std::vector<const zarvo_term*> spine;
    const zarvo_term* h = &t;
    while (isPlainApply(*h)) {
        spine.push_back(h);
        h = &h->bterms()[0].body;
    }
    // The head is found first because zarvo_term has no default constructor, so Applys cannot be
    // made without one.
    Applys r{{}, *h};
    r.args.reserve(spine.size());
    // For apply(apply(f; a); b) the spine holds the outer node, then the inner; reading it
    // backwards gives a, then b.
    for (size_t i = spine.size(); i-- > 0;) r.args.push_back(spine[i]->bterms()[1].body);
    return r;
}

// The number's parameters and digits are not examined, so dest_integer can still raise on a term
// accepted here.
bool is_zarvo_minus_natural_number_term(const zarvo_term& t) {
    return t.opname() == "minus" && t.params().empty() && t.bterms().size() == 1 && t.bterms()[0].vars.empty() &&
           t.bterms()[0].body.opname() == "natural_number";
}

bool is_zarvo_integer_term(const zarvo_term& t) {
    return t.opname() == "natural_number" || is_zarvo_minus_natural_number_term(t);
}

}  // namespace qx::zarvo
