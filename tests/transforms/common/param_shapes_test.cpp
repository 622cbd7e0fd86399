/*
 * Checks the conversions between parameter lists, function types, arrows and functions by the text
 * they print to. Each test parses small sources, converts a node taken from the module, sets the
 * result into a throwaway module through expr_text or fn_type_text, and compares the minified
 * print with a table entry. Spans and decorators are asserted on the nodes themselves. Each test
 * creates its HygieneHolder before the first parse.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/param_shapes.h"

namespace zek::transforms {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;

// The parameters of the first function declared in `src`.
const Function& first_fn(const Module& m) { return *m.body[0].as<Stmt>().as<Decl>().as<FnDecl>().function; }

// An expression as printed (minified).
std::string expr_text(Expr e) {
  // The parsed 0 only supplies a statement to hold `e`: print takes a whole module, so the
  // expression is swapped in and printed from there.
  auto m = parse("0;");
  *m.body[0].as<Stmt>().as<ExprStmt>().expr = std::move(e);
  std::string text = print(m, true);
  while (!text.empty() && (text.back() == '\n' || text.back() == ';')) text.pop_back();
  return text;
}

std::string fn_type_text(std::optional<TsFnType> t) {
  if (!t) return "none";
  auto m = parse("type T = any;");
  *m.body[0].as<Stmt>().as<Decl>().as<Box<TsTypeAliasDecl>>()->type_ann = TsType(TsFnOrConstructorType(std::move(*t)));
  std::string text = print(m, true);
  // Drops the seven characters of "type T=", which leaves the function type alone.
  text = text.substr(std::string_view("type T=").size());
  while (!text.empty() && (text.back() == '\n' || text.back() == ';')) text.pop_back();
  return text;
}

std::string fn_text(Function f) { return expr_text(Expr(FnExpr{std::nullopt, make_box(std::move(f))})); }

// A typed pattern is named by its zero-based index, so {x}: P in second place becomes _arg1. The
// lists with a rest parameter, a default value or an untyped pattern give no type at all, shown as
// "none".
TEST(ParamShapes, FnTypeFromParams) {
  HygieneHolder h;
  struct Case {
    const char* fn;
    const char* want;
  } cases[] = {
      {"function f(a: number, {x}: P, [y]: Q) {}", "(a:number,_arg1:P,_arg2:Q)=>void"},
      {"function f(a, ...rest) {}", "none"},
      {"function f(a = 1) {}", "none"},
      {"function f({x}) {}", "none"},
      {"function f(a?: string): number {}", "(a?:string)=>number"},
      {"function f() {}", "()=>void"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.fn);
    const Function& f = first_fn(m);
    // Null stands for a missing return annotation, which the table expects to come out as void.
    const TsTypeAnn* ret = f.return_type ? f.return_type->get() : nullptr;
    EXPECT_EQ(fn_type_text(fn_type_from_params(f.params, ret)), c.want) << c.fn;
  }
}

TEST(ParamShapes, ParamConversions) {
  HygieneHolder h;
  // For (a, b = 2, {c}, ...d) the call arguments keep a and b, because a default still leaves a
  // name to pass, while the function type keeps a alone.
  struct Case {
    const char* fn;
    const char* args;       // params_to_ident_args, as the arguments of a call of g
    const char* fn_params;  // params_to_ts_fn_params, as a function type
    const char* round;      // fn_params_to_params of that, as a function type again
  } cases[] = {
      {"function f(a, b = 2, {c}, ...d) {}", "g(a,b)", "(a)=>void", "(a)=>void"},
      {"function f(a: number, {b}: B) {}", "g(a)", "(a:number)=>void", "(a:number)=>void"},
      // The identifier is copied whole, its optional mark included.
      {"function f([x] = [], y?: T) {}", "g(y?)", "(y?:T)=>void", "(y?:T)=>void"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.fn);
    const Function& f = first_fn(m);
    CallExpr call{SourceSpan(), CallTarget(make_box(Expr(Ident{SourceSpan(), Atom("g"), false}))),
                  params_to_ident_args(f.params), std::nullopt};
    EXPECT_EQ(expr_text(Expr(std::move(call))), c.args) << c.fn;
    // Takes the list by value, so the first check uses up a copy and fn_params is still whole for
    // the round trip.
    auto as_type = [](List<TsFnTypeParam> ps) {
      return TsFnType{SourceSpan(), std::move(ps), std::nullopt,
                      make_box(TsTypeAnn{SourceSpan(), make_box(TsType(TsKeywordType{
                                                           SourceSpan(), TsKeywordKind::TsVoidKeyword}))})};
    };
    auto fn_params = params_to_ts_fn_params(f.params);
    EXPECT_EQ(fn_type_text(as_type(fn_params)), c.fn_params) << c.fn;
    auto back = params_to_ts_fn_params(fn_params_to_params(fn_params));
    EXPECT_EQ(fn_type_text(as_type(std::move(back))), c.round) << c.fn;
  }
  // Only the identifier forms of a function type's parameters come back.
  auto m = parse("type T = (a: A, [b]: B, ...c: C[]) => void;");
  const auto& fn = m.body[0].as<Stmt>().as<Decl>().as<Box<TsTypeAliasDecl>>()->type_ann->as<TsFnOrConstructorType>();
  auto params = fn_params_to_params(fn.as<TsFnType>().params);
  // Ends the test on any other size, so params[0] is not read from an empty list.
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(params[0].span, SourceSpan());
}

TEST(ParamShapes, FunctionShapes) {
  HygieneHolder h;
  struct Case {
    const char* src;
    const char* want;
  } cases[] = {
      // function_to_arrow
      {"declare function f(a: number): void;", "(a:number):void=>{}"},
      {"async function f<T>(@d x: T) { return x; }", "async<T>(x:T)=>{return x;}"},
      // arrow_to_function
      {"x => x + 1", "function(x){return x+1;}"},
      {"async (a, b): R => { go(); }", "async function(a,b):R{go();}"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    const Stmt& s = m.body[0].as<Stmt>();
    std::string got;
    // The statement's kind picks the direction: a declaration goes through function_to_arrow, an
    // expression statement must hold an arrow and goes through arrow_to_function.
    if (const auto* d = s.get_if<Decl>()) {
      got = expr_text(Expr(function_to_arrow(*d->as<FnDecl>().function)));
    } else {
      Function f = arrow_to_function(s.as<ExprStmt>().expr->as<ArrowExpr>());
      // These checks read f.params, so they have to come before f is moved into fn_text.
      for (const auto& p : f.params) {
        EXPECT_TRUE(p.decorators.empty());
        EXPECT_EQ(p.span, SourceSpan());
      }
      got = fn_text(std::move(f));
    }
    EXPECT_EQ(got, c.want) << c.src;
  }
}

TEST(ParamShapes, ConstructorParams) {
  HygieneHolder h;
  auto m = parse("class C { constructor(private readonly a: string = 's', @d b, public c?: number) {} }");
  const auto& cls = *m.body[0].as<Stmt>().as<Decl>().as<ClassDecl>().class_;
  const auto& ctor = cls.body[0].as<Constructor>();
  Function f{constructor_params_to_params(ctor.params), {}, SourceSpan(), BlockStmt{}, false, false, false,
             std::nullopt, std::nullopt};
  // The decorator on b is counted first and then cleared, so that the printed text compares only
  // names, types, defaults and optional marks. The accessibility and readonly modifiers are gone
  // from that text, while the default 's' and the mark on c stay.
  EXPECT_EQ(f.params[1].decorators.size(), 1u);
  EXPECT_NE(f.params[0].span, SourceSpan());
  f.params[1].decorators.clear();
  EXPECT_EQ(fn_text(std::move(f)), "function(a:string=\"s\",b,c?:number){}");
}

}  // namespace
}  // namespace zek::transforms
