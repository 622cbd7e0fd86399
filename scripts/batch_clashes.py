#!/usr/bin/env python3
"""Checks the library's batched units (see zek_batch_sources in cmake/layer.cmake).

The files of one batch share one scope, so a file-local function of an earlier file is also a
candidate for the calls of the files after it: where a later file names a function of that name
(its own, or one from a header), the batch could quietly call the other one. This check lists
every name that a file of a batch defines for itself (in an unnamed namespace or static, or a
macro it leaves defined) and that a later file of the same batch also names, and every such name
of a later file that an earlier one defines for everyone (a call of the later file could go to the
earlier one's function, which it did not see before). One of the two belongs in ZEK_ALONE
(CMakeLists.txt).

Usage: batch_clashes.py <build dir> <source dir>   (exit status 1 when a batch has a clash)
"""
import pathlib
import re
import sys

# A definition written from the first column, as the project writes them: a return type, the
# name, its parameters.
DEFINITION = re.compile(r'^(?:template\s*<[^;{]*>\s*)?(?:(?:static|inline|constexpr|consteval|'
                        r'\[\[nodiscard\]\])\s+)*[A-Za-z_][\w:<>,\s*&]*?[\s*&](\w+)\s*\(')
# A file-scope variable or constant of the unnamed namespace.
VARIABLE = re.compile(r'^(?:static\s+)?(?:inline\s+)?(?:constexpr\s+|const\s+)[\w:<>,\s*&]*?[\s*&](\w+)\s*(?:=|\{|\[)')
NOT_A_TYPE = {'return', 'else', 'case', 'using', 'namespace', 'typedef', 'delete', 'new'}
KEYWORDS = {'void', 'bool', 'char', 'int', 'long', 'short', 'unsigned', 'signed', 'float', 'double', 'auto',
            'const', 'constexpr', 'static', 'inline', 'operator', 'sizeof', 'decltype', 'noexcept'}
COMMENT = re.compile(r'//.*?$|/\*.*?\*/', re.S | re.M)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')


def defined_names(text):
    """The names a source defines at namespace scope: (its own, every one).

    Its own are the ones in an unnamed namespace, static ones and macros it leaves defined."""
    own, every = set(), set()
    depth = 0
    unnamed = []  # the brace depths at which an unnamed namespace opened
    for line in COMMENT.sub('', STRING.sub('""', text)).split('\n'):
        if line.strip() and not line[:1].isspace():
            m = DEFINITION.match(line) or VARIABLE.match(line)
            if m and line.split()[0] not in NOT_A_TYPE and not line.startswith('operator'):
                every.add(m.group(1))
                if (unnamed and depth == unnamed[-1] + 1) or line.startswith('static '):
                    own.add(m.group(1))
        if re.match(r'^\s*namespace\s*\{', line):
            unnamed.append(depth)
        for ch in line:
            if ch == '{':
                depth += 1
            elif ch == '}':
                depth -= 1
                if unnamed and depth == unnamed[-1]:
                    unnamed.pop()
    # A macro defined and not undefined again stays defined for the files after it.
    for macro in set(re.findall(r'^\s*#\s*define\s+(\w+)', text, re.M)):
        if not re.search(r'^\s*#\s*undef\s+%s\b' % macro, text, re.M):
            own.add(macro)
    return own - KEYWORDS, (every | own) - KEYWORDS


def words(text):
    return set(re.findall(r'\b[A-Za-z_]\w*\b', COMMENT.sub('', STRING.sub('""', text))))


def main():
    build, source = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    clashes = 0
    listed = build / 'batches' / 'list.txt'
    if not listed.exists():
        return 0  # no batches: every source compiles alone
    for line in listed.read_text().split('\n'):
        if not line.strip():
            continue
        batch = pathlib.Path(line)
        files = re.findall(r'^#include "([^"]+)"', batch.read_text(), re.M)
        seen = []  # (file, its own names, every name it defines), earlier files of the batch
        for f in files:
            text = (source / f).read_text(errors='replace')
            used = words(text)
            own, every = defined_names(text)
            for earlier, earlier_own, earlier_every in seen:
                # An earlier file's own name reaches this one; this one's own name now stands
                # beside a function of that name that the earlier file defines for everyone.
                for name in sorted((earlier_own & used) | (own & earlier_every)):
                    print(f'{batch.name}: {name}: defined in {earlier} and in or used by {f}')
                    clashes += 1
            seen.append((f, own, every))
    if clashes:
        print(f'{clashes} clash(es): list the earlier file (or the later) in ZEK_ALONE in CMakeLists.txt', file=sys.stderr)
    return 1 if clashes else 0


if __name__ == '__main__':
    sys.exit(main())
