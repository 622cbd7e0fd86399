// The default walk orders of all three interfaces, with and without SkipTypes. A recorder that
// overrides every method logs the calls a row cares about; each row runs the three interfaces
// over the same hand-built items (entered at the item list, as the pipelines do) and expects
// one call sequence from all of them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ast/equality.h"
#include "tests/visit/build_helpers.h"
#include "visit/visitors.h"

using namespace zek::ast;
using namespace zek::visit;
using namespace zek::walk_test;

namespace visit_walk_order_test {

using Trace = std::vector<std::string>;

// What a recorder keeps: spans with a position as "span@N", identifiers as "ident:name",
// every other watched method by its name.
struct Log {
  // Method names to keep. A call whose name is missing here is dropped, so a row sees no spans or
  // identifiers unless it asks for "span" or "ident".
  std::set<std::string> watch;
  Trace calls;
  void span(const SourceSpan& s) {
    // Spans left at their default position are dropped, so a tree gives positions only to the
    // nodes whose place in the order a row checks. Without this test, each unnumbered node would
    // add an entry of its own.
    if (watch.count("span") && !s.lo.is_dummy()) calls.push_back("span@" + std::to_string(s.lo.value));
  }
  // Logs the bare method name, so two nodes of the same kind cannot be told apart in the trace.
  // Rows rely on nearby identifiers and span numbers for that.
  template <typename T>
  void note(const char* method, const T&) {
    if (watch.count(method)) calls.push_back(method);
  }
  // Overload resolution prefers this non-template function for an identifier, which is how its
  // name gets into the trace. The filter still tests the method name, so the key to watch is
  // "ident" and not "ident:a".
  void note(const char* method, const Ident& n) {
    if (watch.count(method)) calls.push_back("ident:" + n.sym.to_string());
  }
};

// Holds the log by reference, because the caller reads the calls after the walk. The log must
// therefore outlive the recorder.
class MutRecorder : public VisitMut {
 public:
  explicit MutRecorder(Log& log) : log_(log) {}
  void visit_mut_span(SourceSpan& s) override { log_.span(s); }
// The include below expands this once per entry, giving an override that notes the node and then
// walks its children. Noting first makes the trace pre-order: a node's entry stands before
// everything beneath it. Leaving out the children walk would cut the trace short at the first
// node.
#define ZEK_EACH_METHOD(Name, snake)             \
  void visit_mut_##snake(Name& n) override {     \
    log_.note(#snake, n);                        \
    visit_mut_children_with(n, *this);           \
  }
#include "visit/each_method.inc"
 private:
  Log& log_;
};

class ReadRecorder : public Visit {
 public:
  explicit ReadRecorder(Log& log) : log_(log) {}
  void visit_span(const SourceSpan& s) override { log_.span(s); }
// The body mirrors the mutating recorder's, with const nodes and the read-only children walk. The
// two must note at the same point, since one expected trace serves both.
#define ZEK_EACH_METHOD(Name, snake)                 \
  void visit_##snake(const Name& n) override {       \
    log_.note(#snake, n);                            \
    visit_children_with(n, *this);                   \
  }
#include "visit/each_method.inc"
 private:
  Log& log_;
};

// Fold passes nodes by value, so an override has to return the node it was given or the rebuilt
// tree would differ from the input.
class FoldRecorder : public Fold {
 public:
  explicit FoldRecorder(Log& log) : log_(log) {}
  SourceSpan fold_span(SourceSpan s) override {
    log_.span(s);
    return s;
  }
// The node must be noted before it is moved into the children fold. Afterwards its contents are
// gone, and an identifier's name could no longer be logged.
#define ZEK_EACH_METHOD(Name, snake)                   \
  Name fold_##snake(Name n) override {                 \
    log_.note(#snake, n);                              \
    return fold_children_with(std::move(n), *this);    \
  }
#include "visit/each_method.inc"
 private:
  Log& log_;
};

// A single expression statement, a declaration statement, or a module declaration.
using Items = List<ModuleItem>;

// One tree with the calls expected from it. Rows are written as positional initialisers, so the
// order of these fields is part of the table's format.
struct Row {
  // Also becomes the suffix of the test's name, so it has to be unique and made of characters that
  // GoogleTest accepts there.
  const char* name;
  // Builds a new tree at each call, so the plain check and the type-skipping check do not share
  // nodes.
  Items (*build)();
  std::set<std::string> watch;
  Trace want;
  Trace want_skipping;  // with SkipTypes; empty means the same as `want`
  // This flag alone makes the skipping test reuse `want`. With the flag left false, an empty
  // `want_skipping` is compared as it stands, which means that no watched call may appear.
  bool skipping_same = false;
};

// Runs the three interfaces over one tree against a single expected trace. Each block has its own
// log, so calls of one walk cannot leak into the next, and the message after each expectation
// tells which interface disagreed.
template <typename Mut, typename Read, typename Folder>
void check(const Row& row, const Trace& want) {
  const Items original = row.build();
  {
    // The mutating walk gets a copy, which leaves `original` as the reference for the equality
    // test below and as the input of the two later walks.
    Items items = original;
    Log log{row.watch, {}};
    Mut v(log);
    visit_mut_with(items, v);
    EXPECT_EQ(log.calls, want) << "VisitMut";
    EXPECT_TRUE(items == original) << "the default VisitMut walk changed the tree";
  }
  {
    Log log{row.watch, {}};
    Read v(log);
    visit_with(original, v);
    EXPECT_EQ(log.calls, want) << "Visit";
  }
  {
    Log log{row.watch, {}};
    Folder v(log);
    // The source is const and so stays intact for the comparison. This catches a default fold that
    // loses or reorders a child even when the calls came in the right order.
    Items out = fold_with(original, v);
    EXPECT_EQ(log.calls, want) << "Fold";
    EXPECT_TRUE(out == original) << "the default Fold changed the tree";
  }
}

// ------------------------------------------------------------------ trees

Items constructor_order() {
  // Expected order: span, key, parameters, body, super call, decorators. The fields are filled in
  // another order here, so the trace can only come from the walk.
  Constructor c;
  c.span = sp(10);
  c.key = PropKey(id("constructor"));
  TsParamProp prop;
  prop.decorators.push_back(deco("dp"));
  // A parameter property holding a pattern, a default and an annotation gives "q", "qd", "QA".
  // Skipping types removes "QA" and keeps the default value.
  prop.param = TsParamPropTarget(AssignPat{SourceSpan(), Box<Pat>(bind("q")), ex("qd"), ann("QA")});
  c.params.push_back(CtorParam(std::move(prop)));
  c.params.push_back(CtorParam(param("p")));
  // The super call is stored apart from the body and walked after it, so "ident:s" comes before
  // "call_expr". Its type argument "SA" follows the value argument "a" and is absent when types
  // are skipped.
  c.super_expr = CallExpr{sp(11), CallTarget(Super{sp(12)}), {ExprOrSpread{std::nullopt, ex("a")}},
                          targs(types("SA"))};
  c.body = block({expr_stmt(ex("s"))});
  c.decorators.push_back(deco("d"));
  Class k;
  k.body.push_back(ClassMember(std::move(c)));
  Items out;
  out.push_back(decl_item(Decl(ClassDecl{id("C"), false, Box<Class>(std::move(k))})));
  return out;
}

// The numbers rise in walk order, from 20 for the parameter to 28 for the second function's type
// parameters. The function's own span, 23, therefore comes after its parameters and decorators,
// and the types come after the body.
Items function_order() {
  Function f;
  Param p{sp(20), {deco("pd", 21)}, bind("x")};
  f.params.push_back(std::move(p));
  f.decorators.push_back(deco("dec", 22));
  f.span = sp(23);
  f.body = BlockStmt{sp(24), {expr_stmt(ex("s"))}};
  // The name is followed by the two types in argument order, giving "T", "A", "B". With types
  // skipped, span 25 goes as well as the names.
  f.type_params = Box<TsTypeParamDecl>(TsTypeParamDecl{sp(25), {type_param("T", tref("A"), tref("B"))}});
  f.return_type = ann("R", 26);
  Items out;
  out.push_back(decl_item(Decl(FnDecl{id("f"), false, Box<Function>(std::move(f))})));
  // A signature without a body goes from its span to its type parameters.
  Function sig;
  // With no body and no parameters, 27 is followed directly by 28. Skipping types leaves just the
  // name "g" and 27.
  sig.span = sp(27);
  sig.type_params = Box<TsTypeParamDecl>(TsTypeParamDecl{sp(28), {}});
  out.push_back(decl_item(Decl(FnDecl{id("g"), true, Box<Function>(std::move(sig))})));
  return out;
}

// Takes three consecutive positions: `lo` for the signature, then one each for the key's and the
// value's annotation. For 30 the trace reads 31, "K", 32, "V", 30, so the lowest number coming
// last shows that the signature's span is visited after its children.
TsIndexSignature index_signature(uint32_t lo) {
  TsIndexSignature sig;
  sig.params.push_back(TsFnTypeParam(BindingIdent{id("k"), ann("K", lo + 1)}));
  sig.type_ann = ann("V", lo + 2);
  sig.span = sp(lo);
  return sig;
}

// Puts the same kind of signature into an interface and into a class, since the two reach it
// through different member types. Skipping types drops the whole interface, its name included, but
// only the signature from the class.
Items index_signature_span_last() {
  TsInterfaceDecl iface;
  iface.id = id("I");
  iface.body.body.push_back(TsInterfaceMember(index_signature(30)));
  Class k;
  k.body.push_back(ClassMember(index_signature(40)));
  // A member after the signature shows that the class walk goes on once the signature has been
  // skipped.
  k.body.push_back(ClassMember(ClassProp{.key = PropKey(id("after"))}));
  Items out;
  out.push_back(decl_item(Decl(Box<TsInterfaceDecl>(std::move(iface)))));
  out.push_back(decl_item(Decl(ClassDecl{id("C"), false, Box<Class>(std::move(k))})));
  return out;
}

// The tag a.b logs "jsx_object" once, for its left part, followed by "a" and "b". An element using
// it for both its opening and its closing tag therefore logs the group twice.
JSXTagName member_tag() {
  return JSXTagName(JSXMemberExpr{JSXObject(id("a")), id("b")});
}

// Checks that an opening tag's name is walked before its span: "a" and "b" come between 50 and 51.
// After that come the attributes, the type arguments, the children and the closing tag.
Items jsx_element() {
  JSXOpeningElement open;
  open.name = member_tag();
  open.span = sp(51);
  open.attrs.push_back(JSXAttrItem(JSXAttr{sp(52), JSXAttrKey(id("x")),
                                           JSXAttrVal(JSXExprContainer{sp(53), JSXExprBody(ex("y"))})}));
  open.attrs.push_back(JSXAttrItem(SpreadElement{sp(54), ex("z")}));
  // The only part of this tree that skipping types removes: 55 and "T" disappear, and the trace
  // goes from "z" straight to 56.
  open.type_args = targs(types("T"), 55);
  JSXElement el{sp(50), std::move(open), {}, JSXClosingElement{sp(57), member_tag()}};
  el.children.push_back(JSXChild(JSXText{sp(56), SharedText(), SharedText()}));
  Items out;
  out.push_back(expr_item(bx(Box<JSXElement>(std::move(el)))));
  return out;
}

// One child of each of four forms: an expression container, an empty container, a spread child and
// a nested element. Each is announced by its own "jsx_child", and the closing tag's 69 comes after
// all of them.
Items jsx_fragment() {
  JSXFragment frag{sp(60), JSXOpeningFragment{sp(61)}, {}, JSXClosingFragment{sp(69)}};
  frag.children.push_back(JSXChild(JSXExprContainer{sp(62), JSXExprBody(ex("x"))}));
  frag.children.push_back(JSXChild(JSXExprContainer{sp(63), JSXExprBody(JSXEmptyExpr{sp(64)})}));
  frag.children.push_back(JSXChild(JSXSpreadChild{sp(65), ex("s")}));
  JSXOpeningElement open;
  open.name = JSXTagName(id("e"));
  open.span = sp(67);
  open.attrs.push_back(JSXAttrItem(JSXAttr{sp(68), JSXAttrKey(JSXNamespacedName{id("ns"), id("nm")}), std::nullopt}));
  open.self_closing = true;
  // A self-closing element has no closing part, so its name "e" is logged once. As in the row
  // above, the name precedes the opening tag's span, giving 66, "e", 67.
  frag.children.push_back(JSXChild(Box<JSXElement>(JSXElement{sp(66), std::move(open), {}, std::nullopt})));
  Items out;
  out.push_back(expr_item(bx(std::move(frag))));
  return out;
}

// Two expressions need three text pieces around them. The walk doesn't interleave them as the
// source text would: "x" and "y" both come before 71, 72 and 73.
Items template_literal() {
  Tpl t{sp(70), {}, {}};
  t.exprs.push_back(ex("x"));
  t.exprs.push_back(ex("y"));
  for (uint32_t lo : {71u, 72u, 73u}) t.quasis.push_back(TplElement{sp(lo), false, std::nullopt, SharedText()});
  Items out;
  out.push_back(expr_item(bx(std::move(t))));
  return out;
}

// The decorator statement logs "stmt" and nothing more, although 80, 81 and "d" are there to be
// found and its methods are watched. The expression after it shows that the walk continues with
// the next item.
Items decorator_statement() {
  Items out;
  out.push_back(item(Stmt(DecoratorStmt{sp(80), {deco("d", 81)}})));
  out.push_back(expr_item(ex("e")));
  return out;
}

// An if statement standing directly in expression position. The first "stmt" is the enclosing
// expression statement and the second is the branch. No "stmt" comes right before "if_stmt",
// because the expression holds the node without a statement around it.
Items if_expression() {
  Items out;
  out.push_back(expr_item(bx(IfStmt{sp(90), ex("t"), Box<Stmt>(expr_stmt(ex("c"))), std::nullopt})));
  return out;
}

// Compares a call in an optional chain, a member access in an optional chain and a plain call. The
// first logs "opt_call" and not "call_expr", so a visitor overriding only the plain call method
// misses it. The member access has no such split and logs "member_expr".
Items optional_chains() {
  Items out;
  out.push_back(expr_item(bx(OptChainExpr{sp(100), sp(101),
                                          Box<OptChainTarget>(OptCall{sp(102), ex("a"), {}, std::nullopt})})));
  out.push_back(expr_item(bx(OptChainExpr{
      sp(103), sp(104), Box<OptChainTarget>(MemberExpr{sp(105), ex("a"), MemberKey(id("b"))})})));
  out.push_back(expr_item(bx(CallExpr{sp(106), CallTarget(ex("f")), {}, std::nullopt})));
  return out;
}

// Covers imports, exports and an import-equals declaration. The import's source string is walked
// after its specifiers, so 113 follows 111 and 112.
Items module_declarations() {
  Items out;
  ImportDecl imp;
  imp.span = sp(110);
  imp.specifiers.push_back(ImportSpec(ImportDefaultSpecifier{sp(111), id("d")}));
  // The local name comes first in the node and in the walk, giving "b" and then "a", the reverse
  // of how `a as b` is written.
  imp.specifiers.push_back(ImportSpec(ImportNamedSpecifier{sp(112), id("b"), IdentOrStr(id("a")), false}));
  imp.src = Box<Str>(Str{sp(113), zek::Atom("m"), std::nullopt});
  out.push_back(item(ModuleDecl(std::move(imp))));
  NamedExport ex_named;
  ex_named.span = sp(114);
  // An exported name may be a string, which logs "str" and its span 116 where an identifier would
  // log its name.
  ex_named.specifiers.push_back(ExportSpec(ExportNamedSpecifier{
      sp(115), IdentOrStr(id("x")), IdentOrStr(Str{sp(116), zek::Atom("y"), std::nullopt}), false}));
  out.push_back(item(ModuleDecl(std::move(ex_named))));
  TsImportEqualsDecl eq;
  eq.span = sp(117);
  eq.id = id("x");
  // Qualified names nest to the left, so A.B is the left side of C and the walk gives "A", "B",
  // "C". Skipping types drops all three but keeps the declared name "x".
  eq.module_ref = TsModuleReference(TsEntityName(Box<TsQualifiedName>(TsQualifiedName{
      TsEntityName(Box<TsQualifiedName>(TsQualifiedName{TsEntityName(id("A")), id("B")})), id("C")})));
  out.push_back(item(ModuleDecl(Box<TsImportEqualsDecl>(std::move(eq)))));
  // The export's own span, 118, remains when types are skipped, while the interface inside it is
  // not entered: neither "ts_interface_decl" nor 119 appears.
  out.push_back(item(ModuleDecl(ExportDefaultDecl{
      sp(118), DefaultExportDecl(Box<TsInterfaceDecl>(TsInterfaceDecl{.span = sp(119), .id = id("I")}))})));
  out.push_back(item(ModuleDecl(ExportDefaultExpr{sp(120), ex("v")})));
  return out;
}

// Two declarators in one declaration, an array pattern with an initialiser and an object pattern
// without one. The initialiser "init1" is walked after the whole pattern, annotation included.
Items patterns() {
  ArrayPat arr{sp(131), {}, false, ann("AT", 134)};
  arr.elems.push_back(Pat(bind("a")));
  // A hole in the pattern adds nothing to the trace, which goes from "a" on to the rest element's
  // 132.
  arr.elems.push_back(std::nullopt);
  arr.elems.push_back(Pat(RestPat{sp(132), sp(133), Box<Pat>(bind("r")), std::nullopt}));
  ObjectPat obj{sp(140), {}, false, std::nullopt};
  obj.props.push_back(ObjectPatItem(KeyValuePatProp{PropKey(id("k")), Box<Pat>(bind("v"))}));
  obj.props.push_back(ObjectPatItem(AssignPatProp{sp(141), id("w"), ex("d")}));
  // The computed key is walked before the value, and the value's target before its default: 142,
  // "c", 143, "z", "zd".
  obj.props.push_back(ObjectPatItem(KeyValuePatProp{PropKey(ComputedPropName{sp(142), ex("c")}),
                                                    Box<Pat>(AssignPat{sp(143), Box<Pat>(bind("z")), ex("zd"), std::nullopt})}));
  // The annotation sits on the inner binding and not on the rest pattern. Skipping types must
  // remove "RT" there and still reach "r2".
  obj.props.push_back(ObjectPatItem(RestPat{sp(144), sp(145), Box<Pat>(BindingIdent{id("r2"), ann("RT")}), std::nullopt}));
  VarDecl decl{sp(130), VarDeclKind::Let, false, {}};
  decl.decls.push_back(VarDeclarator{SourceSpan(), Pat(std::move(arr)), ex("init1"), false, false});
  decl.decls.push_back(VarDeclarator{SourceSpan(), Pat(std::move(obj)), std::nullopt, false, false});
  Items out;
  out.push_back(decl_item(Decl(Box<VarDecl>(std::move(decl)))));
  return out;
}

// One expression per statement, with spans rising from 150 to 178 so that a gap in the trace
// points at the expression concerned. When a form carries types, skipping them must leave its
// value operands in place.
Items expressions() {
  Items out;
  out.push_back(expr_item(bx(MemberExpr{sp(150), ex("a"), MemberKey(ComputedPropName{sp(151), ex("k")})})));
  out.push_back(expr_item(bx(MemberExpr{sp(152), bx(ThisExpr{sp(153)}), MemberKey(PrivateName{sp(154), id("p")})})));
  // Missing arguments and an empty argument list are different. This one logs no
  // "expr_or_spreads", while the next logs it after "D" even though the list holds nothing.
  out.push_back(expr_item(bx(NewExpr{sp(155), ex("C"), std::nullopt, std::nullopt})));
  out.push_back(expr_item(bx(NewExpr{sp(156), ex("D"), List<ExprOrSpread>{}, std::nullopt})));
  out.push_back(expr_item(bx(CallExpr{sp(157), CallTarget(Super{sp(158)}), {ExprOrSpread{std::nullopt, ex("a")}},
                                      targs(types("CT"))})));
  // Array elements do not go through "expr_or_spreads", unlike call arguments. The hole logs
  // nothing, and the spread's 160 comes before its operand "b".
  ArrayLit arr{sp(159), {}};
  arr.elems.push_back(ExprOrSpread{std::nullopt, ex("a")});
  arr.elems.push_back(std::nullopt);
  arr.elems.push_back(ExprOrSpread{sp(160), ex("b")});
  out.push_back(expr_item(bx(std::move(arr))));
  out.push_back(expr_item(bx(BinExpr{sp(161), BinaryOperator::Add, sp(162), ex("l"), ex("r")})));
  // The body is walked before the type parameters and the return type, as for functions: 163, "x",
  // "y", 164, "AT", 165, "AR".
  ArrowExpr arrow;
  arrow.span = sp(163);
  arrow.params.push_back(bind("x"));
  arrow.body = Box<ArrowBody>(ArrowBody(ex("y")));
  arrow.type_params = Box<TsTypeParamDecl>(TsTypeParamDecl{sp(164), {type_param("AT")}});
  arrow.return_type = ann("AR", 165);
  out.push_back(expr_item(bx(std::move(arrow))));
  out.push_back(expr_item(bx(YieldExpr{sp(166), std::nullopt, false})));
  Tpl quasi{sp(170), {}, {TplElement{sp(171), true, std::nullopt, SharedText()}}};
  // Type arguments stand between the tag and the template: "t", 168, "TT", 170. Without types, "t"
  // is followed directly by 170.
  out.push_back(expr_item(bx(TaggedTpl{sp(167), ex("t"), targs(types("TT"), 168), Box<Tpl>(std::move(quasi))})));
  out.push_back(expr_item(bx(TsAsExpr{sp(172), false, ex("e"), tref("AS", 173)})));
  out.push_back(expr_item(bx(TsInstantiation{sp(174), ex("g"), targs(types("GI"), 175)})));
  out.push_back(expr_item(bx(AssignExpr{sp(176), AssignOperator::Assign, AssignLeft(Box<Pat>(bind("lhs"))), ex("rhs")})));
  out.push_back(expr_item(bx(CondExpr{sp(177), ex("c1"), ex("c2"), ex("c3")})));
  out.push_back(expr_item(bx(SeqExpr{sp(178), {}})));
  return out;
}

// Only the last two statements have numbered spans. The others leave theirs at the default, so
// their order is read from the identifier names alone.
Items statements() {
  Items out;
  // "L" appears twice, once for the label and once for the break that targets it.
  out.push_back(item(Stmt(LabeledStmt{SourceSpan(), id("L"), Box<Stmt>(Stmt(BreakStmt{SourceSpan(), id("L")}))})));
  VarDecl init{SourceSpan(), VarDeclKind::Let, false, {}};
  init.decls.push_back(VarDeclarator{SourceSpan(), bind("i"), ex("z"), false, false});
  // The update "u" is walked before the body "b". That is the order in the source, not the order
  // in which the loop runs.
  out.push_back(item(Stmt(ForStmt{SourceSpan(), ForInit(Box<VarDecl>(std::move(init))), ex("t"), ex("u"),
                                  Box<Stmt>(expr_stmt(ex("b")))})));
  out.push_back(item(Stmt(ForOfStmt{SourceSpan(), false, ForHead(Box<Pat>(bind("x"))), ex("y"), Box<Stmt>(Stmt(block()))})));
  TryStmt t{SourceSpan(), block({expr_stmt(ex("a"))}), CatchClause{SourceSpan(), bind("e"), block({expr_stmt(ex("b2"))})},
            block({expr_stmt(ex("c"))})};
  out.push_back(item(Stmt(Box<TryStmt>(std::move(t)))));
  SwitchStmt sw{SourceSpan(), ex("d"), {}};
  sw.cases.push_back(SwitchCase{SourceSpan(), ex("t1"), {expr_stmt(ex("s1"))}});
  // A default case has no test, so the trace goes from "s1" straight to "s2".
  sw.cases.push_back(SwitchCase{SourceSpan(), std::nullopt, {expr_stmt(ex("s2"))}});
  out.push_back(item(Stmt(std::move(sw))));
  Stmt else_if = IfStmt{SourceSpan(), ex("r"), Box<Stmt>(expr_stmt(ex("s"))), Box<Stmt>(expr_stmt(ex("w")))};
  out.push_back(item(Stmt(IfStmt{SourceSpan(), ex("p"), Box<Stmt>(expr_stmt(ex("q"))), Box<Stmt>(std::move(else_if))})));
  // The test is walked before the body, giving "t2" and then "b3", although a do-while loop writes
  // and runs its body first.
  out.push_back(item(Stmt(DoWhileStmt{SourceSpan(), ex("t2"), Box<Stmt>(expr_stmt(ex("b3")))})));
  out.push_back(item(Stmt(EmptyStmt{sp(190)})));
  out.push_back(item(Stmt(DebuggerStmt{sp(191)})));
  return out;
}

// Members come before the superclass, and the superclass before type parameters, its type
// arguments and the implemented interfaces: "S", "T", "TC", "SA", "I", "U". Skipping types keeps
// "I", which is an expression, and drops its argument "U".
Items class_walk() {
  Class k;
  k.decorators.push_back(deco("dk"));
  ClassProp prop;
  prop.key = PropKey(id("x"));
  prop.value = ex("v");
  prop.type_ann = ann("X");
  prop.decorators.push_back(deco("dx"));
  // The getter and setter hang on the property itself. They are walked after its decorator "dx",
  // and each goes through "class_method" just as an ordinary method does.
  prop.getter = ClassMethod{.key = PropKey(id("g")), .function = fn({}, {expr_stmt(ex("gb"))})};
  prop.setter = ClassMethod{.key = PropKey(id("st")), .function = fn({param("sv")})};
  k.body.push_back(ClassMember(std::move(prop)));
  k.body.push_back(ClassMember(PrivateProp{.key = PrivateName{SourceSpan(), id("p")}, .value = ex("pv")}));
  k.body.push_back(ClassMember(StaticBlock{SourceSpan(), block({expr_stmt(ex("s"))})}));
  k.body.push_back(ClassMember(EmptyStmt{sp(200)}));
  k.body.push_back(ClassMember(ClassMethod{.key = PropKey(id("m")), .function = fn({param("mp")})}));
  // A private method does not log "class_method": "pm" stands in the trace without one in front.
  k.body.push_back(ClassMember(PrivateMethod{.key = PrivateName{SourceSpan(), id("pm")}, .function = fn()}));
  k.body.push_back(ClassMember(AutoAccessor{.key = ClassMemberKey(PropKey(id("aa"))), .value = ex("av")}));
  // A second member list, separate from the body. It logs its own "class_members" and is walked
  // between the body and the superclass.
  k.companion.push_back(ClassMember(ClassProp{.key = PropKey(id("cp"))}));
  k.super_class = ex("S");
  k.type_params = Box<TsTypeParamDecl>(TsTypeParamDecl{SourceSpan(), {type_param("T", tref("TC"))}});
  k.super_type_params = targs(types("SA"));
  k.implements.push_back(TsExprWithTypeArgs{SourceSpan(), ex("I"), targs(types("U"))});
  Items out;
  out.push_back(decl_item(Decl(ClassDecl{id("K"), false, Box<Class>(std::move(k))})));
  // An unnamed class with no members still logs "class_members" twice, for the empty body and the
  // empty companion list, before "E".
  out.push_back(expr_item(bx(ClassExpr{std::nullopt, Box<Class>(Class{.super_class = ex("E")})})));
  return out;
}

Items object_literal() {
  ObjectLit obj{SourceSpan(), {}};
  // Adds the boxing that a property needs to become an item of the literal. Items added this way
  // log "prop", while the spread below is added directly and logs only 211 and "r".
  auto prop = [&](Prop p) { obj.props.push_back(ObjectLitItem(Box<Prop>(std::move(p)))); };
  prop(Prop(id("a")));
  prop(Prop(KeyValueProp{PropKey(id("b")), ex("c")}));
  prop(Prop(KeyValueProp{PropKey(ComputedPropName{SourceSpan(), ex("k")}), ex("v")}));
  // The row doesn't watch "str", so a string key shows up through its span 210 alone.
  prop(Prop(KeyValueProp{PropKey(Str{sp(210), zek::Atom("s"), std::nullopt}), ex("sv")}));
  prop(Prop(GetterProp{SourceSpan(), PropKey(id("g")), ann("G"), block({expr_stmt(ex("gb"))})}));
  prop(Prop(SetterProp{SourceSpan(), PropKey(id("st")), Box<Pat>(bind("p")), block()}));
  prop(Prop(MethodProp{PropKey(id("m")), fn({param("mp")})}));
  obj.props.push_back(ObjectLitItem(SpreadElement{sp(211), ex("r")}));
  prop(Prop(AssignProp{id("w"), ex("d")}));
  // Walks its own key and annotation, then the getter, then the setter. The inner two are held
  // directly and not as properties, so the group logs a single "prop" before "gs", "GS", "gg",
  // "GG", "ss", "sp".
  prop(Prop(GetterAndSetterProp{SourceSpan(), PropKey(id("gs")), ann("GS"),
                                GetterProp{SourceSpan(), PropKey(id("gg")), ann("GG"), std::nullopt},
                                SetterProp{SourceSpan(), PropKey(id("ss")), Box<Pat>(bind("sp")), std::nullopt}}));
  Items out;
  out.push_back(expr_item(bx(std::move(obj))));
  return out;
}

Box<TsType> ty(TsType t) { return Box<TsType>(std::move(t)); }

// Gathers type forms in one alias, an interface and an annotated variable, told apart by unique
// identifier names. Skipping types reduces the whole trace to "vx" and "vi", so a type form that
// is still entered shows up at once.
Items type_walks() {
  TsTypeLit lit{SourceSpan(), {}};
  TsPropertySignature prop;
  prop.key = ex("x");
  // The initialiser is walked between key and annotation, giving "x", "xi", "X".
  prop.init = ex("xi");
  prop.type_ann = ann("X");
  lit.members.push_back(TsInterfaceMember(std::move(prop)));
  TsCallSignatureDecl call;
  call.params.push_back(TsFnTypeParam(BindingIdent{id("a"), ann("P")}));
  call.type_ann = ann("R");
  // The signature's type parameters come last: "a", "P", "R", "CT". The alias and the interface
  // below differ, as theirs follow the name directly.
  call.type_params = Box<TsTypeParamDecl>(TsTypeParamDecl{SourceSpan(), {type_param("CT")}});
  lit.members.push_back(TsInterfaceMember(std::move(call)));
  TsMethodSignature method;
  method.key = ex("m");
  method.type_ann = ann("M");
  lit.members.push_back(TsInterfaceMember(std::move(method)));
  TsSetterSignature setter;
  setter.key = ex("s");
  setter.param = TsFnTypeParam(BindingIdent{id("v"), ann("V")});
  lit.members.push_back(TsInterfaceMember(std::move(setter)));
  TsGetterSignature getter;
  getter.key = ex("gt");
  getter.type_ann = ann("GT");
  lit.members.push_back(TsInterfaceMember(std::move(getter)));

  TsUnionType uni{SourceSpan(), {}};
  uni.types.push_back(ty(TsType(std::move(lit))));
  uni.types.push_back(ty(TsType(TsArrayType{SourceSpan(), tref("F")})));
  TsTupleType tuple{SourceSpan(), {}};
  tuple.elem_types.push_back(TsTupleElement{SourceSpan(), bind("l"), tref("L1")});
  // A tuple element without a label goes straight to its type, so "L2" has no name in front,
  // unlike "l", "L1".
  tuple.elem_types.push_back(TsTupleElement{SourceSpan(), std::nullopt, tref("L2")});
  uni.types.push_back(ty(TsType(std::move(tuple))));
  TsFnType fn_type{SourceSpan(), {}, std::nullopt, ann("RR")};
  // A pattern inside a function type brings an ordinary expression, the default "df", into a type.
  // It is visited in the full walk and is lost with the type when types are skipped.
  ObjectPat param_pat{SourceSpan(), {}, false, ann("OP")};
  param_pat.props.push_back(ObjectPatItem(AssignPatProp{SourceSpan(), id("w"), ex("df")}));
  fn_type.params.push_back(TsFnTypeParam(std::move(param_pat)));
  uni.types.push_back(ty(TsType(TsFnOrConstructorType(std::move(fn_type)))));
  uni.types.push_back(ty(TsType(TsTypeQuery{
      SourceSpan(), TsQueryTarget(TsEntityName(Box<TsQualifiedName>(TsQualifiedName{TsEntityName(id("q")), id("r")}))),
      std::nullopt})));
  uni.types.push_back(ty(TsType(TsConditionalType{SourceSpan(), tref("K"),
                                                  ty(TsType(TsInferType{SourceSpan(), type_param("IN")})), tref("Y"),
                                                  tref("Z")})));
  // The order is parameter, constraint, name type, value type: "mk", "KK", "NN", "VV".
  uni.types.push_back(ty(TsType(TsMappedType{SourceSpan(), std::nullopt, type_param("mk", tref("KK")), tref("NN"),
                                             std::nullopt, tref("VV")})));
  uni.types.push_back(ty(TsType(TsLitType{SourceSpan(), TsLitKind(TsTplLitType{SourceSpan(), types("TT"), {}})})));
  uni.types.push_back(ty(TsType(TsTypePredicate{SourceSpan(), false, TsPredicateSubject(id("pr")), ann("PT")})));

  TsTypeAliasDecl alias;
  alias.id = id("A");
  alias.type_params = Box<TsTypeParamDecl>(TsTypeParamDecl{SourceSpan(), {type_param("T", tref("B"), tref("C"))}});
  alias.type_ann = ty(TsType(TsUnionOrIntersectionType(std::move(uni))));
  TsInterfaceDecl iface;
  iface.id = id("J");
  iface.type_params = Box<TsTypeParamDecl>(TsTypeParamDecl{SourceSpan(), {type_param("T2")}});
  iface.extends.push_back(TsExprWithTypeArgs{SourceSpan(), ex("E1"), targs(types("EA"))});
  iface.extends.push_back(TsExprWithTypeArgs{SourceSpan(), ex("E2"), std::nullopt});
  Items out;
  out.push_back(decl_item(Decl(Box<TsTypeAliasDecl>(std::move(alias)))));
  out.push_back(decl_item(Decl(Box<TsInterfaceDecl>(std::move(iface)))));
  // A variable annotated with a type: the name, the annotation, then the initialiser.
  VarDecl var{SourceSpan(), VarDeclKind::Let, false, {}};
  var.decls.push_back(VarDeclarator{SourceSpan(), Pat(BindingIdent{id("vx"), ann("VT")}), ex("vi"), false, false});
  out.push_back(decl_item(Decl(Box<VarDecl>(std::move(var)))));
  return out;
}

// Enums and namespaces are kept when types are skipped, so this row expects the same trace both
// ways.
Items enums_and_namespaces() {
  TsEnumDecl en;
  en.id = id("En");
  en.members.push_back(TsEnumMember{SourceSpan(), IdentOrStr(id("a")), ex("x")});
  // A string member name logs "str" and 220. With no initialiser, the next entry is the outer
  // namespace's 221.
  en.members.push_back(TsEnumMember{SourceSpan(), IdentOrStr(Str{sp(220), zek::Atom("b"), std::nullopt}), std::nullopt});
  VarDecl inner{SourceSpan(), VarDeclKind::Const, false, {}};
  inner.decls.push_back(VarDeclarator{SourceSpan(), bind("y"), ex("z"), false, false});
  // The nesting is built from the inside out, but the numbers follow the walk from the outside in:
  // 221 with "N", 222 with "M", 223 for the block, then the exported variable.
  TsModuleBlock blk{sp(223), {}};
  blk.body.push_back(item(ModuleDecl(ExportDecl{SourceSpan(), Decl(Box<VarDecl>(std::move(inner)))})));
  TsNamespaceDecl m{sp(222), false, false, id("M"), Box<TsNamespaceContent>(TsNamespaceContent(std::move(blk)))};
  TsModuleDecl n{sp(221), false, false, IdentOrStr(id("N")), TsNamespaceContent(std::move(m))};
  // An ambient module with a string name and no content ends the trace at the name's own span,
  // 225.
  TsModuleDecl ambient{sp(224), true, false, IdentOrStr(Str{sp(225), zek::Atom("q"), std::nullopt}), std::nullopt};
  Items out;
  out.push_back(decl_item(Decl(Box<TsEnumDecl>(std::move(en)))));
  out.push_back(decl_item(Decl(Box<TsModuleDecl>(std::move(n)))));
  out.push_back(decl_item(Decl(Box<TsModuleDecl>(std::move(ambient)))));
  return out;
}

// ------------------------------------------------------------------ the table

const std::vector<Row>& rows() {
  // Built once, on the first call, so the references handed out stay valid for the whole run. The
  // two traces of a row differ only by what lies inside types: in the first one, "QA" and "SA" are
  // gone and the remaining calls keep their order. A change to a tree above must be matched in
  // both.
  static const std::vector<Row> table = {
      {"ConstructorWalksBodyBeforeSuperCall", constructor_order, {"span", "ident", "call_expr"},
       {"ident:C", "span@10", "ident:constructor", "ident:dp", "ident:q", "ident:qd", "ident:QA", "ident:p", "ident:s",
        "call_expr", "span@11", "span@12", "ident:a", "ident:SA", "ident:d"},
       {"ident:C", "span@10", "ident:constructor", "ident:dp", "ident:q", "ident:qd", "ident:p", "ident:s", "call_expr",
        "span@11", "span@12", "ident:a", "ident:d"}},
      {"FunctionWalksParamsDecoratorsSpanBodyTypes", function_order, {"span", "ident"},
       {"ident:f", "span@20", "span@21", "ident:pd", "ident:x", "span@22", "ident:dec", "span@23", "span@24", "ident:s",
        "span@25", "ident:T", "ident:A", "ident:B", "span@26", "ident:R", "ident:g", "span@27", "span@28"},
       {"ident:f", "span@20", "span@21", "ident:pd", "ident:x", "span@22", "ident:dec", "span@23", "span@24", "ident:s",
        "ident:g", "span@27"}},
      {"IndexSignatureSpanLast", index_signature_span_last, {"span", "ident", "ts_index_signature"},
       {"ident:I", "ts_index_signature", "ident:k", "span@31", "ident:K", "span@32", "ident:V", "span@30", "ident:C",
        "ts_index_signature", "ident:k", "span@41", "ident:K", "span@42", "ident:V", "span@40", "ident:after"},
       {"ident:C", "ident:after"}},
      {"JsxOpeningElementNameBeforeSpan", jsx_element, {"span", "ident", "jsx_object"},
       {"span@50", "jsx_object", "ident:a", "ident:b", "span@51", "span@52", "ident:x", "span@53", "ident:y", "span@54",
        "ident:z", "span@55", "ident:T", "span@56", "span@57", "jsx_object", "ident:a", "ident:b"},
       {"span@50", "jsx_object", "ident:a", "ident:b", "span@51", "span@52", "ident:x", "span@53", "ident:y", "span@54",
        "ident:z", "span@56", "span@57", "jsx_object", "ident:a", "ident:b"}},
      {"JsxFragmentAndChildren", jsx_fragment, {"span", "ident", "jsx_child"},
       {"span@60", "span@61", "jsx_child", "span@62", "ident:x", "jsx_child", "span@63", "span@64", "jsx_child",
        "span@65", "ident:s", "jsx_child", "span@66", "ident:e", "span@67", "span@68", "ident:ns", "ident:nm", "span@69"},
       {}, true},
      {"TemplateExpressionsBeforeQuasis", template_literal, {"span", "ident", "tpl_element"},
       {"span@70", "ident:x", "ident:y", "tpl_element", "span@71", "tpl_element", "span@72", "tpl_element", "span@73"},
       {}, true},
      {"DecoratorStatementVisitsNothing", decorator_statement, {"span", "ident", "stmt", "decorator_stmt", "decorator"},
       {"stmt", "stmt", "ident:e"}, {}, true},
      {"IfExpressionGoesToIfStatement", if_expression, {"span", "ident", "stmt", "if_stmt"},
       {"stmt", "if_stmt", "span@90", "ident:t", "stmt", "ident:c"}, {}, true},
      {"OptionalCallHasItsOwnMethod", optional_chains, {"span", "ident", "call_expr", "opt_call", "member_expr"},
       {"span@100", "span@101", "opt_call", "span@102", "ident:a", "span@103", "span@104", "member_expr", "span@105",
        "ident:a", "ident:b", "call_expr", "span@106", "ident:f"},
       {}, true},
      {"ModuleDeclarations", module_declarations, {"span", "ident", "str", "ts_interface_decl"},
       {"span@110", "span@111", "ident:d", "span@112", "ident:b", "ident:a", "str", "span@113", "span@114", "span@115",
        "ident:x", "str", "span@116", "span@117", "ident:x", "ident:A", "ident:B", "ident:C", "span@118",
        "ts_interface_decl", "span@119", "ident:I", "span@120", "ident:v"},
       {"span@110", "span@111", "ident:d", "span@112", "ident:b", "ident:a", "str", "span@113", "span@114", "span@115",
        "ident:x", "str", "span@116", "span@117", "ident:x", "span@118", "span@120", "ident:v"}},
      {"Patterns", patterns, {"span", "ident"},
       {"span@130", "span@131", "ident:a", "span@132", "span@133", "ident:r", "span@134", "ident:AT", "ident:init1",
        "span@140", "ident:k", "ident:v", "span@141", "ident:w", "ident:d", "span@142", "ident:c", "span@143", "ident:z",
        "ident:zd", "span@144", "span@145", "ident:r2", "ident:RT"},
       {"span@130", "span@131", "ident:a", "span@132", "span@133", "ident:r", "ident:init1", "span@140", "ident:k",
        "ident:v", "span@141", "ident:w", "ident:d", "span@142", "ident:c", "span@143", "ident:z", "ident:zd",
        "span@144", "span@145", "ident:r2"}},
      {"Expressions", expressions, {"span", "ident", "expr_or_spreads"},
       {"span@150", "ident:a", "span@151", "ident:k", "span@152", "span@153", "span@154", "ident:p", "span@155",
        "ident:C", "span@156", "ident:D", "expr_or_spreads", "span@157", "span@158", "expr_or_spreads", "ident:a",
        "ident:CT", "span@159", "ident:a", "span@160", "ident:b", "span@161", "span@162", "ident:l", "ident:r",
        "span@163", "ident:x", "ident:y", "span@164", "ident:AT", "span@165", "ident:AR", "span@166", "span@167",
        "ident:t", "span@168", "ident:TT", "span@170", "span@171", "span@172", "ident:e", "span@173", "ident:AS",
        "span@174", "ident:g", "span@175", "ident:GI", "span@176", "ident:lhs", "ident:rhs", "span@177", "ident:c1",
        "ident:c2", "ident:c3", "span@178"},
       {"span@150", "ident:a", "span@151", "ident:k", "span@152", "span@153", "span@154", "ident:p", "span@155",
        "ident:C", "span@156", "ident:D", "expr_or_spreads", "span@157", "span@158", "expr_or_spreads", "ident:a",
        "span@159", "ident:a", "span@160", "ident:b", "span@161", "span@162", "ident:l", "ident:r", "span@163",
        "ident:x", "ident:y", "span@166", "span@167", "ident:t", "span@170", "span@171", "span@172", "ident:e",
        "span@174", "ident:g", "span@176", "ident:lhs", "ident:rhs", "span@177", "ident:c1", "ident:c2", "ident:c3",
        "span@178"}},
      {"Statements", statements, {"span", "ident"},
       {"ident:L", "ident:L", "ident:i", "ident:z", "ident:t", "ident:u", "ident:b", "ident:x", "ident:y", "ident:a",
        "ident:e", "ident:b2", "ident:c", "ident:d", "ident:t1", "ident:s1", "ident:s2", "ident:p", "ident:q", "ident:r",
        "ident:s", "ident:w", "ident:t2", "ident:b3", "span@190", "span@191"},
       {}, true},
      {"ClassesAndMembers", class_walk, {"ident", "class_method", "class_members", "span"},
       {"ident:K", "ident:dk", "class_members", "ident:x", "ident:v", "ident:X", "ident:dx", "class_method", "ident:g",
        "ident:gb", "class_method", "ident:st", "ident:sv", "ident:p", "ident:pv", "ident:s", "span@200", "class_method",
        "ident:m", "ident:mp", "ident:pm", "ident:aa", "ident:av", "class_members", "ident:cp", "ident:S", "ident:T",
        "ident:TC", "ident:SA", "ident:I", "ident:U", "class_members", "class_members", "ident:E"},
       {"ident:K", "ident:dk", "class_members", "ident:x", "ident:v", "ident:dx", "class_method", "ident:g", "ident:gb",
        "class_method", "ident:st", "ident:sv", "ident:p", "ident:pv", "ident:s", "span@200", "class_method", "ident:m",
        "ident:mp", "ident:pm", "ident:aa", "ident:av", "class_members", "ident:cp", "ident:S", "ident:I",
        "class_members", "class_members", "ident:E"}},
      {"ObjectLiteralProperties", object_literal, {"ident", "span", "prop"},
       {"prop", "ident:a", "prop", "ident:b", "ident:c", "prop", "ident:k", "ident:v", "prop", "span@210", "ident:sv",
        "prop", "ident:g", "ident:G", "ident:gb", "prop", "ident:st", "ident:p", "prop", "ident:m", "ident:mp",
        "span@211", "ident:r", "prop", "ident:w", "ident:d", "prop", "ident:gs", "ident:GS", "ident:gg", "ident:GG",
        "ident:ss", "ident:sp"},
       {"prop", "ident:a", "prop", "ident:b", "ident:c", "prop", "ident:k", "ident:v", "prop", "span@210", "ident:sv",
        "prop", "ident:g", "ident:gb", "prop", "ident:st", "ident:p", "prop", "ident:m", "ident:mp", "span@211",
        "ident:r", "prop", "ident:w", "ident:d", "prop", "ident:gs", "ident:gg", "ident:ss", "ident:sp"}},
      {"TypesInterfaceMembersAndAnnotations", type_walks, {"ident"},
       {"ident:A", "ident:T", "ident:B", "ident:C", "ident:x", "ident:xi", "ident:X", "ident:a", "ident:P", "ident:R",
        "ident:CT", "ident:m", "ident:M", "ident:s", "ident:v", "ident:V", "ident:gt", "ident:GT", "ident:F", "ident:l",
        "ident:L1", "ident:L2", "ident:w", "ident:df", "ident:OP", "ident:RR", "ident:q", "ident:r", "ident:K",
        "ident:IN", "ident:Y", "ident:Z", "ident:mk", "ident:KK", "ident:NN", "ident:VV", "ident:TT", "ident:pr",
        "ident:PT", "ident:J", "ident:T2", "ident:E1", "ident:EA", "ident:E2", "ident:vx", "ident:VT", "ident:vi"},
       {"ident:vx", "ident:vi"}},
      {"EnumsAndNamespaces", enums_and_namespaces, {"ident", "str", "span"},
       {"ident:En", "ident:a", "ident:x", "str", "span@220", "span@221", "ident:N", "span@222", "ident:M", "span@223",
        "ident:y", "ident:z", "span@224", "str", "span@225"},
       {}, true},
  };
  return table;
}

// The parameter is an index into `rows()`, so a row added to the table is run by both tests
// without further registration.
class WalkOrderTest : public ::testing::TestWithParam<size_t> {};

TEST_P(WalkOrderTest, AllInterfacesAgree) {
  const Row& row = rows()[GetParam()];
  check<MutRecorder, ReadRecorder, FoldRecorder>(row, row.want);
}

TEST_P(WalkOrderTest, AllInterfacesAgreeSkippingTypes) {
  const Row& row = rows()[GetParam()];
  // The same recorders run beneath SkipTypes, which must still let them be constructed from a log.
  // The choice of trace rests on the row's flag and not on whether the second trace is empty.
  check<SkipTypes<MutRecorder>, SkipTypes<ReadRecorder>, SkipTypes<FoldRecorder>>(
      row, row.skipping_same ? row.want : row.want_skipping);
}

// The range excludes its upper end, so the indices run from 0 to the last row. The generator names
// each test after its row, so a failure shows the construct and not just a number.
INSTANTIATE_TEST_SUITE_P(Rows, WalkOrderTest, ::testing::Range<size_t>(0, rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(rows()[info.param].name); });

}  // namespace
