// Source -> tree: the shapes and spans that statements, modules, classes and patterns get.
#include <gtest/gtest.h>

#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

using namespace zek::ast;

// Uses EXPECT because ASSERT needs a void function; the static empty module keeps the returned
// reference valid when there is no tree. Otherwise the reference points into `m`, so the caller
// has to hold the parse result in a variable.
const Module& ok_module(const ParsedModule& m) {
  EXPECT_TRUE(m.ok()) << m.error_summary();
  static const Module empty;
  return m.module ? *m.module : empty;
}

// Goes through only_stmt, so the module must consist of a single declaration statement. T is the
// type as stored in the Decl: FnDecl and ClassDecl are held directly, while variable declarations
// are held as Box<VarDecl> and need one more dereference.
template <typename T>
const T& first_decl(const ParsedModule& m) {
  const Stmt& s = only_stmt(m);
  return s.as<Decl>().as<T>();
}

TEST(ParserStmtTree, EmptyInputsGiveEmptyBodies) {
  for (const char* src : {"", "  // c\n /* d */ "}) {
    auto m = parse_module(src);
    ASSERT_TRUE(m.ok());
    EXPECT_TRUE(m.module->body.empty());
    // Blanks and comments do not widen the module span: the second source is longer than zero
    // bytes and still gives 0-0.
    EXPECT_EQ(offsets(m.module->span), "0-0") << src;
    auto s = parse_script(src);
    ASSERT_TRUE(s.script);
    EXPECT_TRUE(s.script->body.empty());
  }
}

TEST(ParserStmtTree, ElseIfChainWidensInnerSpans) {
  auto m = parse_module("if (a) b; else if (c) d; else e;");
  const IfStmt& outer = only_stmt(m).as<IfStmt>();
  EXPECT_EQ(offsets(outer.span), "0-32");
  ASSERT_TRUE(outer.alt);
  const IfStmt& inner = (*outer.alt)->as<IfStmt>();
  // The inner `if` starts after `if (a) b; else `, which is 15 characters, and must reach 32, the
  // end of its own `else e;`. A span closed before that last branch was read would stop at 24, as
  // it rightly does in the next source, where no second `else` follows.
  EXPECT_EQ(offsets(inner.span), "15-32");
  ASSERT_TRUE(inner.alt);
  EXPECT_TRUE((*inner.alt)->is<ExprStmt>());

  auto m2 = parse_module("if (a) b; else if (c) d;");
  const IfStmt& inner2 = (*only_stmt(m2).as<IfStmt>().alt)->as<IfStmt>();
  EXPECT_FALSE(inner2.alt);
  EXPECT_EQ(offsets(inner2.span), "15-24");

  // A dangling `else` belongs to the nearest `if`, so the outer statement has no alternative and
  // the inner one has.
  auto m3 = parse_module("if (a) if (b) c; else d;");
  const IfStmt& o3 = only_stmt(m3).as<IfStmt>();
  EXPECT_FALSE(o3.alt);
  EXPECT_TRUE(o3.cons->as<IfStmt>().alt);
}

// A chain of 5,000 links has to parse, although the nesting tests expect 5,000 directly nested `if
// (a)` bodies to hit the nesting limit. Handling each `else if` as one more nested statement would
// risk breaking this.
TEST(ParserStmtTree, LongElseIfChainsParse) {
  std::string src = "if (a) b;";
  for (int i = 0; i < 5000; ++i) src += " else if (a) b;";
  auto m = parse_module(src);
  EXPECT_TRUE(m.ok()) << m.error_summary();
}

