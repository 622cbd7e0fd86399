// Golden JSON of the module level, declarations, functions, classes and TypeScript nodes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tree_json_support.h"
#include "tree_json_support_goldens.h"

namespace zek::tree_json_test {
namespace {

// One row of a table: a serialized node and the golden it has to equal. actual is already a
// finished string when the row is built, so one table can mix node types that share nothing but
// their JSON.
struct Golden {
  const char* name;
  std::string actual;
  // The tables write @x where the tree has I("x"), %m where it has St("m"), and $S for a span.
  // golden has to expand these before the comparison, since actual is compared as the serializer
  // wrote it.
  std::string expected;  // with shorthands
};

// Rows are independent: a mismatch is reported under the row's name and the loop goes on to the
// next one, since the EXPECT macros do not return.
void check(const std::vector<Golden>& table) {
  for (const Golden& g : table) {
    SCOPED_TRACE(g.name);
    EXPECT_EQ(g.actual, golden(g.expected));
    // Catches a golden that is malformed in the same way as the output, say with a missing brace,
    // which the comparison alone would let through. accept returns false on bad input and does not
    // throw.
    EXPECT_TRUE(nlohmann::json::accept(g.actual));
  }
}

// serialize_module fills a string passed in by the caller, so this wraps it to return one, as json
// does for the other nodes.
std::string module_json(Module m) {
  std::string out;
  records::serialize_module(m, out);
  return out;
}
ModuleItem Item(ModuleDecl d) { return ModuleItem(std::move(d)); }
// Used for the source of ImportDecl and ExportAll, which is boxed. The box leaves no trace in the
// JSON: Src("m") and the unboxed St("m") in TsExternalModuleRef both come out as %m.
Box<Str> Src(const char* s) { return Box<Str>(St(s)); }
// These keywords go into the trees through Kw and Ann. The goldens name the same types with the
// plain word, so a tree with kNumber needs "number" in its golden.
const TsKeywordKind kAny = TsKeywordKind::TsAnyKeyword;
const TsKeywordKind kNumber = TsKeywordKind::TsNumberKeyword;
const TsKeywordKind kString = TsKeywordKind::TsStringKeyword;
const TsKeywordKind kVoid = TsKeywordKind::TsVoidKeyword;
// A list with one parameter that leaves everything after its name at the defaults. type_param
// spells out those defaults, so the two have to be changed together.
Box<TsTypeParamDecl> Params(const char* name) {
  return Box<TsTypeParamDecl>(TsTypeParamDecl{S, {TsTypeParam{S, I(name)}}});
}
// Covers the parameter object only; callers write the enclosing TsTypeParameterDeclaration
// themselves. name is joined to the @ in front of it, so "T" gives "name":@T for golden to expand.
std::string type_param(const std::string& name) {
  return R"({"type":"TsTypeParameter","span":$S,"name":@)" + name +
         R"(,"in":false,"out":false,"const":false,"constraint":null,"default":null})";
}
// An untagged function object of Fn().
const std::string kFnObject = "{" + kFnFields + "}";

// Throughout this table absent optional parts are written as null and empty lists as []; their
// keys are not dropped.
TEST(TreeJsonModule, ModuleLevel) {
  std::vector<Golden> t;
  t.push_back({"empty module", module_json(Module{S}), R"({"type":"Module","span":$S,"body":[],"package":null})"});
  // The wrappers ModuleItem, Stmt and ModuleDecl do not show in the text: body lists the nodes
  // themselves, with a declaration and a statement side by side.
  t.push_back({"items without wrappers",
               module_json(Module{S, {Item(ExportDefaultExpr{S, E("x")}), ModuleItem(Stmt(EmptyStmt{S}))}, SharedText("pkg")}),
               R"({"type":"Module","span":$S,"body":[{"type":"ExportDefaultExpression","span":$S,"expression":@x},)" +
                   kEmpty + R"(],"package":"pkg"})"});
  // For e renamed to l, local is @l and imported is @e. The plain p has no second name, so
  // imported is null and does not repeat p. isTypeOnly belongs to one specifier and is separate
  // from typeOnly on the whole declaration.
  t.push_back({"import with default, renamed and plain bindings",
               json(ModuleDecl(ImportDecl{S,
                                          {ImportSpec(ImportDefaultSpecifier{S, I("d")}),
                                           ImportSpec(ImportNamedSpecifier{S, I("l"), IdentOrStr(I("e")), false}),
                                           ImportSpec(ImportNamedSpecifier{S, I("p"), std::nullopt, true})},
                                          Src("m"), false, std::nullopt})),
               R"({"type":"ImportDeclaration","span":$S,"specifiers":[{"type":"ImportDefaultSpecifier","span":$S,"local":@d},)"
               R"({"type":"ImportSpecifier","span":$S,"local":@l,"imported":@e,"isTypeOnly":false},)"
               R"({"type":"ImportSpecifier","span":$S,"local":@p,"imported":null,"isTypeOnly":true}],)"
               R"("source":%m,"typeOnly":false,"asserts":null})"});
  // Sets typeOnly, which the previous row leaves false. An empty assertion object is still written
  // in full, so it can be told from the null of an import without assertions.
  t.push_back({"type-only namespace import with assertions",
               json(ModuleDecl(ImportDecl{S, {ImportSpec(ImportStarAsSpecifier{S, I("ns")})}, Src("m"), true,
                                          Box<ObjectLit>(ObjectLit{S})})),
               R"({"type":"ImportDeclaration","span":$S,"specifiers":[{"type":"ImportNamespaceSpecifier","span":$S,"local":@ns}],)"
               R"("source":%m,"typeOnly":true,"asserts":{"type":"ObjectExpression","span":$S,"properties":[]}})"});
  // ExportDefaultSpecifier is the only one of the three without a span, in the tree and in the
  // JSON. orig holds a string and exported an identifier, which shows that IdentOrStr writes
  // whichever node it holds. source is null because the names do not come from another module.
  t.push_back({"named export of every specifier kind",
               json(ModuleDecl(NamedExport{S,
                                           {ExportSpec(ExportNamespaceSpecifier{S, IdentOrStr(I("ns"))}),
                                            ExportSpec(ExportDefaultSpecifier{I("d")}),
                                            ExportSpec(ExportNamedSpecifier{S, IdentOrStr(St("o")), IdentOrStr(I("e")), false})},
                                           std::nullopt, false, std::nullopt})),
               R"({"type":"ExportNamedDeclaration","span":$S,"specifiers":[{"type":"ExportNamespaceSpecifier","span":$S,"name":@ns},)"
               R"({"type":"ExportDefaultSpecifier","exported":@d},)"
               R"({"type":"ExportSpecifier","span":$S,"orig":%o,"exported":@e,"isTypeOnly":false}],)"
               R"("source":null,"typeOnly":false,"asserts":null})"});
  t.push_back({"exported declaration",
               json(ModuleDecl(ExportDecl{S, Decl(Box<VarDecl>(VarDecl{S, VarDeclKind::Const}))})),
               R"({"type":"ExportDeclaration","span":$S,"declaration":{"type":"VariableDeclaration","span":$S,"kind":"const",)"
               R"("declare":false,"declarations":[]}})"});
  // The function's fields sit in the same object as identifier and not under a key of their own,
  // which is why kFnFields carries no braces. The two closing braces end the expression and then
  // the export.
  t.push_back({"default export of an anonymous function",
               json(ModuleDecl(ExportDefaultDecl{S, DefaultExportDecl(FnExpr{std::nullopt, Fn()})})),
               R"({"type":"ExportDefaultDeclaration","span":$S,"decl":{"type":"FunctionExpression","identifier":null,)" +
                   kFnFields + "}}"});
  // The key is decl here, whereas ExportDeclaration above uses declaration. The boxed interface is
  // written in place, just like the unboxed FnExpr.
  t.push_back({"default export of an interface",
               json(ModuleDecl(ExportDefaultDecl{
                   S, DefaultExportDecl(Box<TsInterfaceDecl>(TsInterfaceDecl{S, I("I"), false, std::nullopt, {}, TsInterfaceBody{S}}))})),
               R"({"type":"ExportDefaultDeclaration","span":$S,"decl":{"type":"TsInterfaceDeclaration","span":$S,"id":@I,)"
               R"("declare":false,"typeParams":null,"extends":[],"body":{"type":"TsInterfaceBody","span":$S,"body":[]}}})"});
  t.push_back({"re-export of everything", json(ModuleDecl(ExportAll{S, Src("m"), false, std::nullopt})),
               R"({"type":"ExportAllDeclaration","span":$S,"source":%m,"typeOnly":false,"asserts":null})"});
  // The three flags after the span are declare, isExport and isTypeOnly. This row passes false,
  // true, false and the next one true, false, true, so each flag is seen in both states.
  t.push_back({"import-equals of a module",
               json(ModuleDecl(Box<TsImportEqualsDecl>(TsImportEqualsDecl{
                   S, false, true, false, I("a"), TsModuleReference(TsExternalModuleRef{S, St("m")})}))),
               R"({"type":"TsImportEqualsDeclaration","span":$S,"declare":false,"isExport":true,"isTypeOnly":false,"id":@a,)"
               R"("moduleRef":{"type":"TsExternalModuleReference","span":$S,"expression":%m}})"});
  // The name n.m is wrapped in TsEntityName and TsModuleReference, yet moduleRef holds the
  // TsQualifiedName directly. That node has no span.
  t.push_back({"import-equals of a dotted name",
               json(ModuleDecl(Box<TsImportEqualsDecl>(TsImportEqualsDecl{
                   S, true, false, true, I("a"),
                   TsModuleReference(TsEntityName(Box<TsQualifiedName>(TsQualifiedName{TsEntityName(I("n")), I("m")})))}))),
               R"({"type":"TsImportEqualsDeclaration","span":$S,"declare":true,"isExport":false,"isTypeOnly":true,"id":@a,)"
               R"("moduleRef":{"type":"TsQualifiedName","left":@n,"right":@m}})"});
  t.push_back({"export assignment", json(ModuleDecl(TsExportAssignment{S, E("x")})),
               R"({"type":"TsExportAssignment","span":$S,"expression":@x})"});
  t.push_back({"namespace export", json(ModuleDecl(TsNamespaceExportDecl{S, I("N")})),
               R"({"type":"TsNamespaceExportDeclaration","span":$S,"id":@N})"});
  check(t);
}

TEST(TreeJsonDeclarations, FunctionsAndTsDeclarations) {
  // The members are given by position: params, decorators, span, body, generator, async, throws,
  // type parameters, return type. The three true values are the adjacent flags, and the body left
  // out here becomes null.
  Function full{{Param{S, {}, Pat(B("a"))}},
                {Decorator{S, E("d")}},
                S,
                std::nullopt,
                true,
                true,
                true,
                Params("T"),
                Ann(kVoid)};
  std::vector<Golden> t;
  t.push_back({"function declaration", json(Decl(FnDecl{I("f"), false, Fn()})),
               R"({"type":"FunctionDeclaration","identifier":@f,"declare":false,)" + kFnFields + "}"});
  // full is moved into the box, so later rows must not use it. A function writes its span after
  // params and decorators, unlike the nodes that put it right after type.
  t.push_back({"function declaration with every function field",
               json(Decl(FnDecl{I("f"), true, Box<Function>(std::move(full))})),
               R"({"type":"FunctionDeclaration","identifier":@f,"declare":true,"params":[{"type":"Parameter","span":$S,)"
               R"("decorators":[],"pat":)" + bident("a") +
                   R"(}],"decorators":[{"type":"Decorator","span":$S,"expression":@d}],"span":$S,"body":null,)"
                   R"("generator":true,"async":true,"throws":true,"typeParameters":{"type":"TsTypeParameterDeclaration",)"
                   R"("span":$S,"parameters":[)" + type_param("T") + R"(]},"returnType":)" + ann("void") + "}"});
  // The parameter list T appears as a TsTypeParameterDeclaration around type_param("T"). B is
  // extended without type arguments, which gives null and not an empty instantiation.
  t.push_back({"interface",
               json(Decl(Box<TsInterfaceDecl>(TsInterfaceDecl{
                   S, I("I"), true, Params("T"), {TsExprWithTypeArgs{S, E("B"), std::nullopt}}, TsInterfaceBody{S}}))),
               R"({"type":"TsInterfaceDeclaration","span":$S,"id":@I,"declare":true,"typeParams":{"type":"TsTypeParameterDeclaration",)"
               R"("span":$S,"parameters":[)" + type_param("T") +
                   R"(]},"extends":[{"type":"TsExpressionWithTypeArguments","span":$S,"expression":@B,"typeArguments":null}],)"
                   R"("body":{"type":"TsInterfaceBody","span":$S,"body":[]}})"});
  // declare comes before id here but after it in an interface. In both, the keys follow the order
  // of the initializers, so a golden cannot be carried over from one kind of declaration to
  // another unchanged.
  t.push_back({"type alias", json(Decl(Box<TsTypeAliasDecl>(TsTypeAliasDecl{S, true, I("A"), std::nullopt, Kw(kString)}))),
               R"({"type":"TsTypeAliasDeclaration","span":$S,"declare":true,"id":@A,"typeParams":null,"typeAnnotation":)" +
                   kw("string") + "}"});
  // The flags are declare and then isConst. One member is named by an identifier and has no
  // initializer, the other is named by a string and has one.
  t.push_back({"const enum",
               json(Decl(Box<TsEnumDecl>(TsEnumDecl{S, false, true, I("E"),
                                                    {TsEnumMember{S, IdentOrStr(I("a")), std::nullopt},
                                                     TsEnumMember{S, IdentOrStr(St("b")), Box<Expr>(Expr(Lit(Num(1))))}}}))),
               R"({"type":"TsEnumDeclaration","span":$S,"declare":false,"isConst":true,"id":@E,"members":[)"
               R"({"type":"TsEnumMember","span":$S,"id":@a,"init":null},{"type":"TsEnumMember","span":$S,"id":%b,"init":)" +
                   kNum1 + "}]}"});
  t.push_back({"ambient module without a body",
               json(Decl(Box<TsModuleDecl>(TsModuleDecl{S, true, false, IdentOrStr(St("m")), std::nullopt}))),
               R"({"type":"TsModuleDeclaration","span":$S,"declare":true,"global":false,"id":%m,"body":null})"});
  // The body of a is another namespace and not a block; the inner body is boxed because
  // TsNamespaceContent can contain itself. The tail ]}}} closes the block's list, the block,
  // namespace b and module a.
  t.push_back({"namespace nested in a namespace",
               json(Decl(Box<TsModuleDecl>(TsModuleDecl{
                   S, false, true, IdentOrStr(I("a")),
                   TsNamespaceContent(TsNamespaceDecl{
                       S, false, false, I("b"),
                       Box<TsNamespaceContent>(TsNamespaceContent(TsModuleBlock{S, {ModuleItem(Stmt(EmptyStmt{S}))}}))})}))),
               R"({"type":"TsModuleDeclaration","span":$S,"declare":false,"global":true,"id":@a,"body":)"
               R"({"type":"TsNamespaceDeclaration","span":$S,"declare":false,"global":false,"id":@b,"body":)"
               R"({"type":"TsModuleBlock","span":$S,"body":[)" + kEmpty + "]}}}"});
  check(t);
}

TEST(TreeJsonClasses, EveryMemberKind) {
  // Used twice, as a member in its own right and as the getter of property p, so it is passed by
  // copy and must not be moved from. getter_json is its text in both places.
  ClassMethod getter{S, PropKey(I("g")), Fn(), MethodKind::Getter, true, std::nullopt, false, false, true};
  List<ClassMember> body;
  // One parameter that also declares a property, private and readonly, and one plain parameter.
  // The first becomes a TsParameterProperty with its target under param, the second a Parameter
  // with its pattern under pat.
  body.push_back(Constructor{
      S, PropKey(I("constructor")),
      {CtorParam(TsParamProp{S, {}, AccessModifier::Private, false, true, TsParamPropTarget(BindingIdent{I("a"), Ann(kNumber)})}),
       CtorParam(Param{S, {}, Pat(B("b"))})},
      std::nullopt, Block(), std::nullopt, false, false, {}});
  body.push_back(getter);
  body.push_back(PrivateMethod{S, PrivateName{S, I("pm")}, Fn(), MethodKind::Method});
  // The six flags after Public alternate between false and true in the order isAbstract,
  // isOptional, isOverride, readonly, declare, definite, so a value written under its neighbour's
  // key would change the text. The property also carries a whole getter, written as a nested
  // ClassMethod, beside a null setter.
  body.push_back(ClassProp{S, PropKey(I("p")), std::nullopt, Ann(kNumber), false, {}, AccessModifier::Public, false, true,
                           false, true, false, true, getter, std::nullopt});
  // A private property has fewer keys than a ClassProperty: isAbstract, declare, getter and setter
  // do not occur in its golden.
  body.push_back(PrivateProp{S, PrivateName{S, I("q")}, Box<Expr>(Expr(Lit(Num(1))))});
  // The span is the last member of this node, both in the initializer and in the JSON.
  body.push_back(TsIndexSignature{{TsFnTypeParam(BindingIdent{I("k"), Ann(kString)})}, Ann(kNumber), true, true, S});
  body.push_back(EmptyStmt{S});
  body.push_back(StaticBlock{S, Block()});
  body.push_back(AutoAccessor{S, ClassMemberKey(PrivateName{S, I("aa")}), std::nullopt, std::nullopt, true});
  // body is complete by now and is moved in. The list after it is companion, a second list of
  // members that the JSON keeps apart from body. superTypeParams holds an instantiation without
  // arguments, written as an object with empty params, while the unset typeParams is null.
  Class cls{S,
            {Decorator{S, E("d")}},
            std::move(body),
            {ClassMember(EmptyStmt{S})},
            E("B"),
            true,
            std::nullopt,
            Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{S}),
            {TsExprWithTypeArgs{S, E("I"), std::nullopt}}};
  // A method keeps its function as a separate object under the key function, hence kFnObject with
  // its braces, whereas function declarations and expressions merge the fields into their own
  // object.
  std::string getter_json = R"({"type":"ClassMethod","span":$S,"key":@g,"function":)" + kFnObject +
                            R"(,"kind":"getter","isStatic":true,"accessibility":null,"isAbstract":false,"isOptional":false,"isOverride":true})";
  // The entries of body have to stand in the order of the push_back calls above. The class itself
  // is merged into its declaration, after identifier and declare.
  std::string expected =
      R"({"type":"ClassDeclaration","identifier":@C,"declare":false,"span":$S,"decorators":[{"type":"Decorator","span":$S,"expression":@d}],"body":[)"
      R"({"type":"Constructor","span":$S,"key":@constructor,"params":[{"type":"TsParameterProperty","span":$S,"decorators":[],)"
      R"("accessibility":"private","override":false,"readonly":true,"param":)" + bident("a", ann("number")) +
      R"(},{"type":"Parameter","span":$S,"decorators":[],"pat":)" + bident("b") + R"(}],"superExpr":null,"body":)" + kBlock +
      R"(,"accessibility":null,"isOptional":false,"isOverride":false,"decorators":[]},)" + getter_json +
      R"(,{"type":"PrivateMethod","span":$S,"key":)" + private_name("pm") + R"(,"function":)" + kFnObject +
      R"(,"kind":"method","isStatic":false,"accessibility":null,"isAbstract":false,"isOptional":false,"isOverride":false},)"
      R"({"type":"ClassProperty","span":$S,"key":@p,"value":null,"typeAnnotation":)" + ann("number") +
      R"(,"isStatic":false,"decorators":[],"accessibility":"public","isAbstract":false,"isOptional":true,"isOverride":false,)"
      R"("readonly":true,"declare":false,"definite":true,"getter":)" + getter_json + R"(,"setter":null},)"
      R"({"type":"PrivateProperty","span":$S,"key":)" + private_name("q") + R"(,"value":)" + kNum1 +
      R"(,"typeAnnotation":null,"isStatic":false,"decorators":[],"accessibility":null,"isOptional":false,"isOverride":false,)"
      R"("readonly":false,"definite":false},)"
      R"({"type":"TsIndexSignature","params":[)" + bident("k", ann("string")) + R"(],"typeAnnotation":)" + ann("number") +
      R"(,"readonly":true,"static":true,"span":$S},)" + kEmpty + R"(,{"type":"StaticBlock","span":$S,"body":)" + kBlock +
      R"(},{"type":"AutoAccessor","span":$S,"key":)" + private_name("aa") +
      R"(,"value":null,"typeAnnotation":null,"isStatic":true,"decorators":[],"accessibility":null}],"companion":[)" + kEmpty +
      R"(],"superClass":@B,"isAbstract":true,"typeParams":null,"superTypeParams":{"type":"TsTypeParameterInstantiation",)"
      R"("span":$S,"params":[]},"implements":[{"type":"TsExpressionWithTypeArguments","span":$S,"expression":@I,"typeArguments":null}]})";
  check({{"class declaration", json(Decl(ClassDecl{I("C"), false, Box<Class>(std::move(cls))})), expected}});
}

TEST(TreeJsonClasses, ConstructorWithSuperCallAndDefaultParamProp) {
  // Takes the forms that the constructor in the previous test leaves out: a string as key, a
  // default value behind the parameter property, a super call kept apart from the body, no body,
  // and true for isOptional and isOverride. override and readonly are also swapped compared with
  // that test.
  Constructor c{S,
                PropKey(St("constructor")),
                {CtorParam(TsParamProp{S, {Decorator{S, E("d")}}, std::nullopt, true, false,
                                       TsParamPropTarget(AssignPat{S, Box<Pat>(Pat(B("a"))), E("z")})})},
                CallExpr{S, CallTarget(Super{S}), {}, std::nullopt},
                std::nullopt,
                AccessModifier::Protected,
                true,
                true,
                {}};
  check({{"constructor", json(ClassMember(std::move(c))),
          R"({"type":"Constructor","span":$S,"key":%constructor,"params":[{"type":"TsParameterProperty","span":$S,)"
          R"("decorators":[{"type":"Decorator","span":$S,"expression":@d}],"accessibility":null,"override":true,"readonly":false,)"
          R"("param":{"type":"AssignmentPattern","span":$S,"left":)" + bident("a") +
              R"(,"right":@z,"typeAnnotation":null}}],"superExpr":{"type":"CallExpression","span":$S,"callee":{"type":"Super","span":$S},)"
              R"("arguments":[],"typeArguments":null},"body":null,"accessibility":"protected","isOptional":true,"isOverride":true,"decorators":[]})"}});
}

TEST(TreeJsonTypes, EveryTypeKind) {
  // Builds the name a.b.C. Such names nest to the left, so the outer node has a.b as left and C as
  // right. Each call makes a new tree with its own boxes, so the two rows that need one share
  // nothing.
  auto qualified = [] {
    return TsEntityName(Box<TsQualifiedName>(
        TsQualifiedName{TsEntityName(Box<TsQualifiedName>(TsQualifiedName{TsEntityName(I("a")), I("b")})), I("C")}));
  };
  TplElement quasi{S, true, SharedText("x"), SharedText("x")};
  std::string quasi_json = R"({"type":"TemplateElement","span":$S,"tail":true,"cooked":"x","raw":"x"})";
  std::vector<Golden> t;
  t.push_back({"this type", json(TsType(TsThisType{S})), R"({"type":"TsThisType","span":$S})"});
  // Passes four kinds of parameter: identifier, rest, array pattern and object pattern. The rest
  // pattern takes two spans, written as span and rest, and the empty patterns still write optional
  // and typeAnnotation.
  t.push_back({"function type",
               json(TsType(TsFnOrConstructorType(TsFnType{
                   S,
                   {TsFnTypeParam(B("a")), TsFnTypeParam(RestPat{S, S, Box<Pat>(Pat(B("r"))), std::nullopt}),
                    TsFnTypeParam(ArrayPat{S}), TsFnTypeParam(ObjectPat{S})},
                   Params("T"),
                   Ann(kVoid)}))),
               R"({"type":"TsFunctionType","span":$S,"params":[)" + bident("a") +
                   R"(,{"type":"RestElement","span":$S,"rest":$S,"argument":)" + bident("r") +
                   R"(,"typeAnnotation":null},{"type":"ArrayPattern","span":$S,"elements":[],"optional":false,"typeAnnotation":null},)"
                   R"({"type":"ObjectPattern","span":$S,"properties":[],"optional":false,"typeAnnotation":null}],)"
                   R"("typeParams":{"type":"TsTypeParameterDeclaration","span":$S,"parameters":[)" + type_param("T") +
                   R"(]},"typeAnnotation":)" + ann("void") + "}"});
  t.push_back({"abstract constructor type",
               json(TsType(TsFnOrConstructorType(TsConstructorType{S, {}, std::nullopt, Ann(kVoid), true}))),
               R"({"type":"TsConstructorType","span":$S,"params":[],"typeParams":null,"typeAnnotation":)" + ann("void") +
                   R"(,"isAbstract":true})"});
  t.push_back({"reference to a three-part name", json(TsType(TsTypeRef{S, qualified(), std::nullopt})),
               R"({"type":"TsTypeReference","span":$S,"typeName":{"type":"TsQualifiedName","left":{"type":"TsQualifiedName",)"
               R"("left":@a,"right":@b},"right":@C},"typeParams":null})"});
  // The arguments go under typeParams here, although the type queries and import types below use
  // the key typeArguments for theirs.
  t.push_back({"reference with type arguments",
               json(TsType(TsTypeRef{S, TsEntityName(I("A")),
                                     Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{S, {Kw(kAny)}})})),
               R"({"type":"TsTypeReference","span":$S,"typeName":@A,"typeParams":{"type":"TsTypeParameterInstantiation",)"
               R"("span":$S,"params":[)" + kw("any") + "]}}"});
  // Two null typeArguments stand close together: the first belongs to the import type, the second
  // to the query around it.
  t.push_back({"query of an import type",
               json(TsType(TsTypeQuery{S, TsQueryTarget(TsImportType{S, St("m"), TsEntityName(I("X")), std::nullopt}),
                                       std::nullopt})),
               R"({"type":"TsTypeQuery","span":$S,"exprName":{"type":"TsImportType","span":$S,"argument":%m,)"
               R"("qualifier":@X,"typeArguments":null},"typeArguments":null})"});
  t.push_back({"query of a name", json(TsType(TsTypeQuery{S, TsQueryTarget(TsEntityName(I("x"))), std::nullopt})),
               R"({"type":"TsTypeQuery","span":$S,"exprName":@x,"typeArguments":null})"});
  t.push_back({"array type", json(TsType(TsArrayType{S, Kw(kNumber)})),
               R"({"type":"TsArrayType","span":$S,"elemType":)" + kw("number") + "}"});
  // A label is a whole pattern node and not a plain string; an element without one is written with
  // label null.
  t.push_back({"tuple type",
               json(TsType(TsTupleType{S, {TsTupleElement{S, Pat(B("a")), Kw(kString)}, TsTupleElement{S, std::nullopt, Kw(kNumber)}}})),
               R"({"type":"TsTupleType","span":$S,"elemTypes":[{"type":"TsTupleElement","span":$S,"label":)" + bident("a") +
                   R"(,"ty":)" + kw("string") + R"(},{"type":"TsTupleElement","span":$S,"label":null,"ty":)" + kw("number") + "}]}"});
  t.push_back({"optional type", json(TsType(TsOptionalType{S, Kw(kString)})),
               R"({"type":"TsOptionalType","span":$S,"typeAnnotation":)" + kw("string") + "}"});
  t.push_back({"rest type", json(TsType(TsRestType{S, Kw(kString)})),
               R"({"type":"TsRestType","span":$S,"typeAnnotation":)" + kw("string") + "}"});
  // TsUnionOrIntersectionType, like TsFnOrConstructorType above, groups two kinds of type and adds
  // no level to the JSON; the type key tells them apart.
  t.push_back({"union type", json(TsType(TsUnionOrIntersectionType(TsUnionType{S, {Kw(kString), Kw(kNumber)}}))),
               R"({"type":"TsUnionType","span":$S,"types":[)" + kw("string") + "," + kw("number") + "]}"});
  t.push_back({"intersection type", json(TsType(TsUnionOrIntersectionType(TsIntersectionType{S, {Kw(kAny)}}))),
               R"({"type":"TsIntersectionType","span":$S,"types":[)" + kw("any") + "]}"});
  // The four operands are different keywords, so a swap of any two of them changes the text.
  t.push_back({"conditional type", json(TsType(TsConditionalType{S, Kw(kAny), Kw(kString), Kw(kNumber), Kw(kVoid)})),
               R"({"type":"TsConditionalType","span":$S,"checkType":)" + kw("any") + R"(,"extendsType":)" + kw("string") +
                   R"(,"trueType":)" + kw("number") + R"(,"falseType":)" + kw("void") + "}"});
  // The parameter is written bare, without the TsTypeParameterDeclaration that surrounds a
  // parameter list.
  t.push_back({"infer type", json(TsType(TsInferType{S, TsTypeParam{S, I("U")}})),
               R"({"type":"TsInferType","span":$S,"typeParam":)" + type_param("U") + "}"});
  t.push_back({"parenthesized type", json(TsType(TsParenthesizedType{S, Kw(kAny)})),
               R"({"type":"TsParenthesizedType","span":$S,"typeAnnotation":)" + kw("any") + "}"});
  t.push_back({"type operator", json(TsType(TsTypeOperator{S, TsTypeOperatorOp::KeyOf, Kw(kAny)})),
               R"({"type":"TsTypeOperator","span":$S,"op":"keyof","typeAnnotation":)" + kw("any") + "}"});
  t.push_back({"indexed access type", json(TsType(TsIndexedAccessType{S, true, Kw(kAny), Kw(kString)})),
               R"({"type":"TsIndexedAccessType","span":$S,"readonly":true,"objectType":)" + kw("any") + R"(,"indexType":)" +
                   kw("string") + "}"});
  // An absent readonly or optional modifier is null, not false. The parameter has a constraint, so
  // its text is spelled out here, because type_param writes a null one. any, string and number
  // keep the name type, the constraint and the value type apart.
  t.push_back({"mapped type without modifiers",
               json(TsType(TsMappedType{S, std::nullopt, TsTypeParam{S, I("K"), false, false, false, Kw(kString)}, Kw(kAny),
                                        std::nullopt, Kw(kNumber)})),
               R"({"type":"TsMappedType","span":$S,"readonly":null,"typeParam":{"type":"TsTypeParameter","span":$S,"name":@K,)"
               R"("in":false,"out":false,"const":false,"constraint":)" + kw("string") + R"(,"default":null},"nameType":)" +
                   kw("any") + R"(,"optional":null,"typeAnnotation":)" + kw("number") + "}"});
  // Puts five kinds of literal into one union. The big integer's value is an array with the 2 in a
  // nested one, while raw keeps the text 2n. The template literal lists types next to its quasis.
  t.push_back({"literal types",
               json(TsType(TsUnionOrIntersectionType(TsUnionType{
                   S,
                   {Box<TsType>(TsType(TsLitType{S, TsLitKind(Num(1))})), Box<TsType>(TsType(TsLitType{S, TsLitKind(St("s"))})),
                    Box<TsType>(TsType(TsLitType{S, TsLitKind(Bool{S, false})})),
                    Box<TsType>(TsType(TsLitType{S, TsLitKind(BigInt{S, Box<BigIntValue>(BigIntValue::from_u64(2)), SharedText("2n")})})),
                    Box<TsType>(TsType(TsLitType{S, TsLitKind(TsTplLitType{S, {Kw(kString)}, {quasi}})}))}}))),
               R"({"type":"TsUnionType","span":$S,"types":[{"type":"TsLiteralType","span":$S,"literal":)" + kNum1 +
                   R"(},{"type":"TsLiteralType","span":$S,"literal":%s},)"
                   R"({"type":"TsLiteralType","span":$S,"literal":{"type":"BooleanLiteral","span":$S,"value":false}},)"
                   R"({"type":"TsLiteralType","span":$S,"literal":{"type":"BigIntLiteral","span":$S,"value":[1,[2]],"raw":"2n"}},)"
                   R"({"type":"TsLiteralType","span":$S,"literal":{"type":"TemplateLiteral","span":$S,"types":[)" + kw("string") +
                   R"(],"quasis":[)" + quasi_json + "]}}]}"});
  t.push_back({"asserts predicate", json(TsType(TsTypePredicate{S, true, TsPredicateSubject(I("x")), std::nullopt})),
               R"({"type":"TsTypePredicate","span":$S,"asserts":true,"paramName":@x,"typeAnnotation":null})"});
  // The subject may be this instead of a name, and paramName then holds a TsThisType node.
  t.push_back({"this predicate", json(TsType(TsTypePredicate{S, false, TsPredicateSubject(TsThisType{S}), Ann(kString)})),
               R"({"type":"TsTypePredicate","span":$S,"asserts":false,"paramName":{"type":"TsThisType","span":$S},"typeAnnotation":)" +
                   ann("string") + "}"});
  // An instantiation without arguments is still an object with empty params, unlike the null in
  // the query rows above, where there is no argument list at all.
  t.push_back({"import type with qualifier and arguments",
               json(TsType(TsImportType{S, St("m"), qualified(), Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{S})})),
               R"({"type":"TsImportType","span":$S,"argument":%m,"qualifier":{"type":"TsQualifiedName","left":)"
               R"({"type":"TsQualifiedName","left":@a,"right":@b},"right":@C},"typeArguments":{"type":"TsTypeParameterInstantiation",)"
               R"("span":$S,"params":[]}})"});
  // Serialized directly, without a TsType around it. All three flags are true and both optional
  // types are set, the opposite of what type_param writes.
  t.push_back({"type parameter with every part",
               json(TsTypeParam{S, I("T"), true, true, true, Kw(kAny), Kw(kString)}),
               R"({"type":"TsTypeParameter","span":$S,"name":@T,"in":true,"out":true,"const":true,"constraint":)" + kw("any") +
                   R"(,"default":)" + kw("string") + "}"});
  check(t);
}

