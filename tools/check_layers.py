#!/usr/bin/env python3
"""Checks the include structure of the sources against the layer order.

A file may include headers of its own layer and of lower layers; a header of a higher layer,
or of another layer at the same level (siblings such as the printers and the passes), is an
error. Headers hold no anonymous namespace. Tests, benchmarks and tools are not checked: the
passes' tests use the printers, for one. Run from the build (CTest) or by hand:
`python3 tools/check_layers.py [source root]`. Prints each violation and exits 1 if any.
"""
import re
import sys
from pathlib import Path

# (directory prefix, level), lowest level first (the order of the layers in CMakeLists.txt). The
# longest matching prefix names a file's layer. Layers at one level are siblings: the target
# passes and the chain core, the target roads, the compile skeleton and the census a chain may
# turn on (a new road starts without the census).
LAYERS = [
    ("common", 0),
    ("ast", 1),
    ("parser", 2),
    ("visit", 2),
    ("utils", 3),
    ("codegen", 4),
    ("transforms/toolkit", 4),
    ("transforms/base", 5),
    ("transforms/common", 6),
    ("transforms/optimization", 6),
    ("transforms/components", 7),
    ("transforms/pages", 8),
    ("transforms/kotlin", 9),
    ("transforms/swift", 9),
    ("transforms/arkts", 9),
    ("transforms/cpp", 9),
    ("chain", 9),
    ("records", 10),
    ("loader", 11),
    ("bundler", 12),
    ("driver", 13),
    ("driver/road", 14),
    ("chain/census", 14),
    ("driver/targets/common", 15),
    ("driver/targets/kotlin", 16),
    ("driver/targets/swift", 16),
    ("driver/targets/arkts", 16),
    ("driver/targets/cpp", 16),
    ("driver/bundle", 17),
    ("driver/entries", 18),
    ("binding/host", 19),
    ("binding", 20),
]
# Layers that may not include each other whatever their levels: passes never print; the chain
# core and its census run the passes a road (or the loader) hands them and know none, nor how
# sources are parsed, loaded or printed (the levels keep the core from the loader, the bundler
# and the roads, which run chains).
APART = [("transforms", "codegen")] + [("chain", other) for other in ("transforms", "codegen", "parser")] + [
    ("chain/census", other) for other in ("records", "loader", "bundler")
]
SKIP = {"tests", "bench", "tools", "node_modules", "docs", "examples", "scripts", "cmake", ".git"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(rel):
    best = None
    for prefix, level in LAYERS:
        if rel == prefix or rel.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, level)
    return best


def apart(a, b):
    for x, y in APART:
        for p, q in ((a, b), (b, a)):
            if (p == x or p.startswith(x + "/")) and (q == y or q.startswith(y + "/")):
                return True
    return False


def main():
    root = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    errors = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".inc", ".def") or not path.is_file():
            continue
        rel = path.relative_to(root).as_posix()
        top = rel.split("/")[0]
        if top in SKIP or top.startswith("build"):
            continue
        text = path.read_text(errors="replace")
        if path.suffix == ".h" and re.search(r"^\s*namespace\s*\{", text, re.M):
            errors.append(f"{rel}: an anonymous namespace in a header")
        own = layer_of(rel)
        if own is None:
            continue
        for inc in INCLUDE.findall(text):
            target = layer_of(inc)
            if target is None or target[0] == own[0]:
                continue
            if target[1] > own[1] or target[1] == own[1] or apart(own[0], target[0]):
                errors.append(f"{rel}: includes {inc} ({target[0]}, level {target[1]}) from {own[0]} (level {own[1]})")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
