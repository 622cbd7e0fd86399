// Whole Zek sources with types: realistic files parse without any recorded error, and the
// word declarations dispatch as the statement parser hands them over.
#include <gtest/gtest.h>

#include "parser/entries.h"
#include "parser_expr_support.h"

namespace zek::parser::testing {
namespace {

// Outcome of one corpus parse. Either `module` is set, or it is empty and `message` holds the text
// of the error that ended the parse. `errors` is filled apart from both, so a module can exist and
// still carry recorded errors; tests therefore check `module` first and `errors` second.
struct Parsed {
  std::optional<ast::Module> module;
  std::vector<Error> errors;
  std::string message;
};

// Runs a source through the module entry point, so statement dispatch is covered as well as the
// type grammar. The file starts at SourcePos(1), and the offsets given to `text_span` count from 0
// at that position.
Parsed parse_corpus(const std::string& text, bool tsx = false) {
  SourceFile file(SourceName::anon(), text, SourcePos(1));
  // Switch 0 carries the `tsx` argument; switch 1 is on for both kinds of input.
  SourceSyntax syntax = SourceSyntax::typescript().with_switch(0, tsx).with_switch(1, true);
  Parsed out;
  // The parser appends recoverable errors to `out.errors` directly, so they reach the caller
  // whether or not a module comes back.
  auto r = parse_module_source(file, syntax, 9, nullptr, out.errors);
  if (r) out.module = std::move(*r);
  else out.message = r.error().message();
  return out;
}

// Joins errors as `Kind (message)` with ", " between them, in the order they were recorded. No
// errors gives an empty string, so comparing with "" both asserts a clean parse and prints the
// offending errors when it fails.
std::string names(const std::vector<Error>& errors) {
  std::string out;
  for (const Error& e : errors) {
    if (!out.empty()) out += ", ";
    out += e.kind().name();
    out += " (";
    out += e.message();
    out += ")";
  }
  return out;
}

// Sources that must parse with no recorded error, so they hold only accepted forms. Adding an
// intersection type, `keyof`, an index signature or a type predicate here would fail the test,
// since those are reported. The first source leans on exports, generics and class members; the
// second on abstract classes, `const enum`, casts and a call signature in a type literal.
constexpr const char* kCorpus[] = {
    R"(import { Component } from './base'

export enum Direction {
  Up = 1,
  Down,
  Left = 'left',
}

export interface Point {
  readonly x: number
  y: number
  label?: string | null
  move(dx: number, dy: number): Point
}

interface Shape<T extends Point = Point> extends Comparable<T> {
  points: T[]
  area(): number
}

type Id = string | number
type Handler<T> = (value: T, index: number) => void

export class Polygon<T extends Point> implements Shape<T> {
  private points: T[] = []
  protected name: string | null = null
  static count: number = 0
  readonly sides: Array<number>

  constructor(points: T[], public tag: string) {
    this.points = points
    this.sides = points.map((p: T, i: number): number => i)
  }

  area(): number {
    let total = 0
    for (let i = 0; i < this.points.length; i++) {
      const p = this.points[i]
      total += p.x * p.y
    }
    return total > 0 ? total : -total
  }

  get first(): T | null {
    return this.points.length > 0 ? this.points[0] : null
  }

  forEach(handler: Handler<T>): void {
    this.points.forEach((p, i) => handler(p, i))
  }
}

export function compare<T extends Point>(a: T, b: T): number {
  const ids: Id[] = [1, 'two', 3]
  const map = new Map<string, number[]>()
  map.set('a', [1, 2])
  const n = map.get('a')!.length as number
  return a.x - b.x || n
}

const dir: Direction = Direction.Up
let maybe: string | undefined = undefined
const grid: number[][] = [[1, 2], [3, 4]]
const pair: [string, number] = ['a', 1]
const fn = async <T>(x: T): Promise<T> => x
declare const VERSION: string
export default Polygon
)",
    R"(abstract class Animal {
  abstract speak(): string
  move(distance: number = 0): void {
    console.log(`${this.constructor.name} moved ${distance}m.`)
  }
}

class Dog extends Animal {
  speak(): string { return 'woof' }
}

const enum Flags { None = 0, A = 1 << 0, B = 1 << 1 }

function isDog(a: Animal | null): boolean {
  return a !== null && a instanceof Dog
}

const animals: Array<Animal | null> = [new Dog(), null]
for (const a of animals) {
  if (isDog(a)) {
    (a as Dog).speak()
  }
}

type Callback = {
  (err: Error | null, value?: string): void
}

let cb: Callback | null = null
let x = cb ?? ((err, value) => {})
let y = <T,>(v: T) => v
)",
};

