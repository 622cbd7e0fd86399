#!/usr/bin/env python3
"""The batch check finds the names that one source of a batch would lend the sources after it:
one small batch of two files per case (the first, then the second), run through
scripts/batch_clashes.py."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "scripts" / "batch_clashes.py"

HEAD = "namespace zek::passes {\n"
TAIL = "}  // namespace zek::passes\n"

# (first file, second file, the name reported or None)
CASES = [
    # A function of the first file's unnamed namespace, called by the second.
    (HEAD + "namespace {\n\nbool is_name(const Expr& e) { return true; }\n\n}  // namespace\n" + TAIL,
     HEAD + "bool f(const Expr& e) { return is_name(e); }\n" + TAIL, "is_name"),
    # A static function and a file-scope constant, named by the second file.
    ("static int width(int a) { return a; }\n", "int g() { return width(2); }\n", "width"),
    (HEAD + "namespace {\nconstexpr int kLimit = 4;\n}  // namespace\n" + TAIL,
     "int h() { return kLimit; }\n", "kLimit"),
    # The second file's own function beside a function the first defines for everyone.
    (HEAD + "ExprOrSpread arg(Box<Expr> e) { return {}; }\n" + TAIL,
     HEAD + "namespace {\nExprOrSpread arg(Box<Expr> e) { return {}; }\n}  // namespace\n" + TAIL, "arg"),
    # A macro left defined; one undefined again is no clash.
    ("#define EACH(X) X(a) X(b)\n", "EACH(f)\n", "EACH"),
    ("#define EACH(X) X(a) X(b)\nEACH(g)\n#undef EACH\n", "EACH(f)\n", None),
    # Members of a file-local class, names only in comments or strings, and names the second
    # file does not use are no clash.
    (HEAD + "namespace {\nstruct Walker {\n  void visit(Expr& e) {}\n};\n}  // namespace\n" + TAIL,
     "void visit(Expr& e);\n", None),
    (HEAD + "namespace {\nint helper() { return 1; }\n}  // namespace\n" + TAIL,
     "// helper() is elsewhere\nconst char* s = \"helper\";\n", None),
    (HEAD + "namespace {\nint helper() { return 1; }\n}  // namespace\n" + TAIL, "int other();\n", None),
    # A later file's name does not reach an earlier one.
    ("int g() { return width(2); }\n", "static int width(int a) { return a; }\n", None),
]


def run(first, second):
    with tempfile.TemporaryDirectory() as root:
        root = Path(root)
        (root / "src" / "passes").mkdir(parents=True)
        (root / "src" / "passes" / "a.cpp").write_text(first)
        (root / "src" / "passes" / "b.cpp").write_text(second)
        (root / "build" / "batches").mkdir(parents=True)
        batch = root / "build" / "batches" / "passes_0.cpp"
        batch.write_text('#include "passes/a.cpp"\n#include "passes/b.cpp"\n')
        (root / "build" / "batches" / "list.txt").write_text(f"{batch}\n")
        done = subprocess.run([sys.executable, str(CHECK), str(root / "build"), str(root / "src")],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    failures = []
    for first, second, name in CASES:
        code, out = run(first, second)
        if code != (1 if name else 0) or (name and f": {name}: " not in out):
            failures.append(f"{first!r} then {second!r}: exit {code}, expected "
                            f"{name + ' reported' if name else 'no clash'}\n{out}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