TEST(ParserStmtTree, SwitchAndTry) {
  auto m = parse_module("switch (x) { case 1: case 2: f(); default: }");
  const SwitchStmt& sw = only_stmt(m).as<SwitchStmt>();
  ASSERT_EQ(sw.cases.size(), 3u);
  // `case 1:` falls straight into `case 2:`, yet it stays a case of its own with an empty
  // statement list. The `default` is told apart by its missing test.
  EXPECT_TRUE(sw.cases[0].cons.empty());
  EXPECT_EQ(sw.cases[1].cons.size(), 1u);
  EXPECT_FALSE(sw.cases[2].test);

  auto t = parse_module("try {} catch (e: unknown) {}");
  const TryStmt& ts = *only_stmt(t).as<Box<TryStmt>>();
  ASSERT_TRUE(ts.handler && ts.handler->param);
  EXPECT_TRUE(ts.handler->param->as<BindingIdent>().type_ann);
  EXPECT_FALSE(ts.finalizer);

  // A `catch` without a binding still has a handler; just its parameter is absent.
  auto c = parse_module("try {} catch {} finally {}");
  const TryStmt& tc = *only_stmt(c).as<Box<TryStmt>>();
  EXPECT_FALSE(tc.handler->param);
  EXPECT_TRUE(tc.finalizer);

  // A `catch` without `try` does not lose the tree. It becomes an expression statement holding
  // Invalid, whose span 0-5 covers the word alone. The rest, `(e) {}`, leaves no second item
  // behind, since only_stmt accepts exactly one.
  auto stray = parse_module("catch (e) {}");
  const ExprStmt& es = only_stmt(stray).as<ExprStmt>();
  EXPECT_TRUE(es.expr->is<Invalid>());
  EXPECT_EQ(offsets(es.span), "0-5");
}

// The line break ends the `return`, so `1;` becomes a second item instead of the argument.
TEST(ParserStmtTree, ReturnWithoutArgumentBeforeLineBreak) {
  auto m = parse_module("return\n1;");
  ASSERT_EQ(m.module->body.size(), 2u);
  EXPECT_FALSE(m.module->body[0].as<Stmt>().as<ReturnStmt>().arg);
}

TEST(ParserStmtTree, LetDeclarationOrIdentifier) {
  // A `[` after `let` makes a declaration even across a line break.
  auto m = parse_module("let\n[x] = y");
  EXPECT_TRUE(only_stmt(m).is<Decl>());
  // Parsed as a script because `let` is a reserved word in module code, which is strict.
  auto s = parse_script("let = 1");
  ASSERT_TRUE(s.script);
  EXPECT_TRUE(s.script->body[0].is<ExprStmt>());
  // `async` must share a line with `function` to modify it; after a line break it is a plain
  // identifier statement and the function is a separate item.
  auto a = parse_module("async\nfunction f() {}");
  ASSERT_EQ(a.module->body.size(), 2u);
  EXPECT_TRUE(a.module->body[0].as<Stmt>().is<ExprStmt>());
}

TEST(ParserStmtTree, VariableDeclarators) {
  auto m = parse_module("let x!: number = 1, [a, , b] = c;");
  const VarDecl& v = *first_decl<Box<VarDecl>>(m);
  EXPECT_EQ(v.kind, VarDeclKind::Let);
  EXPECT_EQ(offsets(v.span), "0-33");
  ASSERT_EQ(v.decls.size(), 2u);
  EXPECT_TRUE(v.decls[0].definite);
  EXPECT_FALSE(v.decls[0].is_lazy);
  EXPECT_TRUE(v.decls[0].name.as<BindingIdent>().type_ann);
  const ArrayPat& arr = v.decls[1].name.as<ArrayPat>();
  ASSERT_EQ(arr.elems.size(), 3u);
  // The hole between the commas keeps its slot as an empty element, so `b` stays at index 2.
  EXPECT_FALSE(arr.elems[1]);

  // A `var` without declarators still gives a declaration with an empty list, and its span takes
  // in the semicolon.
  auto e = parse_module("var;");
  EXPECT_TRUE(first_decl<Box<VarDecl>>(e)->decls.empty());
  EXPECT_EQ(offsets(first_decl<Box<VarDecl>>(e)->span), "0-4");
}

TEST(ParserStmtTree, ArrayPatternElisions) {
  struct Case {
    const char* src;
    size_t elems;
  };
  // Holes before an element are kept and holes at the end are dropped. `[, a]` has a hole and `a`,
  // so 2; `[a,,]` keeps just `a`, so 1; `[,]` is left with 0.
  const Case cases[] = {{"let [a, , b] = c;", 3}, {"let [, a] = c;", 2}, {"let [a,,] = c;", 1}, {"let [,] = c;", 0}};
  for (const auto& c : cases) {
    auto m = parse_module(c.src);
    EXPECT_EQ(first_decl<Box<VarDecl>>(m)->decls[0].name.as<ArrayPat>().elems.size(), c.elems) << c.src;
  }
}

