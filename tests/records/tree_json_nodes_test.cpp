// Golden JSON of expressions, literals, object properties, patterns, JSX and statements.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tree_json_support.h"
#include "tree_json_support_goldens.h"

namespace zek::tree_json_test {
namespace records_tree_json_nodes_test {

struct Golden {
  const char* name;
  std::string actual;
  std::string expected;  // with shorthands
};

void check(const std::vector<Golden>& table) {
  for (const Golden& g : table) {
    SCOPED_TRACE(g.name);
    EXPECT_EQ(g.actual, golden(g.expected));
    EXPECT_TRUE(nlohmann::json::accept(g.actual));
  }
}

ObjectLitItem P(Prop p) { return ObjectLitItem(Box<Prop>(std::move(p))); }
Box<Expr> Lit1() { return Box<Expr>(Expr(Lit(Num(1)))); }
ExprOrSpread Arg(const char* name) { return ExprOrSpread{std::nullopt, E(name)}; }

TEST(TreeJsonExpressions, Goldens) {
  std::vector<Golden> t;
  t.push_back({"this", json(Expr(ThisExpr{S})), R"({"type":"ThisExpression","span":$S})"});
  t.push_back({"identifier with the optional mark", json(Expr(I("x", true))),
               R"({"type":"Identifier","span":$S,"value":"x","optional":true})"});
  t.push_back({"array with a hole and a spread",
               json(Expr(ArrayLit{S, {Arg("a"), std::nullopt, ExprOrSpread{SourceSpan::from(3, 6), E("b")}}})),
               R"({"type":"ArrayExpression","span":$S,"elements":[{"spread":null,"expression":@a},null,)"
               R"({"spread":{"start":3,"end":6,"ctxt":0},"expression":@b}]})"});
  t.push_back({"function expression", json(Expr(FnExpr{I("f"), Fn()})),
               R"({"type":"FunctionExpression","identifier":@f,)" + kFnFields + "}"});
  t.push_back({"anonymous function expression", json(Expr(FnExpr{std::nullopt, Fn()})),
               R"({"type":"FunctionExpression","identifier":null,)" + kFnFields + "}"});
  t.push_back({"update", json(Expr(UpdateExpr{S, UpdateOperator::PlusPlus, false, E("i")})),
               R"({"type":"UpdateExpression","span":$S,"operator":"++","prefix":false,"argument":@i})"});
  t.push_back({"unary", json(Expr(UnaryExpr{S, UnaryOperator::TypeOf, E("x")})),
               R"({"type":"UnaryExpression","span":$S,"operator":"typeof","argument":@x})"});
  t.push_back({"binary with its operator span",
               json(Expr(BinExpr{S, BinaryOperator::Add, SourceSpan::from(5, 6, 3), E("a"), E("b")})),
               R"({"type":"BinaryExpression","span":$S,"operator":"+","opSpan":{"start":5,"end":6,"ctxt":3},)"
               R"("left":@a,"right":@b})"});
  t.push_back({"assignment to a pattern",
               json(Expr(AssignExpr{S, AssignOperator::Assign,
                                    AssignLeft(Box<Pat>(Pat(ArrayPat{S, {Pat(B("a"))}, false, std::nullopt}))),
                                    E("x")})),
               R"({"type":"AssignmentExpression","span":$S,"operator":"=","left":{"type":"ArrayPattern","span":$S,)"
               R"("elements":[)" + bident("a") + R"(],"optional":false,"typeAnnotation":null},"right":@x})"});
  t.push_back({"assignment to a member",
               json(Expr(AssignExpr{S, AssignOperator::NullishAssign,
                                    AssignLeft(Box<Expr>(Expr(MemberExpr{S, E("o"), MemberKey(I("p"))}))), E("x")})),
               R"({"type":"AssignmentExpression","span":$S,"operator":"??=","left":{"type":"MemberExpression",)"
               R"("span":$S,"object":@o,"property":@p},"right":@x})"});
  t.push_back({"member with a private name",
               json(Expr(MemberExpr{S, E("o"), MemberKey(PrivateName{S, I("p")})})),
               R"({"type":"MemberExpression","span":$S,"object":@o,"property":)" + private_name("p") + "}"});
  t.push_back({"member with a computed key",
               json(Expr(MemberExpr{S, E("o"), MemberKey(ComputedPropName{S, E("k")})})),
               R"({"type":"MemberExpression","span":$S,"object":@o,"property":{"type":"Computed","span":$S,"expression":@k}})"});
  t.push_back({"super property", json(Expr(SuperPropExpr{S, Super{S}, SuperKey(I("m"))})),
               R"({"type":"SuperPropExpression","span":$S,"obj":{"type":"Super","span":$S},"property":@m})"});
  t.push_back({"conditional", json(Expr(CondExpr{S, E("a"), E("b"), E("c")})),
               R"({"type":"ConditionalExpression","span":$S,"test":@a,"consequent":@b,"alternate":@c})"});
  t.push_back({"dynamic import with type arguments",
               json(Expr(CallExpr{S, CallTarget(Import{S}), {Arg("m")},
                                  Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{S, {Kw(TsKeywordKind::TsAnyKeyword)}})})),
               R"({"type":"CallExpression","span":$S,"callee":{"type":"Import","span":$S},)"
               R"("arguments":[{"spread":null,"expression":@m}],"typeArguments":{"type":"TsTypeParameterInstantiation",)"
               R"("span":$S,"params":[)" + kw("any") + "]}}"});
  t.push_back({"super call", json(Expr(CallExpr{S, CallTarget(Super{S}), {}, std::nullopt})),
               R"({"type":"CallExpression","span":$S,"callee":{"type":"Super","span":$S},"arguments":[],"typeArguments":null})"});
  t.push_back({"call", json(Expr(CallExpr{S, CallTarget(Box<Expr>(E("f"))), {Arg("x")}, std::nullopt})),
               R"({"type":"CallExpression","span":$S,"callee":@f,"arguments":[{"spread":null,"expression":@x}],"typeArguments":null})"});
  t.push_back({"new without an argument list", json(Expr(NewExpr{S, E("C"), std::nullopt, std::nullopt})),
               R"({"type":"NewExpression","span":$S,"callee":@C,"arguments":null,"typeArguments":null})"});
  t.push_back({"new with an empty argument list", json(Expr(NewExpr{S, E("C"), List<ExprOrSpread>{}, std::nullopt})),
               R"({"type":"NewExpression","span":$S,"callee":@C,"arguments":[],"typeArguments":null})"});
  t.push_back({"sequence", json(Expr(SeqExpr{S, {E("a"), E("b")}})),
               R"({"type":"SequenceExpression","span":$S,"expressions":[@a,@b]})"});
  t.push_back({"template",
               json(Expr(Tpl{S, {E("x")},
                             {TplElement{S, false, SharedText("a"), SharedText("a")},
                              TplElement{S, true, std::nullopt, SharedText("\\u")}}})),
               R"({"type":"TemplateLiteral","span":$S,"expressions":[@x],"quasis":[{"type":"TemplateElement","span":$S,)"
               R"("tail":false,"cooked":"a","raw":"a"},{"type":"TemplateElement","span":$S,"tail":true,"cooked":null,"raw":"\\u"}]})"});
  t.push_back({"tagged template", json(Expr(TaggedTpl{S, E("t"), std::nullopt, Box<Tpl>(Tpl{S})})),
               R"({"type":"TaggedTemplateExpression","span":$S,"tag":@t,"typeParameters":null,)"
               R"("template":{"type":"TemplateLiteral","span":$S,"expressions":[],"quasis":[]}})"});
  t.push_back({"arrow with an expression body",
               json(Expr(ArrowExpr{S, {Pat(B("a"))}, Box<ArrowBody>(ArrowBody(Box<Expr>(E("a")))), true, false, true})),
               R"({"type":"ArrowFunctionExpression","span":$S,"params":[)" + bident("a") +
                   R"(],"body":@a,"async":true,"generator":false,"throws":true,"typeParameters":null,"returnType":null})"});
  t.push_back({"arrow with a block body",
               json(Expr(ArrowExpr{S, {}, Box<ArrowBody>(ArrowBody(Block())), false, true, false, std::nullopt,
                                   Ann(TsKeywordKind::TsVoidKeyword)})),
               R"({"type":"ArrowFunctionExpression","span":$S,"params":[],"body":)" + kBlock +
                   R"(,"async":false,"generator":true,"throws":false,"typeParameters":null,"returnType":)" + ann("void") + "}"});
  t.push_back({"class expression", json(Expr(ClassExpr{std::nullopt, Box<Class>(Class{S})})),
               R"({"type":"ClassExpression","identifier":null,"span":$S,"decorators":[],"body":[],"companion":[],)"
               R"("superClass":null,"isAbstract":false,"typeParams":null,"superTypeParams":null,"implements":[]})"});
  t.push_back({"yield", json(Expr(YieldExpr{S, std::nullopt, true})),
               R"({"type":"YieldExpression","span":$S,"argument":null,"delegate":true})"});
  t.push_back({"meta property", json(Expr(MetaPropExpr{S, MetaPropName::ImportMeta})),
               R"({"type":"MetaProperty","span":$S,"kind":"import.meta"})"});
  t.push_back({"await", json(Expr(AwaitExpr{S, E("p")})), R"({"type":"AwaitExpression","span":$S,"argument":@p})"});
  t.push_back({"parenthesis", json(Expr(ParenExpr{S, E("x")})),
               R"({"type":"ParenthesisExpression","span":$S,"expression":@x})"});
  t.push_back({"type assertion", json(Expr(TsTypeAssertion{S, E("x"), Kw(TsKeywordKind::TsAnyKeyword)})),
               R"({"type":"TsTypeAssertion","span":$S,"expression":@x,"typeAnnotation":)" + kw("any") + "}"});
  t.push_back({"const assertion", json(Expr(TsConstAssertion{S, E("x")})),
               R"({"type":"TsConstAssertion","span":$S,"expression":@x})"});
  t.push_back({"non-null", json(Expr(TsNonNullExpr{S, E("x")})),
               R"({"type":"TsNonNullExpression","span":$S,"expression":@x})"});
  t.push_back({"as", json(Expr(TsAsExpr{S, true, E("x"), Kw(TsKeywordKind::TsAnyKeyword)})),
               R"({"type":"TsAsExpression","span":$S,"optional":true,"expression":@x,"typeAnnotation":)" + kw("any") + "}"});
  t.push_back({"instantiation",
               json(Expr(TsInstantiation{S, E("f"), Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{S})})),
               R"({"type":"TsInstantiation","span":$S,"expression":@f,"typeArguments":{"type":"TsTypeParameterInstantiation","span":$S,"params":[]}})"});
  t.push_back({"satisfies", json(Expr(TsSatisfiesExpr{S, E("x"), Kw(TsKeywordKind::TsObjectKeyword)})),
               R"({"type":"TsSatisfiesExpression","span":$S,"expression":@x,"typeAnnotation":)" + kw("object") + "}"});
  t.push_back({"private name", json(Expr(PrivateName{S, I("p")})), private_name("p")});
  t.push_back({"optional member chain",
               json(Expr(OptChainExpr{S, SourceSpan::from(2, 4),
                                      Box<OptChainTarget>(OptChainTarget(MemberExpr{S, E("a"), MemberKey(I("b"))}))})),
               R"({"type":"OptionalChainingExpression","span":$S,"questionDotToken":{"start":2,"end":4,"ctxt":0},)"
               R"("base":{"type":"MemberExpression","span":$S,"object":@a,"property":@b}})"});
  t.push_back({"optional call chain",
               json(Expr(OptChainExpr{S, S, Box<OptChainTarget>(OptChainTarget(OptCall{S, E("a"), {}, std::nullopt}))})),
               R"({"type":"OptionalChainingExpression","span":$S,"questionDotToken":$S,)"
               R"("base":{"type":"CallExpression","span":$S,"callee":@a,"arguments":[],"typeArguments":null}})"});
  t.push_back({"invalid", json(Expr(Invalid{S})), R"({"type":"Invalid","span":$S})"});
  t.push_back({"the dialect's if-expression",
               json(Expr(IfStmt{S, E("c"), Stmt(ExprStmt{S, E("a")}), Box<Stmt>(Stmt(ExprStmt{S, E("b")}))})),
               R"({"type":"IfStatement","span":$S,"test":@c,"consequent":{"type":"ExpressionStatement","span":$S,)"
               R"("expression":@a},"alternate":{"type":"ExpressionStatement","span":$S,"expression":@b}})"});
  check(t);
}

