// Throughput of the syntax-tree JSON writer, in bytes of JSON per second, over a large
// hand-built module (declarations, functions, classes, calls, literals) and over one deep
// left-leaning expression chain.
#include <benchmark/benchmark.h>

#include <string>

#include "ast/nodes.h"
#include "binding/host/parse_task.h"
#include "records/tree_json/tree_json.h"

namespace {

using namespace zek::ast;

SourceSpan sp(uint32_t at) { return SourceSpan::from(at, at + 7); }
Ident id(const char* name, uint32_t at) { return Ident{sp(at), zek::Atom(name), false}; }
Box<Expr> ref(const char* name, uint32_t at) { return Box<Expr>(Expr(id(name, at))); }
Box<Expr> num(double v, uint32_t at) { return Box<Expr>(Expr(Lit(Number{sp(at), v, zek::SharedText("12.5")}))); }
Box<Expr> str(const char* v, uint32_t at) {
  return Box<Expr>(Expr(Lit(Str{sp(at), zek::Atom(v), zek::SharedText(std::string("\"") + v + "\"")})));
}
Box<TsTypeAnn> ann(TsKeywordKind k, uint32_t at) {
  return Box<TsTypeAnn>(TsTypeAnn{sp(at), Box<TsType>(TsType(TsKeywordType{sp(at), k}))});
}

// const total_i: number = a * 12.5 + f(b, "text\twith\"escapes\"");
Stmt var_stmt(uint32_t at) {
  Box<Expr> call(Expr(CallExpr{sp(at), CallTarget(ref("f", at)),
                               {ExprOrSpread{std::nullopt, ref("b", at)},
                                ExprOrSpread{std::nullopt, str("text\twith\"escapes\" and ünïcödé", at)}},
                               std::nullopt}));
  Box<Expr> mul(Expr(BinExpr{sp(at), BinaryOperator::Mul, sp(at), ref("a", at), num(12.5, at)}));
  Box<Expr> sum(Expr(BinExpr{sp(at), BinaryOperator::Add, sp(at), std::move(mul), std::move(call)}));
  List<VarDeclarator> decls;
  decls.push_back(VarDeclarator{sp(at), Pat(BindingIdent{id("total_value", at), ann(TsKeywordKind::TsNumberKeyword, at)}),
                                std::move(sum)});
  return Stmt(Decl(Box<VarDecl>(VarDecl{sp(at), VarDeclKind::Const, false, std::move(decls)})));
}

// function step(x: number): number { if (x > 0) { return x - 1; } return x; }
Stmt fn_stmt(uint32_t at) {
  List<Stmt> body;
  List<Stmt> then;
  then.push_back(Stmt(ReturnStmt{sp(at), Box<Expr>(Expr(BinExpr{sp(at), BinaryOperator::Sub, sp(at), ref("x", at), num(1, at)}))}));
  body.push_back(Stmt(IfStmt{sp(at), Box<Expr>(Expr(BinExpr{sp(at), BinaryOperator::Gt, sp(at), ref("x", at), num(0, at)})),
                             Box<Stmt>(Stmt(BlockStmt{sp(at), std::move(then)}))}));
  body.push_back(Stmt(ReturnStmt{sp(at), ref("x", at)}));
  List<Param> params;
  params.push_back(Param{sp(at), {}, Pat(BindingIdent{id("x", at), ann(TsKeywordKind::TsNumberKeyword, at)})});
  Box<Function> fn(Function{std::move(params), {}, sp(at), BlockStmt{sp(at), std::move(body)}, false, false, false,
                            std::nullopt, ann(TsKeywordKind::TsNumberKeyword, at)});
  return Stmt(Decl(FnDecl{id("step", at), false, std::move(fn)}));
}

// class Point { x: number = 0; get length(): number { return this.x; } }
Stmt class_stmt(uint32_t at) {
  List<Stmt> getter_body;
  getter_body.push_back(Stmt(ReturnStmt{
      sp(at), Box<Expr>(Expr(MemberExpr{sp(at), Box<Expr>(Expr(ThisExpr{sp(at)})), MemberKey(id("x", at))}))}));
  List<ClassMember> members;
  members.push_back(ClassProp{sp(at), PropKey(id("x", at)), num(0, at), ann(TsKeywordKind::TsNumberKeyword, at)});
  members.push_back(ClassMethod{sp(at), PropKey(id("length", at)),
                                Box<Function>(Function{{}, {}, sp(at), BlockStmt{sp(at), std::move(getter_body)}}),
                                MethodKind::Getter});
  return Stmt(Decl(ClassDecl{id("Point", at), false, Box<Class>(Class{sp(at), {}, std::move(members)})}));
}

Module big_module(int statements) {
  Module m{SourceSpan::from(1, static_cast<uint32_t>(statements) * 100)};
  m.body.reserve(static_cast<size_t>(statements));
  for (int i = 0; i < statements; ++i) {
    uint32_t at = static_cast<uint32_t>(i) * 100 + 1;
    switch (i % 3) {
      case 0: m.body.push_back(ModuleItem(var_stmt(at))); break;
      case 1: m.body.push_back(ModuleItem(fn_stmt(at))); break;
      default: m.body.push_back(ModuleItem(class_stmt(at))); break;
    }
  }
  return m;
}

void BM_WriteModule(benchmark::State& state) {
  Module m = big_module(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    out.reserve(128);  // a fresh text: every page of the result is touched for the first time
    zek::records::serialize_module(m, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteModule)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same as a parse() call does it: into a text from the result buffer pool, given back once
// the result has been used.
void BM_WriteModulePooled(benchmark::State& state) {
  Module m = big_module(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = zek::records::take_result_buffer(128);
    zek::records::serialize_module(m, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
    zek::records::give_back_result_buffer(std::move(out));
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteModulePooled)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same into one buffer kept across iterations: the writer alone, without the cost of
// growing a fresh text (which dominates above when page faults are slow).
void BM_WriteModuleWarmBuffer(benchmark::State& state) {
  Module m = big_module(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  std::string out;
  for (auto _ : state) {
    out.clear();
    zek::records::serialize_module(m, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteModuleWarmBuffer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WriteDeepChain(benchmark::State& state) {
  Expr e = id("leaf", 1);
  for (int64_t i = 0; i < state.range(0); ++i)
    e = Expr(BinExpr{sp(1), BinaryOperator::Add, sp(1), Box<Expr>(std::move(e)), ref("r", 1)});
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    zek::records::serialize_node(e, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteDeepChain)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