TEST(ParserStmtTree, OptionalPatternsInDeclarations) {
  auto m = parse_module("declare function f([a]?, {b}?): void;");
  const Function& f = *first_decl<FnDecl>(m).function;
  ASSERT_EQ(f.params.size(), 2u);
  // Array and object patterns have no identifier to carry the `?`, so the mark is stored on the
  // pattern itself.
  EXPECT_TRUE(f.params[0].pat.as<ArrayPat>().optional);
  EXPECT_TRUE(f.params[1].pat.as<ObjectPat>().optional);
  EXPECT_FALSE(f.body);
}

TEST(ParserStmtTree, ForShapes) {
  auto c = parse_module("for (;;) x;");
  const ForStmt& f = only_stmt(c).as<ForStmt>();
  EXPECT_FALSE(f.init || f.test || f.update);

  // The right side of `in` is a full expression, so `a, b` is one sequence rather than an error at
  // the comma.
  auto in = parse_module("for (x in a, b);");
  EXPECT_TRUE(only_stmt(in).as<ForInStmt>().right->is<SeqExpr>());

  auto of = parse_module("for await (const x of y) {}");
  const ForOfStmt& fo = only_stmt(of).as<ForOfStmt>();
  EXPECT_TRUE(fo.is_await);
  EXPECT_TRUE(fo.left.is<Box<VarDecl>>());

  // Here `of` is taken as the keyword, not as a variable name, which leaves `let` with no
  // declarators and a span of 5-8, the word alone.
  auto empty = parse_module("for (let of x) ;");
  const ForOfStmt& fe = only_stmt(empty).as<ForOfStmt>();
  EXPECT_TRUE(fe.left.as<Box<VarDecl>>()->decls.empty());
  EXPECT_EQ(offsets(fe.left.as<Box<VarDecl>>()->span), "5-8");

  // Without a declaration keyword the left side could be read as an array literal; it has to end
  // up as an ArrayPat once `of` shows it is a target.
  auto pat = parse_module("for ([a, b] of o);");
  EXPECT_TRUE(only_stmt(pat).as<ForOfStmt>().left.as<Box<Pat>>()->is<ArrayPat>());
}

TEST(ParserStmtTree, Labels) {
  auto m = parse_module("a: { break a; }");
  const LabeledStmt& l = only_stmt(m).as<LabeledStmt>();
  EXPECT_EQ(l.label.sym.str(), "a");
  // The label's span runs through its body to the closing brace, 15 characters in all.
  EXPECT_EQ(offsets(l.span), "0-15");
}

TEST(ParserStmtTree, ImportForms) {
  auto m = parse_module("import d, * as ns from 'm'; import { a, b as c, 'x y' as e, type T } from 'm';");
  const Module& mod = ok_module(m);
  ASSERT_EQ(mod.body.size(), 2u);
  const ImportDecl& i1 = mod.body[0].as<ModuleDecl>().as<ImportDecl>();
  ASSERT_EQ(i1.specifiers.size(), 2u);
  EXPECT_TRUE(i1.specifiers[0].is<ImportDefaultSpecifier>());
  EXPECT_EQ(offsets(i1.specifiers[1].as<ImportStarAsSpecifier>().span), "10-17");
  EXPECT_EQ(i1.src->value.str(), "m");
  const ImportDecl& i2 = mod.body[1].as<ModuleDecl>().as<ImportDecl>();
  ASSERT_EQ(i2.specifiers.size(), 4u);
  // `imported` stays empty when the name is not changed, so the `a` specifier has just a local
  // name. A string name such as 'x y' is held as a Str instead of an Ident.
  EXPECT_FALSE(i2.specifiers[0].as<ImportNamedSpecifier>().imported);
  EXPECT_EQ(i2.specifiers[1].as<ImportNamedSpecifier>().local.sym.str(), "c");
  EXPECT_TRUE(i2.specifiers[2].as<ImportNamedSpecifier>().imported->is<Str>());
  EXPECT_TRUE(i2.specifiers[3].as<ImportNamedSpecifier>().is_type_only);

  // In `import type from 'm'` the word before `from` is the default binding, so `type` is a name
  // there. In `import type T from 'm'` it is a modifier and the whole declaration is type-only.
  auto t = parse_module("import type T from 'm'; import type from 'm'; import x from 'm' assert { type: 'json' };");
  const Module& tm = ok_module(t);
  EXPECT_TRUE(tm.body[0].as<ModuleDecl>().as<ImportDecl>().type_only);
  const ImportDecl& named_type = tm.body[1].as<ModuleDecl>().as<ImportDecl>();
  EXPECT_FALSE(named_type.type_only);
  EXPECT_EQ(named_type.specifiers[0].as<ImportDefaultSpecifier>().local.sym.str(), "type");
  EXPECT_TRUE(tm.body[2].as<ModuleDecl>().as<ImportDecl>().asserts);
}