TEST(TreeJsonLiterals, EveryKind) {
  std::vector<Golden> t;
  t.push_back({"string", json(Expr(Lit(Str{S, Atom("v"), std::nullopt}))),
               R"({"type":"StringLiteral","span":$S,"value":"v","raw":null})"});
  t.push_back({"boolean", json(Expr(Lit(Bool{S, true}))), R"({"type":"BooleanLiteral","span":$S,"value":true})"});
  t.push_back({"null", json(Expr(Lit(Null{S}))), R"({"type":"NullLiteral","span":$S})"});
  t.push_back({"number", json(Expr(Lit(Number{S, 0.5, SharedText(".5")}))),
               R"({"type":"NumericLiteral","span":$S,"value":0.5,"raw":".5"})"});
  t.push_back({"bigint zero", json(Expr(Lit(BigInt{S, Box<BigIntValue>(BigIntValue{}), SharedText("0n")}))),
               R"({"type":"BigIntLiteral","span":$S,"value":[0,[]],"raw":"0n"})"});
  t.push_back({"regular expression", json(Expr(Lit(Regex{S, SharedText("a+/"), SharedText("gi")}))),
               R"({"type":"RegExpLiteral","span":$S,"pattern":"a+/","flags":"gi"})"});
  t.push_back({"JSX text", json(Expr(Lit(JSXText{S, SharedText("a\nb"), SharedText("a\nb")}))),
               R"({"type":"JSXText","span":$S,"value":"a\nb","raw":"a\nb"})"});
  check(t);
}

