// Types: keyword types as Swift's names, arrays, optionals, function types, the existential
// marker, the remaining forms in their fixed shapes, and interfaces as protocols.
#include <gtest/gtest.h>

#include <string>

#include "swift_print_support.h"

namespace zek::swift_test {
namespace {

using namespace zek::ast;

// Checks the exact Swift text printed for TypeScript types and interfaces. Most tests walk a
// table, passing each source to `swift` and comparing the whole result, and refused input comes
// back through the same call as an `error: ...` string ending in its source position. Node shapes
// the parser does not read are built by hand and put into a small parsed module by a callback, so
// they are printed through an ordinary declaration. The tests share helpers but no state, so they
// can run in any order.
struct Case {
  const char* src;
  // The complete output, including the final newline, or for refused input the complete error text
  // with its position.
  const char* want;
};

// Built nodes get a default span because no source text stands behind them.
Ident name(const char* text) { return Ident{SourceSpan(), Atom(text), false}; }
// A plain one-name reference; the `nullopt` means it has no type arguments.
TsType ref(const char* text) { return TsType(TsTypeRef{SourceSpan(), TsEntityName(name(text)), std::nullopt}); }
TsType kw(TsKeywordKind k) { return TsType(TsKeywordType{SourceSpan(), k}); }
List<Box<TsType>> types(std::initializer_list<const char*> names) {
  List<Box<TsType>> out;
  for (const char* n : names) out.push_back(Box<TsType>(ref(n)));
  return out;
}

// Prints `let x: T;` with T made by `make`: the forms the dialect's parser does not read.
std::string print_type(TsType t, codegen::swift::EmitterConfig config = {}) {
  // The callback captures a shared pointer, so copying the callback does not copy the type tree;
  // the tree is copied once, when it is put into the module.
  auto holder = std::make_shared<TsType>(std::move(t));
  return print_module("let x: T;", config, false, [holder](Module& m, CommentStore*) {
           // This path fits only a module whose first statement is a variable declaration with an
           // annotated plain name. The annotation is dereferenced unchecked, so the source string
           // above must keep its `: T`.
           auto& ann = *m.body[0].as<Stmt>().as<Decl>().as<Box<VarDecl>>()->decls[0].name.as<BindingIdent>().type_ann;
           // Only the type inside the annotation is replaced. The declaration around it stays as
           // parsed, which is why each expected text begins with `var x: `.
           ann->type_ann = Box<TsType>(TsType(*holder));
         })
      .text;
}

// Rules the rows pin down: a `this` parameter is left out of a function type, an optional
// parameter moves its `?` to the type (`y?: string` gives `_ y: String?`), and `any` as the first
// of two existential arguments stays the lowercase marker instead of becoming `Any`. With no
// arguments the marker prints nothing, so the space after the colon remains.
TEST(SwiftTypes, ParsedTypes) {
  const Case cases[] = {
      {"let a: number;", "var a: NSNumber\n"},
      {"let a: string;", "var a: String\n"},
      {"let a: any;", "var a: Any\n"},
      {"let a: unknown;", "var a: Any\n"},
      {"let a: object;", "var a: Any\n"},
      {"let a: never;", "var a: Any?\n"},
      {"let a: void;", "var a: Void\n"},
      {"let a: undefined;", "var a: Any?\n"},
      {"let a: null;", "var a: Any?\n"},
      {"let a: symbol;", "var a: ZEKSymbol\n"},
      {"let a: boolean | null;", "var a: Bool | Any?\n"},
      {"let a: boolean[];", "var a: [Bool]\n"},
      {"let a: Array<T>;", "var a: Array<T>\n"},
      {"let a: Map<string, number[]>;", "var a: Map<String, [NSNumber]>\n"},
      {"let a: (x: number) => void;", "var a: (_ x: NSNumber) -> Void\n"},
      {"let a: (this: W, x: number) => void;", "var a: (_ x: NSNumber) -> Void\n"},
      {"let a: (x: number, y?: string) => Promise<number>;", "var a: (_ x: NSNumber, _ y: String?) -> Promise<NSNumber>\n"},
      {"let a: SwiftExistentialType<any, P>;", "var a: any P\n"},
      {"let a: SwiftExistentialType<Q, P>;", "var a: Q P\n"},
      {"let a: SwiftExistentialType<P>;", "var a: P\n"},
      {"let a: SwiftExistentialType;", "var a: \n"},
      // A tuple is an array: of its elements' one type, else of Any.
      {"let a: [a: number, string];", "var a: [Any]\n"},
      {"let a: [number, number];", "var a: [NSNumber]\n"},
      {"let a: T[K];", "var a: T[K]\n"},
      {"let a: import('m').X<T>;", "var a: import(\"m\").X<T>\n"},
      {"let a: { b: string; c?: number };", "var a: {\n    var b: String\n    var c: NSNumber?\n}\n"},
      {"let a: A.B.C<D>;", "var a: A.B.C<D>\n"},
  };
  // The source is added to the failure message, and EXPECT lets the loop go on, so one run names
  // each row that differs.
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

// ZEKArray stands for arrays with the pure-Swift or ZEKArray switch; an optional boolean shows
// its "?" only in pure Swift.
TEST(SwiftTypes, SwitchedForms) {
  // Only the array switch is set here, so this case shows that it is enough by itself, without the
  // pure-Swift setting. With neither, `boolean[]` prints as `[Bool]`, as in the parsed table.
  codegen::swift::EmitterConfig zek;
  zek.enable_swift_zek_array = true;
  EXPECT_EQ(swift("let a: boolean[];", zek), "var a: ZEKArray<Bool>\n");
  EXPECT_EQ(swift("let a: boolean[];", pure_swift_config()), "var a: ZEKArray<Bool>\n");
  // Kept as a named constant because it is printed under two configurations; `print_type` takes
  // its argument by value, so each call gets its own copy.
  const TsType optional_bool(TsOptionalType{SourceSpan(), Box<TsType>(kw(TsKeywordKind::TsBooleanKeyword))});
  const TsType optional_str(TsOptionalType{SourceSpan(), Box<TsType>(kw(TsKeywordKind::TsStringKeyword))});
  EXPECT_EQ(print_type(optional_bool), "var x: Bool\n");
  EXPECT_EQ(print_type(optional_bool, pure_swift_config()), "var x: Bool?\n");
  // The counterpart to the boolean case: under the same default configuration a string keeps its
  // `?`, so the mark is dropped for the boolean and not for optionals in general.
  EXPECT_EQ(print_type(optional_str), "var x: String?\n");
}

TEST(SwiftTypes, BuiltForms) {
  // Takes finished types where `types` takes only names, so that keyword types can be list members
  // too.
  const auto both = [](TsType a, TsType b) {
    List<Box<TsType>> l;
    l.push_back(Box<TsType>(std::move(a)));
    l.push_back(Box<TsType>(std::move(b)));
    return l;
  };
  EXPECT_EQ(print_type(TsType(TsUnionOrIntersectionType(TsIntersectionType{SourceSpan(), types({"A", "B"})}))),
            "var x: A & B\n");
  // Four different names make a swapped operand visible: check, extends, true branch and false
  // branch must come out as T, U, X, Y.
  EXPECT_EQ(print_type(TsType(TsConditionalType{SourceSpan(), Box<TsType>(ref("T")), Box<TsType>(ref("U")),
                                                 Box<TsType>(ref("X")), Box<TsType>(ref("Y"))})),
            "var x: T extends U ? X : Y\n");
  EXPECT_EQ(print_type(TsType(TsTypeOperator{SourceSpan(), TsTypeOperatorOp::KeyOf, Box<TsType>(ref("T"))})),
            "var x: keyof T\n");
  EXPECT_EQ(print_type(TsType(TsParenthesizedType{SourceSpan(), Box<TsType>(ref("T"))})), "var x: (T)\n");
  EXPECT_EQ(print_type(TsType(TsRestType{SourceSpan(), Box<TsType>(ref("T"))})), "var x: ...T\n");
  EXPECT_EQ(print_type(TsType(TsThisType{SourceSpan()})), "var x: Self\n");
  EXPECT_EQ(print_type(TsType(TsTypeQuery{SourceSpan(), TsQueryTarget(TsEntityName(name("v"))), std::nullopt})),
            "var x: typeof v\n");
  // Shared by the next two checks, which print its constraint differently: `: Keys` after `infer
  // K`, but `in Keys` inside a mapped type's brackets.
  TsTypeParam k{SourceSpan(), name("K"), false, false, false, Box<TsType>(ref("Keys")), std::nullopt};
  EXPECT_EQ(print_type(TsType(TsInferType{SourceSpan(), k})), "var x: infer K : Keys\n");
  // The two modifiers print differently: `Minus` writes its sign, giving `-readonly`, while `True`
  // writes the bare `?`.
  EXPECT_EQ(print_type(TsType(TsMappedType{SourceSpan(), MappedTypeModifier::Minus, k, std::nullopt,
                                           MappedTypeModifier::True, Box<TsType>(ref("V"))})),
            "var x: {\n    -readonly [K in Keys]?: V\n}\n");
  // As the subject of a predicate, `this` prints as lowercase `self`; as a type by itself, checked
  // above, it prints as `Self`.
  EXPECT_EQ(print_type(TsType(TsTypePredicate{SourceSpan(), true, TsPredicateSubject(TsThisType{SourceSpan()}),
                                              Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(ref("T"))})})),
            "var x: asserts self is T\n");
  TsConstructorType ctor{SourceSpan(), {}, std::nullopt, Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(ref("C"))}),
                         false};
  EXPECT_EQ(print_type(TsType(TsFnOrConstructorType(std::move(ctor)))), "var x: new() => C\n");
  // The same union as the parsed `boolean | null` row, so a built tree and a parsed one must give
  // the same text.
  EXPECT_EQ(print_type(TsType(TsUnionOrIntersectionType(TsUnionType{SourceSpan(), both(kw(TsKeywordKind::TsBooleanKeyword),
                                                                                          kw(TsKeywordKind::TsNullKeyword))}))),
            "var x: Bool | Any?\n");
}

