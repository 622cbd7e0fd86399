// Declarations other than class members, and module items: variables, functions, type
// aliases, enums, namespaces, imports and exports.
#include <gtest/gtest.h>

#include "swift_print_support.h"

namespace zek::swift_test {
namespace codegen_swift_declarations_test {

using namespace zek::ast;

struct Case {
  const char* src;
  const char* want;
};

TEST(SwiftDeclarations, VariablesFunctionsAliases) {
  const Case cases[] = {
      {"let a = 1, b = 2;", "var a = 1\nvar b = 2\n"},
      {"const c = f;", "var c = f\n"},
      {"var d: number;", "var d: NSNumber\n"},
      {"let e = (a) => a;", "var e = { (a) in\n    a\n}\n"},
      {"function f(a: number, b?: string): void {}", "func f(_ a: NSNumber, _ b: String?) -> Void {}\n"},
      {"async function f(): Promise<T> { await g(); }", "func f() async -> Promise<T> {\n    await g()\n}\n"},
      {"function* g() {}", "func* g() {}\n"},
      {"@keyword('final') async function f() {}", "final func f() async {}\n"},
      {"@keyword('private') @throws @Foo async function f() {}", "@Foo\nprivate func f() async throws {}\n"},
      // An overload signature or a declared function: Swift has no bodiless function.
      {"function f(): void;", ""},
      {"function f(a: string): string;\nfunction f(a: any): any { return a; }", "func f(_ a: Any) -> Any {\n    return a\n}\n"},
      {"type T = U;", "typealias T = U\n"},
      {"type T<A> = U<A>;", "typealias T<A> = U<A>\n"},
      // What `declare` names exists elsewhere, which Swift finds through the file's imports: a
      // declaration here would be another binding of the name.
      {"declare const g: number; declare let h: string; declare class C { m(): void } declare enum E { A }", ""},
      {"export declare const z: number; export declare class Q {}\nlet k = 1;", "var k = 1\n"},
      {"declare global { interface W { a: number } }", ""},
      // Swift gives `nil` no type of its own; `undefined` is `nil` too.
      {"let y = null; let z = undefined; let n: T = undefined; f(undefined);",
       "var y: Any? = nil\nvar z: Any? = nil\nvar n: T = nil\nf(nil)\n"},
      {"class K { v = null; static w = undefined; x?: number = null }",
       "class K {\n    var v: Any? = nil\n    static var w: Any? = nil\n    var x: NSNumber? = nil\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
  // In plugin mode every top-level declarator is public; nothing inside a function is.
  EXPECT_EQ(swift("let a = 1, b = 2;\nfunction f() { let c = 3; }\n@keyword('internal') async function g() {}",
                  plugin_config()),
            "public var a = 1\npublic var b = 2\npublic func f() {\n    var c = 3\n}\ninternal func g() async {}\n");
}

// A binding may bear a word Swift keeps as a keyword: where it is declared and wherever it is
// named, it stands between backquotes. Members, attributes and the words the road writes for
// Swift's own meaning stay bare.
TEST(SwiftDeclarations, BindingsNamedLikeKeywords) {
  const Case cases[] = {
      {"let guard = 1; f(guard);", "var `guard` = 1\nf(`guard`)\n"},
      {"function where(repeat: number): number { return repeat; }",
       "func `where`(_ `repeat`: NSNumber) -> NSNumber {\n    return `repeat`\n}\n"},
      {"function init() {} init();", "func `init`() {}\n`init`()\n"},
      {"class extension { protocol: number = 1; internal(): number { return this.protocol; } }\nnew extension();",
       "class `extension` {\n    var `protocol`: NSNumber = 1\n    func `internal`() -> NSNumber {\n"
       "        return self.protocol\n    }\n}\n`extension`()\n"},
      {"let o: operator<is> = guard.defer(inout);", "var o: `operator`<`is`> = `guard`.defer(`inout`)\n"},
      {"type typealias = number; enum fileprivate { A }",
       "typealias `typealias` = NSNumber\nenum `fileprivate` : ZEKEnumInt {\n    case A\n}\n"},
      {"interface subscript { init(): void; as: number }",
       "protocol `subscript` {\n    init()\n    var `as`: NSNumber { get set }\n}\n"},
      {"function f<where>(a: where): where { return a; }", "func f<`where`>(_ a: `where`) -> `where` {\n    return a\n}\n"},
      {"@Foo(guard) @extension export class G {}", "@Foo(`guard`)\n@extension\nclass G {\n}\n"},
      // Words of Swift's own meaning that no pass may lose: printed as they stand.
      {"let a = self; let b = open; let c = Type;", "var a = self\nvar b = open\nvar c = Type\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

TEST(SwiftDeclarations, Enums) {
  const Case cases[] = {
      {"enum E { A, B }", "enum E : ZEKEnumInt {\n    case A\n    case B\n}\n"},
      {"enum E { A = 1, B = 2 }", "enum E : ZEKEnumInt {\n    case A = 1\n    case B = 2\n}\n"},
      {"enum E { A = -1, B }", "enum E : ZEKEnumInt {\n    case A = -1\n    case B\n}\n"},
      {"enum E { A = 'a', B = 'b' }", "enum E : ZEKEnumString {\n    case A = \"a\"\n    case B = \"b\"\n}\n"},
      // A Swift raw value is a literal: a constant computed from numbers and the members
      // before it is written as the number it comes to (each value one case's: Swift gives a
      // raw value to one case alone).
      {"enum F { None = 0, A = 1 << 0, B = 1 << 1, AB = A | B, C = F.AB + 1, D, E = ~0, G = -(2 ** 3), H = 15 >>> 1 }",
       "enum F : ZEKEnumInt {\n    case None = 0\n    case A = 1\n    case B = 2\n    case AB = 3\n    case C = 4\n"
       "    case D\n    case E = -1\n    case G = -8\n    case H = 7\n}\n"},
      {"enum E { A = (1), B = +2 }", "enum E : ZEKEnumInt {\n    case A = 1\n    case B = 2\n}\n"},
      {"enum E {}", "enum E : ZEKEnumInt {\n}\n"},
      {"enum E { 'x y' = 1 }", "enum E : ZEKEnumInt {\n    case \"x y\" = 1\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
  EXPECT_EQ(swift("enum E { A, B = 'b' }"),
            "error: the enum E mixes number and string values (members A and B); a Swift enum has one raw type (at "
            "input.ts:1:1)");
  // A raw value names one case: two members of one value (written, counted on or computed) are
  // refused at the second; members of one name in different enums are not.
  const Case shared[] = {
      {"enum E { A = 1, B = 1 }", "members A and B of E have one value, which cannot be written as Swift: a Swift raw "
                                  "value names one case (at input.ts:1:17)"},
      {"enum E { A, B, C = 1 }", "members B and C of E have one value, which cannot be written as Swift: a Swift raw "
                                 "value names one case (at input.ts:1:16)"},
      {"enum E { A = 2, B = 1 << 1 }", "members A and B of E have one value, which cannot be written as Swift: a "
                                       "Swift raw value names one case (at input.ts:1:17)"},
      {"enum S { A = 'x', B = 'x' }", "members A and B of S have one value, which cannot be written as Swift: a Swift "
                                      "raw value names one case (at input.ts:1:19)"},
  };
  for (const auto& c : shared) EXPECT_EQ(swift(c.src), std::string("error: the enum ") + c.want) << c.src;
  EXPECT_EQ(swift("enum E { A = 1 } enum F { A = 1, B = 0 }"),
            "enum E : ZEKEnumInt {\n    case A = 1\n}\nenum F : ZEKEnumInt {\n    case A = 1\n    case B = 0\n}\n");
  for (const char* src : {"enum E { A = other, B = 'b' }", "enum E { A = 'a'.length }", "enum E { A = B }",
                          "enum E { A = 1 / 0 }"}) {
    EXPECT_EQ(swift(src),
              "error: the enum member A, whose value is neither a literal nor a constant number, cannot be written as "
              "Swift: a Swift raw value is a literal (at input.ts:1:14)")
        << src;
  }
}

// Namespaces come only from passes and declaration files: built here.
TEST(SwiftDeclarations, Namespaces) {
  const auto as_namespace = [](bool with_body, bool dotted) {
    return [with_body, dotted](Module& m, CommentStore*) {
      // `let x = 1;` becomes the body of `module N`.
      Stmt inner = std::move(m.body[0].as<Stmt>());
      TsModuleDecl ns;
      ns.id = IdentOrStr(Ident{SourceSpan(), Atom("N"), false});
      if (with_body && !dotted) {
        TsModuleBlock block;
        block.body.push_back(ModuleItem(std::move(inner)));
        ns.body = TsNamespaceContent(std::move(block));
      } else if (dotted) {
        TsNamespaceDecl nested;
        nested.id = Ident{SourceSpan(), Atom("M"), false};
        nested.body = Box<TsNamespaceContent>(TsNamespaceContent(TsModuleBlock{}));
        ns.body = TsNamespaceContent(std::move(nested));
      }
      m.body[0] = ModuleItem(Stmt(Decl(Box<TsModuleDecl>(std::move(ns)))));
    };
  };
  EXPECT_EQ(print_module("let x = 1;", {}, false, as_namespace(true, false)).text, "module N {\n    var x = 1\n}\n");
  EXPECT_EQ(print_module("let x = 1;", {}, false, as_namespace(false, false)).text, "module N \n");
  EXPECT_EQ(print_module("let x = 1;", {}, false, as_namespace(false, true)).text,
            "error: not implemented: emit_ts_ns_decl (a dotted namespace name)");
}

TEST(SwiftDeclarations, Imports) {
  const Case cases[] = {
      {"import { a, b } from 'm';", "import m\n"},
      {"import * as ns from 'm';", "import m\n"},
      {"import d from 'm';", "import m\n"},
      {"import d, { e } from 'm';", "import m\n"},
      {"import 'm';", "import m\n"},
      {"import x from 'm' assert { type: 'implementationOnly' };", "@_implementationOnly import m\n"},
      {"import { a } from 'm';\nf();", "import m\nf()\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
  // The module name of a default import carries the source's points.
  const Printed p = print_module("import d from 'Mod';");
  EXPECT_EQ(points_of(p, {"import", "'Mod'"}), "import@0:0 'Mod'@0:7 ");
  EXPECT_EQ(points_of(print_module("import { e } from 'Mod';"), {"'Mod'"}), "'Mod'@none ");
}

TEST(SwiftDeclarations, ImportSourceThatWouldWriteCodeFails) {
  // The module name is pasted as it stands: what would end the import line is refused, while a
  // source that stays on it is printed as before.
  const Case cases[] = {
      {"import { a } from 'm\\nfunc evil() {}';",
       "error: import source 'm\\nfunc evil() {}' cannot be written as a Swift module name (at input.ts:1:19)"},
      {"import d from 'm\\rx';", "error: import source 'm\\rx' cannot be written as a Swift module name (at input.ts:1:15)"},
      {"import 'm; func evil() {}';",
       "error: import source 'm; func evil() {}' cannot be written as a Swift module name (at input.ts:1:8)"},
      {"import 'm /* x';", "error: import source 'm /* x' cannot be written as a Swift module name (at input.ts:1:8)"},
      {"import 'm//x';", "error: import source 'm//x' cannot be written as a Swift module name (at input.ts:1:8)"},
      {"import 'm\\u2028x';", "error: import source 'm\\u2028x' cannot be written as a Swift module name (at input.ts:1:8)"},
      {"import '';", "error: import source '' cannot be written as a Swift module name (at input.ts:1:8)"},
      {"import '@kiv/ext';", "import @kiv/ext\n"},
      {"import { a } from 'lib/sub';", "import lib/sub\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

TEST(SwiftDeclarations, Exports) {
  const Case cases[] = {
      // The file's own names are exported by being declared at the top level: a list of them
      // under the same names prints nothing.
      {"let a = 1;\nexport { a, }", "var a = 1\n"},
      {"let a = 1;\nexport { a, a as a };", "var a = 1\n"},
      {"export {};", ""},
      {"export default 42;", " 42\n"},
      {"export default [1];", " [\n    1\n]\n"},
      // The default export of a binding: the declaration is there already, and a bare name
      // cannot stand at the top level.
      {"class Shape {}\nexport default Shape;", "class Shape {\n}\n"},
      {"export default function f(a) {}", "func f(_ a: Any) {}\n"},
      {"export default async function f(a) {}", "func f(_ a: Any) async {}\n"},
      {"export default function* g() {}", "func* g() {}\n"},
      {"export default class A {}", "class A {\n}\n"},
      {"export default interface I { a: number; }", "protocol I {\n    var a: NSNumber { get set }\n}\n"},
      {"export const a = 1;", "var a = 1\n"},
      {"export function f() {}", "func f() {}\n"},
      {"export enum E { A }", "enum E : ZEKEnumInt {\n    case A\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
  codegen::swift::EmitterConfig minify;
  minify.minify = true;
  EXPECT_EQ(swift("export {};", minify), "");
  EXPECT_EQ(swift("export default 42;", minify), " 42");
  EXPECT_EQ(swift("export default [1];", minify), "[1]");
}

TEST(SwiftDeclarations, FormsWithoutSwiftTextFailWithTheirPlace) {
  // Names of another file, or under another name, and members bound by name would print text
  // no Swift compiler reads.
  const Case cases[] = {
      {"let a = 1;\nexport { a as c };", "error: an export under another name cannot be written as Swift (at input.ts:2:10)"},
      {"export { a, b as c } from 'm';",
       "error: a re-export from another module cannot be written as Swift (at input.ts:1:1)"},
      {"export * as ns from 'm';", "error: a re-export from another module cannot be written as Swift (at input.ts:1:1)"},
      {"export * from 'm';", "error: a re-export from another module cannot be written as Swift (at input.ts:1:1)"},
      {"export * from 'm' assert { type: 'json' };",
       "error: a re-export from another module cannot be written as Swift (at input.ts:1:1)"},
      {"export as namespace N;",
       "error: a global namespace export (`export as namespace`) cannot be written as Swift (at input.ts:1:1)"},
      // An imported name is another file's binding: exporting it is a re-export too.
      {"import { a } from 'pkg';\nexport { a };",
       "error: a re-export of an imported name cannot be written as Swift (at input.ts:2:10)"},
      {"import * as ns from 'pkg';\nexport { ns };",
       "error: a re-export of an imported name cannot be written as Swift (at input.ts:2:10)"},
      {"let x = 1;\nconst { a = 1, b, ...rest } = o;",
       "error: an object destructuring pattern cannot be written as Swift; bind its members one by one (at "
       "input.ts:2:7)"},
      {"for (const { a } of xs) {}",
       "error: an object destructuring pattern cannot be written as Swift; bind its members one by one (at "
       "input.ts:1:12)"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

}  // namespace
}  // namespace zek::swift_test