TEST(TreeJsonObjectLiterals, EveryElementKind) {
  BigInt five{S, Box<BigIntValue>(BigIntValue::from_u64(5)), std::nullopt};
  ObjectLit o{S,
              {ObjectLitItem(SpreadElement{S, E("o")}), P(Prop(I("s"))), P(KeyValueProp{PropKey(St("k")), E("v")}),
               P(AssignProp{I("a"), E("v")}), P(GetterProp{S, PropKey(Num(1)), std::nullopt, Block()}),
               P(SetterProp{S, PropKey(ComputedPropName{S, E("c")}), Box<Pat>(Pat(B("v"))), std::nullopt}),
               P(GetterAndSetterProp{S, PropKey(I("gs")), Ann(TsKeywordKind::TsNumberKeyword),
                                     GetterProp{S, PropKey(I("gs")), std::nullopt, std::nullopt}, std::nullopt}),
               P(MethodProp{PropKey(five), Fn()})}};
  check({{"object literal", json(Expr(std::move(o))),
          R"({"type":"ObjectExpression","span":$S,"properties":[{"type":"SpreadElement","spread":$S,"arguments":@o},)"
          R"(@s,{"type":"KeyValueProperty","key":%k,"value":@v},{"type":"AssignmentProperty","key":@a,"value":@v},)"
          R"({"type":"GetterProperty","span":$S,"key":)" + kNum1 + R"(,"typeAnnotation":null,"body":)" + kBlock + "}," +
              R"({"type":"SetterProperty","span":$S,"key":{"type":"Computed","span":$S,"expression":@c},"param":)" +
              bident("v") + R"(,"body":null},)" +
              R"({"type":"GetterAndSetterProperty","span":$S,"key":@gs,"typeAnnotation":)" + ann("number") +
              R"(,"getter":{"type":"GetterProperty","span":$S,"key":@gs,"typeAnnotation":null,"body":null},"setter":null},)" +
              R"({"type":"MethodProperty","key":{"type":"BigIntLiteral","span":$S,"value":[1,[5]],"raw":null},)" +
              kFnFields + "}]}"}});
}