// The closing quotes of a template literal type start in column 0 whatever the indentation.
TEST(SwiftTypes, TemplateLiteralTypes) {
  // There is one more text piece than there are types, since the pieces surround them: "a-", then
  // T, then an empty last piece give `a-${T}`.
  List<TplElement> quasis;
  quasis.push_back(TplElement{SourceSpan(), false, std::nullopt, SharedText("a-")});
  quasis.push_back(TplElement{SourceSpan(), true, std::nullopt, SharedText("")});
  List<Box<TsType>> parts;
  parts.push_back(Box<TsType>(ref("T")));
  auto holder = std::make_shared<TsType>(TsLitType{SourceSpan(), TsLitKind(TsTplLitType{SourceSpan(), std::move(parts),
                                                                                         std::move(quasis)})});
  // The declaration sits inside a function so that there is an indentation level for the closing
  // quotes to ignore. `print_type` works at the top level and could not show this.
  const Printed p = print_module("function f() { let x: T; }", {}, false, [holder](Module& m, CommentStore*) {
    auto& body = *m.body[0].as<Stmt>().as<Decl>().as<FnDecl>().function->body;
    auto& ann = *body.stmts[0].as<Decl>().as<Box<VarDecl>>()->decls[0].name.as<BindingIdent>().type_ann;
    ann->type_ann = Box<TsType>(TsType(*holder));
  });
  // The literal's text line has the body's four spaces, the closing quotes have none, and the
  // function's brace follows on its own line.
  EXPECT_EQ(p.text, "func f() {\n    var x: \"\"\"\n    a-${T}\n\"\"\"\n}\n");
}