TEST(TreeJsonTypes, EveryInterfaceMemberKind) {
  // The two property signatures hold opposite values for readonly, computed, optional and
  // isOverride, so each of these flags is checked both ways. The second one also has an
  // initializer in place of a type annotation.
  TsTypeLit lit{S,
                {TsInterfaceMember(TsCallSignatureDecl{S, {}, Ann(kVoid), std::nullopt}),
                 TsInterfaceMember(TsConstructSignatureDecl{S, {TsFnTypeParam(B("a"))}, std::nullopt, Params("T")}),
                 TsInterfaceMember(TsPropertySignature{S, true, E("p"), false, true, false, std::nullopt, {}, Ann(kNumber)}),
                 TsInterfaceMember(TsPropertySignature{S, false, E("q"), true, false, true, Box<Expr>(Expr(Lit(Num(1))))}),
                 TsInterfaceMember(TsGetterSignature{S, false, E("g"), false, false, Ann(kNumber)}),
                 TsInterfaceMember(TsSetterSignature{S, false, E("s"), true, false, TsFnTypeParam(B("v"))}),
                 TsInterfaceMember(TsMethodSignature{S, true, E("m"), false, true, true, {}, Ann(kVoid), std::nullopt}),
                 TsInterfaceMember(TsIndexSignature{{}, std::nullopt, false, false, S})}};
  // Similar members differ in their keys: a method writes typeAnn where the others use
  // typeAnnotation, a setter has a single param and no params list, and getters and setters have
  // no isOverride. In call and construct signatures typeAnnotation comes before typeParams, the
  // reverse of a function type.
  check({{"type literal", json(TsType(std::move(lit))),
          R"({"type":"TsTypeLiteral","span":$S,"members":[)"
          R"({"type":"TsCallSignatureDeclaration","span":$S,"params":[],"typeAnnotation":)" + ann("void") +
              R"(,"typeParams":null},{"type":"TsConstructSignatureDeclaration","span":$S,"params":[)" + bident("a") +
              R"(],"typeAnnotation":null,"typeParams":{"type":"TsTypeParameterDeclaration","span":$S,"parameters":[)" +
              type_param("T") + R"(]}},)"
              R"({"type":"TsPropertySignature","span":$S,"readonly":true,"key":@p,"computed":false,"optional":true,"isOverride":false,)"
              R"("init":null,"params":[],"typeAnnotation":)" + ann("number") + R"(,"typeParams":null},)"
              R"({"type":"TsPropertySignature","span":$S,"readonly":false,"key":@q,"computed":true,"optional":false,"isOverride":true,)"
              R"("init":)" + kNum1 + R"(,"params":[],"typeAnnotation":null,"typeParams":null},)"
              R"({"type":"TsGetterSignature","span":$S,"readonly":false,"key":@g,"computed":false,"optional":false,"typeAnnotation":)" +
              ann("number") + R"(},)"
              R"({"type":"TsSetterSignature","span":$S,"readonly":false,"key":@s,"computed":true,"optional":false,"param":)" +
              bident("v") + R"(},)"
              R"({"type":"TsMethodSignature","span":$S,"readonly":true,"key":@m,"computed":false,"optional":true,"isOverride":true,)"
              R"("params":[],"typeAnn":)" + ann("void") + R"(,"typeParams":null},)"
              R"({"type":"TsIndexSignature","params":[],"typeAnnotation":null,"readonly":false,"static":false,"span":$S}]})"}});
}

}  // namespace
}  // namespace zek::tree_json_test