TEST(ParserStmtTree, TypeModifierInsideImportBraces) {
  struct Case {
    const char* src;
    const char* local;
    const char* imported;  // "" when absent
    bool type_only;
  };
  // Both `type` and `as` can be names, so the words that follow decide. In `type as x` the `as`
  // renames an import called `type`. In `type as as` it does the same with `as` as the local name.
  // One word more, `type as as x`, turns `type` into a modifier: the first `as` is the imported
  // name and the second is the keyword.
  const Case cases[] = {
      {"import { type as } from 'm'", "as", "", true},
      {"import { type as x } from 'm'", "x", "type", false},
      {"import { type as as } from 'm'", "as", "type", false},
      {"import { type as as x } from 'm'", "x", "as", true},
      {"import { type T as U } from 'm'", "U", "T", true},
  };
  for (const auto& c : cases) {
    auto m = parse_module(c.src);
    const auto& spec = ok_module(m).body[0].as<ModuleDecl>().as<ImportDecl>().specifiers[0].as<ImportNamedSpecifier>();
    EXPECT_EQ(spec.local.sym.str(), c.local) << c.src;
    // A missing imported name is mapped to the empty string to match the table.
    EXPECT_EQ(spec.imported ? std::string(spec.imported->as<Ident>().sym.str()) : std::string(), c.imported) << c.src;
    EXPECT_EQ(spec.is_type_only, c.type_only) << c.src;
  }
}

TEST(ParserStmtTree, ImportSwitchesScriptToModuleCode) {
  auto s = parse_module("import.meta.url; import('m').then(f)");
  // `import.meta` and `import(...)` begin with the keyword but are expressions, so neither may be
  // taken for an import declaration.
  for (const ModuleItem& i : ok_module(s).body) EXPECT_TRUE(i.as<Stmt>().is<ExprStmt>());
}

TEST(ParserStmtTree, ExportForms) {
  auto m = parse_module(
      "export default function () {}\n"
      "export * as default from 'm';\n"
      "export * from 'n';\n"
      "export { a as 'b' } from 'm';\n"
      "export const x = 1;\n"
      "export = a, b;\n"
      "export as namespace N;\n"
      "export type T = number;\n"
      "export { type as as x };\n");
  const Module& mod = ok_module(m);
  // Later checks go by position, so an item added to the source shifts the indexes below it.
  ASSERT_EQ(mod.body.size(), 9u);
  const ExportDefaultDecl& d = mod.body[0].as<ModuleDecl>().as<ExportDefaultDecl>();
  // A default export may leave its function unnamed; it is stored as a FnExpr without an
  // identifier.
  EXPECT_FALSE(d.decl.as<FnExpr>().ident);
  // `* as default` gives a NamedExport with a namespace specifier, whereas a bare `*` gives
  // ExportAll. The reserved word `default` is accepted as the exported name.
  const NamedExport& ns = mod.body[1].as<ModuleDecl>().as<NamedExport>();
  EXPECT_EQ(ns.specifiers[0].as<ExportNamespaceSpecifier>().name.as<Ident>().sym.str(), "default");
  EXPECT_TRUE(mod.body[2].as<ModuleDecl>().is<ExportAll>());
  EXPECT_TRUE(mod.body[3].as<ModuleDecl>().as<NamedExport>().specifiers[0].as<ExportNamedSpecifier>().exported->is<Str>());
  EXPECT_TRUE(mod.body[4].as<ModuleDecl>().as<ExportDecl>().decl.is<Box<VarDecl>>());
  EXPECT_TRUE(mod.body[5].as<ModuleDecl>().as<TsExportAssignment>().expr->is<SeqExpr>());
  EXPECT_EQ(mod.body[6].as<ModuleDecl>().as<TsNamespaceExportDecl>().id.sym.str(), "N");
  EXPECT_TRUE(mod.body[7].as<ModuleDecl>().as<ExportDecl>().decl.is<Box<TsTypeAliasDecl>>());
  // Same reading as in import braces: `type` is the modifier, the first `as` the original name,
  // and `x` the exported one.
  const ExportNamedSpecifier& as = mod.body[8].as<ModuleDecl>().as<NamedExport>().specifiers[0].as<ExportNamedSpecifier>();
  EXPECT_EQ(as.orig.as<Ident>().sym.str(), "as");
  EXPECT_TRUE(as.is_type_only);
}