TEST(TreeJsonPatterns, EveryKind) {
  RestPat rest{S, SourceSpan::from(7, 10), Box<Pat>(Pat(B("r"))), std::nullopt};
  std::string rest_json = R"({"type":"RestElement","span":$S,"rest":{"start":7,"end":10,"ctxt":0},"argument":)" +
                          bident("r") + R"(,"typeAnnotation":null})";
  std::vector<Golden> t;
  t.push_back({"binding identifier with an annotation",
               json(Pat(BindingIdent{I("a"), Ann(TsKeywordKind::TsNumberKeyword)})), bident("a", ann("number"))});
  t.push_back({"array pattern with a hole",
               json(Pat(ArrayPat{S, {Pat(B("a")), std::nullopt, Pat(B("b"))}, true, Ann(TsKeywordKind::TsAnyKeyword)})),
               R"({"type":"ArrayPattern","span":$S,"elements":[)" + bident("a") + ",null," + bident("b") +
                   R"(],"optional":true,"typeAnnotation":)" + ann("any") + "}"});
  t.push_back({"rest", json(Pat(rest)), rest_json});
  t.push_back({"object pattern",
               json(Pat(ObjectPat{S,
                                  {ObjectPatItem(KeyValuePatProp{PropKey(I("k")), Box<Pat>(Pat(B("v")))}),
                                   ObjectPatItem(AssignPatProp{S, I("x"), Lit1()}),
                                   ObjectPatItem(AssignPatProp{S, I("y"), std::nullopt}), ObjectPatItem(rest)},
                                  false, std::nullopt})),
               R"({"type":"ObjectPattern","span":$S,"properties":[{"type":"KeyValuePatternProperty","key":@k,"value":)" +
                   bident("v") + R"(},{"type":"AssignmentPatternProperty","span":$S,"key":@x,"value":)" + kNum1 +
                   R"(},{"type":"AssignmentPatternProperty","span":$S,"key":@y,"value":null},)" + rest_json +
                   R"(],"optional":false,"typeAnnotation":null})"});
  t.push_back({"assignment pattern", json(Pat(AssignPat{S, Box<Pat>(Pat(B("x"))), Lit1(), std::nullopt})),
               R"({"type":"AssignmentPattern","span":$S,"left":)" + bident("x") + R"(,"right":)" + kNum1 +
                   R"(,"typeAnnotation":null})"});
  t.push_back({"invalid", json(Pat(Invalid{S})), R"({"type":"Invalid","span":$S})"});
  t.push_back({"expression", json(Pat(Box<Expr>(Expr(MemberExpr{S, E("o"), MemberKey(I("p"))})))),
               R"({"type":"MemberExpression","span":$S,"object":@o,"property":@p})"});
  check(t);
}