// The ASSERT leaves the test at the first source that yields no module, while a source with mere
// recorded errors lets the loop go on to the next one.
TEST(TsCorpus, RealisticFilesParseWithoutErrors) {
  for (const char* src : kCorpus) {
    Parsed p = parse_corpus(src);
    ASSERT_TRUE(p.module) << p.message << "\n" << src;
    EXPECT_EQ(names(p.errors), "") << src;
  }
}

// With JSX on, a leading `<T>` could open an element; the trailing comma in `<T,>` marks it as a
// type parameter list. The second statement proves that real JSX still parses after it.
TEST(TsCorpus, GenericArrowAndJsxInTsxInput) {
  Parsed p = parse_corpus("const f = <T,>(x: T) => x\nconst e = <div class=\"a\">{f(1)}</div>\n", true);
  ASSERT_TRUE(p.module) << p.message;
  EXPECT_EQ(names(p.errors), "");
  ASSERT_EQ(p.module->body.size(), 2u);
}

// One unsupported form per line. Each is recorded and the parse carries on, so the expected list
// follows source order and a module still comes back.
TEST(TsCorpus, UnsupportedFormsAreReportedInWholeFiles) {
  Parsed p = parse_corpus(
      "type A = B & C\n"
      "type K = keyof T\n"
      "interface I { [k: string]: number }\n"
      "global { }\n"
      "import fs = require('fs')\n");
  ASSERT_TRUE(p.module) << p.message;
  EXPECT_EQ(names(p.errors),
            "ZEKIntersectionType (Intersection Type is not supported.), "
            "ZEKTypeOperator (Type Operator is not supported.), "
            "ZEKIndexSignature (Index Signature is not supported.), "
            "ZEKGlobal (`global` is not supported.), "
            "ZEKImportEqualDecl (The syntax is not supported.)");
}

// The report covers just the word `global`, offsets 0 to 6, not the block after it. The
// declaration is still built, as a module declaration with its `global` flag set.
TEST(TsCorpus, GlobalBlockIsReportedOverTheWord) {
  Parsed p = parse_corpus("global { let a = 1 }\n");
  ASSERT_TRUE(p.module) << p.message;
  ASSERT_EQ(p.errors.size(), 1u) << names(p.errors);
  EXPECT_EQ(p.errors[0].message(), "`global` is not supported.");
  EXPECT_EQ(p.errors[0].span(), text_span(0, 6));
  const ast::Decl& d = p.module->body[0].as<ast::Stmt>().as<ast::Decl>();
  ASSERT_TRUE(d.is<Box<ast::TsModuleDecl>>());
  EXPECT_TRUE(d.as<Box<ast::TsModuleDecl>>()->global);
  // A line break after `global` does not turn it into a plain identifier here: the same error is
  // recorded and parsing continues.
  Parsed q = parse_corpus("global\nfoo()\n");
  ASSERT_TRUE(q.module) << q.message;
  EXPECT_EQ(names(q.errors), "ZEKGlobal (`global` is not supported.)");
}

// Spans cover the predicate alone, without the colon or arrow. In the first line `x is string`
// starts at 15 and ends at 26. That line takes 43 characters with its newline, and 16 more lead up
// to the second predicate, giving 59 to 70.
TEST(TsCorpus, PredicatesInSignaturesAreReported) {
  Parsed p = parse_corpus("function f(x): x is string { return true }\ntype G = (x) => x is string\n");
  ASSERT_TRUE(p.module) << p.message;
  ASSERT_EQ(p.errors.size(), 2u) << names(p.errors);
  EXPECT_EQ(p.errors[0].message(), "Type Predicate is not supported.");
  EXPECT_EQ(p.errors[0].span(), text_span(15, 26));
  EXPECT_EQ(p.errors[1].span(), text_span(59, 70));
}

// Unlike `[k: string]`, which is recorded as an index signature and skipped over, `[key]` without
// a colon inside the brackets is fatal: no module is returned and the text arrives in `message`.
TEST(TsCorpus, ComputedKeyInATypeStopsTheParse) {
  Parsed p = parse_corpus("interface I { [key]: number }\n");
  ASSERT_FALSE(p.module);
  EXPECT_EQ(p.message, "Computed Property name is not supported.");
}