// The line break keeps `async` from joining `function`, so the identifier itself is the default
// export and `f` is a second item.
TEST(ParserStmtTree, ExportDefaultAsyncOnItsOwnLine) {
  auto m = parse_module("export default async\nfunction f() {}");
  const Module& mod = ok_module(m);
  ASSERT_EQ(mod.body.size(), 2u);
  EXPECT_TRUE(mod.body[0].as<ModuleDecl>().is<ExportDefaultExpr>());
}

TEST(ParserStmtTree, DecoratorsReachClassesAndAreDroppedBeforeImports) {
  auto m = parse_module("@a.b.c @d(1) @(x)(2) class A {}\n@e import 'm';");
  const Module& mod = ok_module(m);
  const Class& c = *mod.body[0].as<Stmt>().as<Decl>().as<ClassDecl>().class_;
  ASSERT_EQ(c.decorators.size(), 3u);
  EXPECT_TRUE(c.decorators[0].expr->is<MemberExpr>());
  EXPECT_TRUE(c.decorators[1].expr->is<CallExpr>());
  // The parentheses of `@(x)` are not kept in the tree: the callee is the bare identifier.
  EXPECT_TRUE(c.decorators[2].expr->as<CallExpr>().callee.as<Box<Expr>>()->is<Ident>());
  // The class span starts at its first decorator, not at `class`, which comes at offset 21.
  EXPECT_EQ(offsets(c.span), "0-31");
  EXPECT_TRUE(mod.body[1].as<ModuleDecl>().is<ImportDecl>());

  // With decorators switched off the `@` is left to the expression parser.
  auto off = parse_module("@a class A {}", SourceSyntax::typescript());
  EXPECT_FALSE(off.ok());
}

TEST(ParserStmtTree, ClassHeritage) {
  auto m = parse_module("class A<T> extends B<T> implements I, J {}");
  const Class& c = *first_decl<ClassDecl>(m).class_;
  EXPECT_TRUE(c.type_params);
  EXPECT_TRUE(c.super_class);
  EXPECT_TRUE(c.super_type_params);
  EXPECT_EQ(c.implements.size(), 2u);
  EXPECT_TRUE(c.companion.empty());

  // `extends` right after `class` starts the heritage clause and is not taken as the class name.
  auto e = parse_module("(class extends Base {})");
  const ClassExpr& ce = only_stmt(e).as<ExprStmt>().expr->as<ParenExpr>().expr->as<ClassExpr>();
  EXPECT_FALSE(ce.ident);
  EXPECT_EQ(ce.class_->super_class->get()->as<Ident>().sym.str(), "Base");

  // An `extends` placed after `implements` still fills in the superclass.
  auto late = parse_module("class A implements I extends B {}");
  EXPECT_TRUE(first_decl<ClassDecl>(late).class_->super_class);
}