TEST(TreeJsonJsx, ElementsAndFragments) {
  auto name = [] { return JSXTagName(JSXMemberExpr{JSXObject(I("a")), I("b")}); };
  JSXElement el{S,
                JSXOpeningElement{name(), S,
                                  {JSXAttrItem(JSXAttr{S, JSXAttrKey(I("id")), JSXAttrVal(Lit(St("x")))}),
                                   JSXAttrItem(JSXAttr{S, JSXAttrKey(JSXNamespacedName{I("x"), I("y")}), std::nullopt}),
                                   JSXAttrItem(SpreadElement{S, E("p")})},
                                  false, std::nullopt},
                {JSXChild(JSXText{S, SharedText("t"), SharedText("t")}),
                 JSXChild(JSXExprContainer{S, JSXExprBody(JSXEmptyExpr{S})}),
                 JSXChild(JSXExprContainer{S, JSXExprBody(Box<Expr>(E("e")))}), JSXChild(JSXSpreadChild{S, E("c")}),
                 JSXChild(JSXFragment{S, JSXOpeningFragment{S}, {}, JSXClosingFragment{S}})},
                JSXClosingElement{S, name()}};
  std::string name_json = R"({"type":"JSXMemberExpression","object":@a,"property":@b})";
  std::vector<Golden> t;
  t.push_back(
      {"element", json(Expr(Box<JSXElement>(std::move(el)))),
       R"({"type":"JSXElement","span":$S,"opening":{"type":"JSXOpeningElement","name":)" + name_json +
           R"(,"span":$S,"attributes":[{"type":"JSXAttribute","span":$S,"name":@id,"value":%x},)"
           R"({"type":"JSXAttribute","span":$S,"name":{"type":"JSXNamespacedName","namespace":@x,"name":@y},"value":null},)"
           R"({"type":"SpreadElement","spread":$S,"arguments":@p}],"selfClosing":false,"typeArguments":null},)"
           R"("children":[{"type":"JSXText","span":$S,"value":"t","raw":"t"},)"
           R"({"type":"JSXExpressionContainer","span":$S,"expression":{"type":"JSXEmptyExpression","span":$S}},)"
           R"({"type":"JSXExpressionContainer","span":$S,"expression":@e},)"
           R"({"type":"JSXSpreadChild","span":$S,"expression":@c},)"
           R"({"type":"JSXFragment","span":$S,"opening":{"type":"JSXOpeningFragment","span":$S},"children":[],)"
           R"("closing":{"type":"JSXClosingFragment","span":$S}}],)"
           R"("closing":{"type":"JSXClosingElement","span":$S,"name":)" + name_json + "}}"});
  t.push_back({"self-closing element",
               json(JSXElement{S, JSXOpeningElement{JSXTagName(I("br")), S, {}, true, std::nullopt}, {}, std::nullopt}),
               R"({"type":"JSXElement","span":$S,"opening":{"type":"JSXOpeningElement","name":@br,"span":$S,)"
               R"("attributes":[],"selfClosing":true,"typeArguments":null},"children":[],"closing":null})"});
  t.push_back({"attribute holding an element",
               json(JSXAttr{S, JSXAttrKey(I("a")),
                            JSXAttrVal(Box<JSXElement>(JSXElement{
                                S, JSXOpeningElement{JSXTagName(I("i")), S, {}, true, std::nullopt}, {}, std::nullopt}))}),
               R"({"type":"JSXAttribute","span":$S,"name":@a,"value":{"type":"JSXElement","span":$S,"opening":)"
               R"({"type":"JSXOpeningElement","name":@i,"span":$S,"attributes":[],"selfClosing":true,"typeArguments":null},)"
               R"("children":[],"closing":null}})"});
  t.push_back({"namespaced name as an expression", json(Expr(JSXNamespacedName{I("n"), I("m")})),
               R"({"type":"JSXNamespacedName","namespace":@n,"name":@m})"});
  check(t);
}

