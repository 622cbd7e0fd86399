#!/usr/bin/env python3
"""The layering check refuses includes against the layer order: one small source tree per case,
each holding a single file with a single include, run through tools/check_layers.py."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "tools" / "check_layers.py"

# (file, text, refused)
CASES = [
    # Each layer may include the ones below it.
    ("driver/targets/kotlin/a.cpp", '#include "driver/road/road.h"\n', False),
    ("driver/road/a.cpp", '#include "chain/pass_chain.h"\n', False),
    ("driver/road/b.cpp", '#include "driver/output_paths.h"\n', False),
    ("binding/host/a.cpp", '#include "driver/entries/task_entries.h"\n', False),
    ("loader/a.cpp", '#include "records/options.h"\n', False),
    ("loader/a.cpp", '#include "chain/pass_chain.h"\n', False),
    ("bundler/a.cpp", '#include "loader/platform_env.h"\n', False),
    ("driver/bundle/a.cpp", '#include "driver/targets/swift/road.h"\n', False),
    ("transforms/swift/a.cpp", '#include "transforms/pages/pages.h"\n', False),
    ("chain/census/a.h", '#include "chain/pass_chain.h"\n', False),
    ("chain/census/a.cpp", '#include "utils/expr_predicates.h"\n', False),
    ("driver/targets/kotlin/a.cpp", '#include "chain/census/census_chain.h"\n', False),
    ("driver/entries/a.cpp", '#include "driver/targets/cpp/cpp_road.h"\n', False),
    ("driver/bundle/a.cpp", '#include "bundler/bundle.h"\n', False),
    # Up the order.
    ("records/a.h", '#include "loader/platform_env.h"\n', True),
    ("records/b.cpp", '#include "driver/road/road.h"\n', True),
    ("loader/a.cpp", '#include "binding/host/late_frees.h"\n', True),
    ("bundler/a.cpp", '#include "driver/hash.h"\n', True),
    ("driver/a.cpp", '#include "driver/road/road.h"\n', True),
    ("chain/a.cpp", '#include "driver/road/road.h"\n', True),
    ("chain/a.cpp", '#include "loader/post_parse.h"\n', True),
    ("driver/road/a.cpp", '#include "driver/targets/kotlin/road.h"\n', True),
    ("driver/targets/kotlin/a.cpp", '#include "driver/bundle/print.h"\n', True),
    ("driver/entries/a.cpp", '#include "binding/host/parse_task.h"\n', True),
    ("transforms/common/a.cpp", '#include "transforms/components/c.h"\n', True),
    ("transforms/kotlin/a.cpp", '#include "records/options.h"\n', True),
    ("transforms/common/a.cpp", '#include "chain/pass_chain.h"\n', True),
    ("transforms/kotlin/a.h", '#include "driver/targets/kotlin/kotlin_passes.h"\n', True),
    ("ast/a.h", '#include "transforms/common/if_blocks.h"\n', True),
    ("visit/a.h", '#include "transforms/base/a.h"\n', True),
    ("chain/a.h", '#include "chain/census/census_chain.h"\n', True),
    ("chain/census/a.cpp", '#include "driver/road/road.h"\n', True),
    ("loader/a.cpp", '#include "bundler/bundle.h"\n', True),
    ("bundler/a.cpp", '#include "driver/bundle/print.h"\n', True),
    ("binding/host/a.cpp", '#include "binding/module.h"\n', True),
    # Siblings at one level.
    ("driver/targets/swift/a.cpp", '#include "driver/targets/kotlin/road.h"\n', True),
    ("transforms/cpp/a.cpp", '#include "transforms/arkts/a.h"\n', True),
    ("chain/a.cpp", '#include "driver/source_map.h"\n', True),
    ("driver/road/a.cpp", '#include "chain/census/census_chain.h"\n', True),
    ("driver/targets/arkts/a.cpp", '#include "driver/targets/cpp/cpp_road.h"\n', True),
    # Passes never print; the chain knows no pass, nor loading, bundling or printing.
    ("transforms/swift/a.cpp", '#include "codegen/swift/emitter.h"\n', True),
    ("chain/a.cpp", '#include "transforms/common/if_blocks.h"\n', True),
    ("chain/census/a.cpp", '#include "transforms/kotlin/expression_rewrites.h"\n', True),
    ("chain/a.cpp", '#include "codegen/kotlin/emitter.h"\n', True),
    ("chain/census/a.h", '#include "loader/parse_source.h"\n', True),
    ("chain/a.cpp", '#include "records/options.h"\n', True),
    # Headers hold no anonymous namespace.
    ("driver/road/a.h", "namespace {\nint x;\n}\n", True),
]


def run(rel, text):
    with tempfile.TemporaryDirectory() as root:
        path = Path(root) / rel
        path.parent.mkdir(parents=True)
        path.write_text(text)
        done = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    failures = []
    for rel, text, refused in CASES:
        code, out = run(rel, text)
        if code != (1 if refused else 0) or (refused and rel not in out):
            failures.append(f"{rel} {text.strip()!r}: exit {code}, expected {'refusal' if refused else 'pass'}\n{out}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