// The members are checked by index in source order. The lone `;` counts as a member too, so it
// holds index 0 and the methods and properties start at 1.
TEST(ParserStmtTree, ClassMemberKinds) {
  auto m = parse_module(
      "abstract class A {\n"
      "  ;\n"
      "  static() {}\n"
      "  static = 1;\n"
      "  static {}\n"
      "  declare: number;\n"
      "  declare x: number;\n"
      "  readonly: number;\n"
      "  x?: number;\n"
      "  abstract static m(): void;\n"
      "  get\n"
      "  *g() {}\n"
      "  #p = 1;\n"
      "  accessor acc = 1;\n"
      "  [key: string]: any;\n"
      "  constructor(private a, b) {}\n"
      "}");
  const Class& c = *first_decl<ClassDecl>(m).class_;
  EXPECT_TRUE(c.is_abstract);
  const auto& b = c.body;
  ASSERT_EQ(b.size(), 15u);
  EXPECT_TRUE(b[0].is<EmptyStmt>());
  // A modifier word is a member name when `(`, `=` or `:` follows it, as with `static() {}`,
  // `static = 1` and `declare: number`. It modifies when a further name follows, as in `declare x:
  // number`.
  EXPECT_FALSE(b[1].as<ClassMethod>().is_static);
  EXPECT_EQ(b[1].as<ClassMethod>().key.as<Ident>().sym.str(), "static");
  EXPECT_FALSE(b[2].as<ClassProp>().is_static);
  EXPECT_TRUE(b[3].is<StaticBlock>());
  EXPECT_FALSE(b[4].as<ClassProp>().declare);
  EXPECT_EQ(b[4].as<ClassProp>().key.as<Ident>().sym.str(), "declare");
  EXPECT_TRUE(b[5].as<ClassProp>().declare);
  EXPECT_EQ(b[6].as<ClassProp>().key.as<Ident>().sym.str(), "readonly");
  // The `?` is recorded twice, on the property and on its key identifier.
  EXPECT_TRUE(b[7].as<ClassProp>().is_optional);
  EXPECT_TRUE(b[7].as<ClassProp>().key.as<Ident>().optional);
  // `static` among the other modifiers still makes the method static.
  EXPECT_TRUE(b[8].as<ClassMethod>().is_static);
  EXPECT_TRUE(b[8].as<ClassMethod>().is_abstract);
  // `get` followed by `*` cannot start an accessor, so it becomes a property ended by the line
  // break, and `*g` is a separate generator method.
  EXPECT_EQ(b[9].as<ClassProp>().key.as<Ident>().sym.str(), "get");
  EXPECT_TRUE(b[10].as<ClassMethod>().function->is_generator);
  EXPECT_TRUE(b[11].is<PrivateProp>());
  EXPECT_TRUE(b[12].is<AutoAccessor>());
  EXPECT_TRUE(b[13].is<TsIndexSignature>());
  const Constructor& ctor = b[14].as<Constructor>();
  ASSERT_EQ(ctor.params.size(), 2u);
  // A modifier turns a constructor parameter into a TsParamProp; `b`, which has none, stays a
  // Param.
  EXPECT_EQ(ctor.params[0].as<TsParamProp>().accessibility, AccessModifier::Private);
  EXPECT_TRUE(ctor.params[1].is<Param>());
  EXPECT_FALSE(ctor.super_expr);
}

TEST(ParserStmtTree, MethodsAndAccessors) {
  auto m = parse_module("class A { get x(): number { return 1 } set x(v) {} async *g() {} @override constructor() {} }");
  const auto& b = first_decl<ClassDecl>(m).class_->body;
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].as<ClassMethod>().kind, MethodKind::Getter);
  EXPECT_EQ(b[1].as<ClassMethod>().kind, MethodKind::Setter);
  const Function& g = *b[2].as<ClassMethod>().function;
  EXPECT_TRUE(g.is_async && g.is_generator && !g.is_throws);
  // `@override` sets the override flag and also stays in the decorator list.
  EXPECT_TRUE(b[3].as<Constructor>().is_override);
  EXPECT_EQ(b[3].as<Constructor>().decorators.size(), 1u);
}