// The rows cover these rules: `readonly` gives `{ get }` and other properties `{ get set }`, and
// type parameters become `associatedtype` lines. A method named `init` prints without `func`,
// while a property of that name stays a `var`. Names such as `class` go in backticks, and
// extending `JSExport` adds `@objc`.
TEST(SwiftTypes, Protocols) {
  const Case cases[] = {
      {"interface I extends JSExport, P { readonly a: string; b: number; }",
       "@objc\nprotocol I : JSExport, P {\n    var a: String { get }\n    var b: NSNumber { get set }\n}\n"},
      {"interface I { init?(): void; m(a: number): string; n(): void; o?(): T; }",
       "protocol I {\n    init?()\n    func m(_ a: NSNumber) -> String\n    func n()\n    func o?() -> T\n}\n"},
      {"interface I { class: number; init: () => void; subscript: string; default(): void; }",
       "protocol I {\n    var `class`: NSNumber { get set }\n    var init: () -> Void { get set }\n    var `subscript`: String "
       "{ get set }\n    func `default`()\n}\n"},
      {"interface J<T, U> { x: T; }", "protocol J {\n    associatedtype T\n    associatedtype U\n    var x: T { get set }\n}\n"},
      {"interface E {}", "protocol E {\n}\n"},
      // A string key that is an identifier is the name, as if written bare.
      {"interface K { 'a': number; 'class': string; 'm'(): void; 'init'(): void; }",
       "protocol K {\n    var a: NSNumber { get set }\n    var `class`: String { get set }\n    func m()\n    init()\n}\n"},
      // A getter signature and a setter signature of one name are one property, printed where
      // the first of them stands; its type is the getter's, else the setter parameter's.
      {"interface A { get g(): number; set g(v: number); readonly r: string; }",
       "protocol A {\n    var g: NSNumber { get set }\n    var r: String { get }\n}\n"},
      {"interface A { set g(v: string); m(): void; get g(): string; }",
       "protocol A {\n    var g: String { get set }\n    func m()\n}\n"},
      {"interface A { get g(): boolean; h: number; }", "protocol A {\n    var g: Bool { get }\n    var h: NSNumber { get set }\n}\n"},
      {"interface A { get g(); set g(v: number); }", "protocol A {\n    var g: NSNumber { get set }\n}\n"},
      {"interface A { get 'class'(): number; set class(v: number); get b(): T; set a(v: T); get a(): T; }",
       "protocol A {\n    var `class`: NSNumber { get set }\n    var b: T { get }\n    var a: T { get set }\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
  // Any other literal key has no Swift form.
  constexpr const char* kNoIdentifier =
      "error: a protocol member whose name is no identifier cannot be written as Swift; give it a name of its own";
  // The column is that of the offending key: 14 characters up to the first member and 11 for `b:
  // number; ` put the quote at column 26. The valid member before it leaves no partial output,
  // only the error.
  EXPECT_EQ(swift("interface K { b: number; 'a-b': number; }"), std::string(kNoIdentifier) + " (at input.ts:1:26)");
  EXPECT_EQ(swift("interface K { 2(): void; }"), std::string(kNoIdentifier) + " (at input.ts:1:15)");
  // Swift has no property that can only be set, and a property must say its type.
  const Case refused[] = {
      {"interface A { g: number; set s(v: number); }",
       "error: the setter signature `s` has no getter: a property that can only be set cannot be written as Swift; "
       "declare its getter too (at input.ts:1:26)"},
      {"interface A { get s(): number; set t(v: number); }",
       "error: the setter signature `t` has no getter: a property that can only be set cannot be written as Swift; "
       "declare its getter too (at input.ts:1:32)"},
      {"interface A {\n  get g();\n}",
       "error: the getter signature `g` needs a type to be written as Swift; give its return type (at input.ts:2:3)"},
  };
  // Each refusal points at the accessor signature itself, even when valid members come before it.
  for (const auto& c : refused) EXPECT_EQ(swift(c.src), c.want) << c.src;
  // The members the dialect's parser does not read, built.
  const auto key = [](const char* n) { return Box<Expr>(Expr(name(n))); };
  const auto ann = [](TsType t) { return Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(std::move(t))}); };
  const auto param = [&](const char* n, TsType t) { return TsFnTypeParam(BindingIdent{name(n), ann(std::move(t))}); };
  // The parsed member `a` is only a placeholder that makes the interface exist. Capturing the
  // helpers by reference works because the callback's effect is already in the result when this
  // call returns.
  const Printed p = print_module("interface G { a: number; }", {}, false, [&](Module& m, CommentStore*) {
    auto& members = m.body[0].as<Stmt>().as<Decl>().as<Box<TsInterfaceDecl>>()->body.body;
    // Without this the placeholder would be printed along with the built members.
    members.clear();
    members.push_back(TsInterfaceMember(
        TsGetterSignature{SourceSpan(), false, key("a"), false, false, ann(kw(TsKeywordKind::TsNumberKeyword))}));
    // The setter's parameter is a string although the getter returns a number. The pair still
    // prints as one property, `var a: NSNumber { get set }`, which shows that the getter's type
    // wins.
    members.push_back(TsInterfaceMember(
        TsSetterSignature{SourceSpan(), false, key("a"), false, false, param("v", kw(TsKeywordKind::TsStringKeyword))}));
    List<TsFnTypeParam> xs;
    xs.push_back(param("x", kw(TsKeywordKind::TsNumberKeyword)));
    members.push_back(
        TsInterfaceMember(TsCallSignatureDecl{SourceSpan(), xs, ann(kw(TsKeywordKind::TsStringKeyword)), std::nullopt}));
    // `xs` is copied into both this signature and the call signature before it, so it must not be
    // moved from in the earlier one.
    members.push_back(TsInterfaceMember(TsConstructSignatureDecl{SourceSpan(), xs, ann(ref("G")), std::nullopt}));
    List<TsFnTypeParam> ks;
    ks.push_back(param("k", kw(TsKeywordKind::TsStringKeyword)));
    members.push_back(TsInterfaceMember(
        TsIndexSignature{ks, ann(kw(TsKeywordKind::TsNumberKeyword)), false, false, SourceSpan()}));
  });
  EXPECT_EQ(p.text,
            "protocol G {\n    var a: NSNumber { get set }\n    (_ x: NSNumber) : String\n    new(_ x: NSNumber): "
            "G\n    [k: String]: NSNumber\n}\n");
  // Type literals outside a protocol get no accessor block.
  EXPECT_EQ(swift("let a: { readonly b: string };"), "var a: {\n    var b: String\n}\n");
}

// A constraint written with `extends` turns into `:`, and a class's superclass and implemented
// interfaces are joined into one list after a single `:`, superclass first.
TEST(SwiftTypes, TypeParameters) {
  const Case cases[] = {
      // Swift's generic parameters take no default type.
      {"function f<T extends P, U = number>(a: T): U {}", "func f<T : P, U>(_ a: T) -> U {}\n"},
      {"class A<T> extends B<T> implements C<T> {}", "class A<T> : B<T>, C<T> {\n}\n"},
      {"type M<K> = Map<K, string>;", "typealias M<K> = Map<K, String>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

}  // namespace
}  // namespace zek::swift_test