TEST(TreeJsonStatements, EveryKind) {
  Stmt empty = EmptyStmt{S};
  auto var = [](VarDeclKind kind, List<VarDeclarator> decls) {
    return Box<VarDecl>(VarDecl{S, kind, false, std::move(decls)});
  };
  std::vector<Golden> t;
  t.push_back({"block", json(Stmt(BlockStmt{S, {empty, Stmt(DebuggerStmt{S})}})),
               R"({"type":"BlockStatement","span":$S,"stmts":[)" + kEmpty + R"(,{"type":"DebuggerStatement","span":$S}]})"});
  t.push_back({"with", json(Stmt(WithStmt{S, E("o"), empty})),
               R"({"type":"WithStatement","span":$S,"object":@o,"body":)" + kEmpty + "}"});
  t.push_back({"return without argument", json(Stmt(ReturnStmt{S})),
               R"({"type":"ReturnStatement","span":$S,"argument":null})"});
  t.push_back({"labeled continue", json(Stmt(LabeledStmt{S, I("l"), Stmt(ContinueStmt{S, I("l")})})),
               R"({"type":"LabeledStatement","span":$S,"label":@l,"body":{"type":"ContinueStatement","span":$S,"label":@l}})"});
  t.push_back({"break without label", json(Stmt(BreakStmt{S})), R"({"type":"BreakStatement","span":$S,"label":null})"});
  t.push_back({"if without else", json(Stmt(IfStmt{S, E("a"), Stmt(Block())})),
               R"({"type":"IfStatement","span":$S,"test":@a,"consequent":)" + kBlock + R"(,"alternate":null})"});
  t.push_back({"switch with a default case",
               json(Stmt(SwitchStmt{S, E("d"), {SwitchCase{S, E("a"), {Stmt(BreakStmt{S})}}, SwitchCase{S}}})),
               R"({"type":"SwitchStatement","span":$S,"discriminant":@d,"cases":[{"type":"SwitchCase","span":$S,"test":@a,)"
               R"("consequent":[{"type":"BreakStatement","span":$S,"label":null}]},{"type":"SwitchCase","span":$S,"test":null,"consequent":[]}]})"});
  t.push_back({"throw", json(Stmt(ThrowStmt{S, E("e")})), R"({"type":"ThrowStatement","span":$S,"argument":@e})"});
  t.push_back({"try with a bare catch and a finalizer",
               json(Stmt(Box<TryStmt>(TryStmt{S, Block(), CatchClause{S, std::nullopt, Block()}, Block()}))),
               R"({"type":"TryStatement","span":$S,"block":)" + kBlock +
                   R"(,"handler":{"type":"CatchClause","span":$S,"param":null,"body":)" + kBlock + R"(},"finalizer":)" +
                   kBlock + "}"});
  t.push_back({"try with a catch binding",
               json(Stmt(Box<TryStmt>(TryStmt{S, Block(), CatchClause{S, Pat(B("e")), Block()}, std::nullopt}))),
               R"({"type":"TryStatement","span":$S,"block":)" + kBlock +
                   R"(,"handler":{"type":"CatchClause","span":$S,"param":)" + bident("e") + R"(,"body":)" + kBlock +
                   R"(},"finalizer":null})"});
  t.push_back({"while", json(Stmt(WhileStmt{S, E("a"), empty})),
               R"({"type":"WhileStatement","span":$S,"test":@a,"body":)" + kEmpty + "}"});
  t.push_back({"do-while", json(Stmt(DoWhileStmt{S, E("a"), empty})),
               R"({"type":"DoWhileStatement","span":$S,"test":@a,"body":)" + kEmpty + "}"});
  t.push_back({"for without head parts", json(Stmt(ForStmt{S, std::nullopt, std::nullopt, std::nullopt, Stmt(Block())})),
               R"({"type":"ForStatement","span":$S,"init":null,"test":null,"update":null,"body":)" + kBlock + "}"});
  t.push_back({"for with a declaration",
               json(Stmt(ForStmt{S, ForInit(var(VarDeclKind::Let, {VarDeclarator{S, Pat(B("i")), E("z")}})), E("c"),
                                 E("u"), empty})),
               R"({"type":"ForStatement","span":$S,"init":{"type":"VariableDeclaration","span":$S,"kind":"let",)"
               R"("declare":false,"declarations":[{"type":"VariableDeclarator","span":$S,"id":)" + bident("i") +
                   R"(,"init":@z,"definite":false,"isLazy":false}]},"test":@c,"update":@u,"body":)" + kEmpty + "}"});
  t.push_back({"for with an expression head",
               json(Stmt(ForStmt{S, ForInit(Box<Expr>(E("i"))), std::nullopt, std::nullopt, empty})),
               R"({"type":"ForStatement","span":$S,"init":@i,"test":null,"update":null,"body":)" + kEmpty + "}"});
  t.push_back({"for-in over a pattern", json(Stmt(ForInStmt{S, ForHead(Box<Pat>(Pat(B("x")))), E("o"), empty})),
               R"({"type":"ForInStatement","span":$S,"left":)" + bident("x") + R"(,"right":@o,"body":)" + kEmpty + "}"});
  t.push_back({"for-await-of over a declaration",
               json(Stmt(ForOfStmt{S, true, ForHead(var(VarDeclKind::Const, {})), E("xs"), empty})),
               R"({"type":"ForOfStatement","span":$S,"await":true,"left":{"type":"VariableDeclaration","span":$S,)"
               R"("kind":"const","declare":false,"declarations":[]},"right":@xs,"body":)" + kEmpty + "}"});
  t.push_back({"expression", json(Stmt(ExprStmt{S, E("x")})),
               R"({"type":"ExpressionStatement","span":$S,"expression":@x})"});
  t.push_back({"the dialect's decorator statement", json(Stmt(DecoratorStmt{S, {Decorator{S, E("d")}}})),
               R"({"type":"DecoratorStatement","span":$S,"decorators":[{"type":"Decorator","span":$S,"expression":@d}]})"});
  t.push_back({"declaration without a wrapper",
               json(Stmt(Decl(var(VarDeclKind::Var, {VarDeclarator{S, Pat(BindingIdent{I("a"), Ann(TsKeywordKind::TsNumberKeyword)}),
                                                                  std::nullopt, true, true}})))),
               R"({"type":"VariableDeclaration","span":$S,"kind":"var","declare":false,"declarations":[)"
               R"({"type":"VariableDeclarator","span":$S,"id":)" + bident("a", ann("number")) +
                   R"(,"init":null,"definite":true,"isLazy":true}]})"});
  check(t);
}

}  // namespace records_tree_json_nodes_test
}  // namespace zek::tree_json_test