TEST(ParserStmtTree, ParameterProperties) {
  auto m = parse_module("class A { constructor(public override readonly y = 1, readonly private x) {} }");
  const Constructor& c = first_decl<ClassDecl>(m).class_->body[0].as<Constructor>();
  const TsParamProp& p0 = c.params[0].as<TsParamProp>();
  EXPECT_EQ(p0.accessibility, AccessModifier::Public);
  EXPECT_TRUE(p0.is_override && p0.readonly);
  // The default value is wrapped inside the property, so the modifiers sit on the TsParamProp and
  // `= 1` on its AssignPat.
  EXPECT_TRUE(p0.param.is<AssignPat>());
  const TsParamProp& p1 = c.params[1].as<TsParamProp>();
  // Accessibility is taken before the other modifiers: with `readonly` first, the later `private`
  // is not recorded, while `readonly` is.
  EXPECT_FALSE(p1.accessibility);
  EXPECT_TRUE(p1.readonly);
}

TEST(ParserStmtTree, ParametersSpansCoverOptionalMarkAndAnnotation) {
  auto m = parse_module("function f(@dec x?: number, ...r: T[]) {}");
  const Function& f = *first_decl<FnDecl>(m).function;
  ASSERT_EQ(f.params.size(), 2u);
  // The parameter span includes the decorator and starts at 11; the identifier span starts at the
  // name, 16. Both end at 26, after the type annotation.
  EXPECT_EQ(offsets(f.params[0].span), "11-26");
  const BindingIdent& x = f.params[0].pat.as<BindingIdent>();
  EXPECT_TRUE(x.id.optional);
  EXPECT_EQ(offsets(x.id.span), "16-26");
  EXPECT_EQ(f.params[0].decorators.size(), 1u);
  // The annotation of a rest parameter belongs to the RestPat, not to the name inside it.
  EXPECT_TRUE(f.params[1].pat.as<RestPat>().type_ann);
}

TEST(ParserStmtTree, FunctionsFlagsAndNames) {
  auto m = parse_module("async function* g() {}");
  const FnDecl& d = first_decl<FnDecl>(m);
  EXPECT_TRUE(d.function->is_async && d.function->is_generator);
  EXPECT_FALSE(d.declare);
  // The function span includes the leading `async`.
  EXPECT_EQ(offsets(d.function->span), "0-22");

  // `this` names no function, as no other word reserved in all code does.
  EXPECT_EQ(parse_module("function this() {}").error_summary(), "!Unexpected@9-13");

  // `await` is an ordinary name in script code outside async functions, so it may name this
  // function.
  auto s = parse_script("(function await() {})");
  ASSERT_TRUE(s.script) << s.error_summary();
}

TEST(ParserStmtTree, DirectivesSwitchStrictModeForTheirList) {
  // `with` is refused at once only in strict code, so it shows where strict mode holds.
  EXPECT_EQ(parse_script("function f() { 'use strict'; } with (a) b;").error_summary(), "TS2410@31-35");
  EXPECT_EQ(parse_script("function f() { 'use strict'; with (a) b; }").error_summary(), "TS2410@29-33 WithInStrict@29-33");
  // A plain block has no directives, so the string there is an ordinary expression statement.
  EXPECT_EQ(parse_script("{ 'use strict'; with (a) b; }").error_summary(), "TS2410@16-20");
  // A directive is recognised by its source text: the escape yields the same string value, yet
  // strict mode stays off.
  EXPECT_EQ(parse_script("'use\\x20strict'; with (a) b;").error_summary(), "TS2410@17-21");
  EXPECT_EQ(parse_script("() => { 'use strict'; with (a) {} }").error_summary(), "TS2410@22-26");
}

TEST(ParserStmtTree, ModuleModeErrorsReleasedByLaterImport) {
  EXPECT_EQ(parse_script("with (a) b;").error_summary(), "TS2410@0-4");
  // The module entry installs module code before the first token, which releases what the
  // lexer held back.
  EXPECT_EQ(parse_script("x\n--> c").error_summary(), "");
  EXPECT_EQ(parse_module("x\n--> c").error_summary(), "LegacyCommentInModule@2-5");
}

}  // namespace
}  // namespace zek::parser::testing