// Each source must give exactly one body item of the expected declaration kind and no errors.
TEST(TsCorpus, WordDeclarationsDispatch) {
  struct Case {
    const char* src;
    ast::DeclKind kind;
    bool declare;
  };
  // `declare const enum` must land on the enum path and not on the variable path that `declare
  // let` takes. `declare global` is accepted without a report, although a bare `global` block is
  // reported.
  for (const Case& c : {Case{"type A = string\n", DeclKind::TsTypeAlias, false},
                        Case{"interface I {}\n", DeclKind::TsInterface, false},
                        Case{"enum E { A }\n", DeclKind::TsEnum, false},
                        Case{"abstract class C {}\n", DeclKind::Class, false},
                        Case{"declare const enum E { A }\n", DeclKind::TsEnum, true},
                        Case{"declare class C {}\n", DeclKind::Class, true},
                        Case{"declare let x: number\n", DeclKind::Var, true},
                        Case{"declare type T = number\n", DeclKind::TsTypeAlias, true},
                        Case{"declare global { }\n", DeclKind::TsModule, true}}) {
    Parsed p = parse_corpus(c.src);
    ASSERT_TRUE(p.module) << c.src << ": " << p.message;
    EXPECT_EQ(names(p.errors), "") << c.src;
    ASSERT_EQ(p.module->body.size(), 1u) << c.src;
    const auto& item = p.module->body[0];
    // The item is unwrapped in two steps, module item to statement to declaration, and each
    // alternative is asserted before `as<>` reads it.
    ASSERT_TRUE(item.is<ast::Stmt>()) << c.src;
    ASSERT_TRUE(item.as<ast::Stmt>().is<ast::Decl>()) << c.src;
    const ast::Decl& d = item.as<ast::Stmt>().as<ast::Decl>();
    EXPECT_EQ(d.kind(), c.kind) << c.src;
  }
}

// The counterpart of the dispatch test: these words must not start a module, alias, ambient or
// abstract declaration.
TEST(TsCorpus, WordsThatAreNotDeclarations) {
  // After a line break the word is a statement of its own, as in TypeScript: `type` then
  // `A = string` is an assignment, not a type alias.
  for (const char* src : {"namespace N {}\n", "abstract\nclass C {}\n", "type = 1\n", "type\nA = string\n",
                          "declare\nconst x = 1\n"}) {
    Parsed p = parse_corpus(src);
    if (!p.module) continue;  // a syntax error is fine; what matters is no declaration
    for (const auto& item : p.module->body) {
      // Expression statements such as `type = 1` are acceptable results; only declarations are
      // examined further.
      if (!item.is<ast::Stmt>() || !item.as<ast::Stmt>().is<ast::Decl>()) continue;
      const ast::Decl& d = item.as<ast::Stmt>().as<ast::Decl>();
      EXPECT_NE(d.kind(), DeclKind::TsModule) << src;
      EXPECT_NE(d.kind(), DeclKind::TsTypeAlias) << src;
      // In `declare\nconst x = 1` the constant is a declaration of its own, so it must not pick up
      // the ambient flag from the line before.
      if (d.is<ast::Box<ast::VarDecl>>()) {
        EXPECT_FALSE(d.as<ast::Box<ast::VarDecl>>()->declare) << src;
      }
      // In `abstract\nclass C {}` the class remains, but the word on the previous line must not
      // make it abstract.
      if (std::string_view(src).starts_with("abstract")) {
        ASSERT_TRUE(d.is<ast::ClassDecl>());
        EXPECT_FALSE(d.as<ast::ClassDecl>().class_->is_abstract) << src;
      }
    }
  }
}

// An alias needs a semicolon or a line break before more text, so `x` on the same line is fatal. A
// missing `=` is fatal too, and its message prints the found token in its optional form,
// `Some(string)`.
TEST(TsCorpus, TypeAliasStatementEnd) {
  Parsed p = parse_corpus("type A = string x\n");
  ASSERT_FALSE(p.module);
  EXPECT_EQ(p.message, "Expected ';', got 'x'");
  Parsed q = parse_corpus("type A string\n");
  ASSERT_FALSE(q.module);
  EXPECT_EQ(q.message, "Unexpected token `Some(string)`. Expected =");
}

// The outer `declare` makes the block ambient, so the inner one is redundant. It is recorded as
// TS1038 and the module is still built.
TEST(TsCorpus, DeclareInsideAmbientContext) {
  Parsed p = parse_corpus("declare global { declare const x: number }\n");
  ASSERT_TRUE(p.module) << p.message;
  EXPECT_EQ(names(p.errors), "TS1038 (`declare` modifier not allowed for code already in an ambient context)");
}

}  // namespace
}  // namespace zek::parser::testing
