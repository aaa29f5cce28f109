// The Emacs Lisp files read back by Emacs itself: every string in them
// (file names, slice texts, kind texts, finished messages) must come back
// as exactly the bytes meant, and the hole brackets as characters.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "slicer/error_text.h"
#include "slicer/finished.h"
#include "slicer/print/export.h"
#include "slicer/report.h"
#include "slicer/slice.h"
#include "slicer_helpers.h"

extern char** environ;

namespace qx {
namespace {

using test::CapturedOut;

// Prints, for every file named after the script, what Emacs read from it:
// strings as their bytes in decimal, "chars" when the slice holds the left
// hole bracket as one character.
const char* kScript = R"EL(
(defun qx-bytes (s)
  (mapconcat #'number-to-string (append (encode-coding-string s 'utf-8-emacs) nil) " "))
(dolist (file command-line-args-left)
  (setq qiv-slice-data nil qiv-finished-message nil)
  (load file nil t t)
  (princ "file\n")
  (when qiv-finished-message
    (princ (format "finished %s\n" (qx-bytes qiv-finished-message))))
  (dolist (e qiv-slice-data)
    (princ (format "id %d\n" (cdr (assq 'id e))))
    (dolist (f (cdr (assq 'regions e)))
      (princ (format "name %s\n" (qx-bytes (car f))))
      (dolist (r (cdr f)) (princ (format "region %S\n" r))))
    (let ((s (cdr (assq 'slice e))))
      (princ (format "slice %s\n" (qx-bytes s)))
      (princ (format "brackets %s\n" (if (string-match-p "\u27e8" s) "chars" "none"))))
    (let ((k (cdr (assq 'kind e))))
      (princ (format "kind %s %s\n" (car k) (qx-bytes (cadr k)))))
    (princ (format "rest %S %S %S\n" (assq 'assumptions e) (assq 'remove e) (assq 'minimal e)))))
(setq command-line-args-left nil)
)EL";

std::string bytes(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i) out += ' ';
        out += std::to_string(static_cast<unsigned char>(s[i]));
    }
    return out;
}

// Runs emacs in batch mode on the files; its standard output.
std::string readBack(const test::ScratchDir& dir, const std::vector<std::string>& files) {
    std::string script = dir.write("readback.el", kScript);
    std::vector<std::string> args{"emacs", "--batch", "-Q", "-l", script};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return "<no pipe>";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, "emacs", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while (rc == 0 && (n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    ::close(fds[0]);
    if (rc != 0) return "<emacs not found: run tools/install-deps.sh>";
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "<emacs failed>";
    return out;
}

// What the script prints for a slice file of the record.
std::string meant(const ErrorRecord& r) {
    CapturedOut out;
    std::string slice = exportTerm(*r.slice, out.stream());
    std::string s = "file\nid " + std::to_string(r.id) + "\n";
    for (const FileRegions& f : r.regions) {
        s += "name " + bytes(f.file) + "\n";
        for (const ColouredRegion& c : f.regions)
            s += "region (L (" + std::to_string(c.region.from.line) + " " +
                 std::to_string(c.region.from.column) + " " + std::to_string(c.region.to.line) + " " +
                 std::to_string(c.region.to.column) + ") " + regionLetter(c.colour) + ")\n";
    }
    s += "slice " + bytes(slice) + "\n";
    s += std::string("brackets ") +
         (slice.find("\xE2\x9F\xA8") != std::string::npos ? "chars" : "none") + "\n";
    s += "kind " + std::string(lispCodeOfKind(r.kind)) + " " + bytes(toStringErrorKindText(r.kind)) +
         "\n";
    s += "rest (assumptions) (remove) (minimal . true)\n";
    return s;
}

TEST(EmacsReadBack, SliceAndFinishedFiles) {
    test::ScratchDir dir;
    // A program file whose name holds a quote, a backslash, a blank and an
    // o-umlaut, with a string constant holding the same.
    std::string prog = "let s = \"q\\\"b\\\\\" ;;\nlet y = f 1 ;;\n";
    TermP tree = test::parseText(dir, "we\"ird\\ n\xC3\xB6me.vrx", prog);
    ASSERT_TRUE(tree);
    std::vector<int32_t> all;
    std::vector<const Term*> stack{tree.get()};
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        if (t->kind != ID_VID || t->value != "y") all.push_back(t->label);
        for (const TermP& c : t->children) stack.push_back(c.get());
    }
    Counter ids{1};
    auto build = [&](ErrorKind k, LabelSet labels) {
        return buildError(tree, ErrorRecord{0, nullptr, {}, std::move(k), std::move(labels)}, ids);
    };
    std::vector<ErrorRecord> records{
        build(ek::SYNTAXERROR{"bad \"x\" \\ y \xC3\xB6 \xC3\xA9\n\t\x01\x1c\x7f end\\"},
              LabelSet::fromLabels(all)),
        build(ek::FREEATOMS{"a\"b\\"}, LabelSet::fromLabels({all.back()})),
        build(ek::CIRCULARITY{}, {}),
    };
    // A slice holding raw bytes: atom lists print their atoms unescaped.
    ErrorRecord raw = records[2];
    raw.slice = mk_term(DOTS_D, 0, "", {}, {},
                        {mk_term(ATOMS_LIST, 1, "\xC3\xB6```\xA8\xE2\x9F```\"q\\", {}, {}, {})});
    records.push_back(raw);

    ReportState state{1, dir.file("res")};
    CapturedOut out;
    std::vector<std::string> files;
    std::string expected;
    for (const ErrorRecord& r : records) {
        files.push_back(dir.file("res-" + std::to_string(state.sliceCounter) + ".el"));
        reportErrorRecord(std::nullopt, r, tree, state, out.stream());
        expected += meant(r);
    }
    const std::string failure =
        "cannot open or close one of the output file (function:openOut,name:we\"ird\\ "
        "n\xC3\xB6me.el.tmp)\n";
    genFinished(finishedLispM("slicer encountered an internal bug, ", failure), state);
    files.push_back(dir.file("res-finished.el"));
    expected += "file\nfinished " + bytes("slicer encountered an internal bug, " + failure) + "\n";
    genFinished(finishedLispM("slicer encountered an internal bug, ", ""), {1, dir.file("b")});
    files.push_back(dir.file("b-finished.el"));
    expected += "file\nfinished " + bytes("slicer encountered an internal bug, sorry no debugging message") + "\n";

    EXPECT_EQ(readBack(dir, files), expected);
}

}  // namespace
}  // namespace qx
