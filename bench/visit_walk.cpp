// Cost of the default walks over a synthetic module: statements mixing calls, members,
// operator chains, arrows and annotated declarations, walked by an identifier-counting
// visitor of each interface, with and without SkipTypes. Then the empty walks (a visitor
// that overrides nothing) of Visit and VisitMut over a parsed TypeScript module of a few
// megabytes, in megabytes of source per second: the floor that every pass's walk stands on,
// entered with the visitor's own type (its kept defaults known) and through the interface;
// and a walk with an expression hook, called for every expression or for the kinds it names.
#include <benchmark/benchmark.h>

#include "bench/source_rate.h"
#include "bench/ts_module.h"
#include "visit/visitors.h"

using namespace zek::ast;
using namespace zek::visit;

namespace {

Box<Expr> name(const char* n) { return Box<Expr>(Expr(Ident{SourceSpan::from(1, 2), zek::Atom(n), false})); }

Box<TsTypeAnn> annotation(const char* n) {
  return Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsTypeRef{SourceSpan(), TsEntityName(Ident{SourceSpan(), zek::Atom(n), false}), std::nullopt}))});
}

List<ModuleItem> module_of(int statements) {
  List<ModuleItem> items;
  for (int i = 0; i < statements; ++i) {
    Box<Expr> sum = name("a");
    for (int k = 0; k < 4; ++k) sum = Box<Expr>(Expr(BinExpr{SourceSpan(), BinaryOperator::Add, SourceSpan(), std::move(sum), name("b")}));
    CallExpr call{SourceSpan(), CallTarget(Box<Expr>(Expr(MemberExpr{SourceSpan(), name("o"), MemberKey(Ident{SourceSpan(), zek::Atom("m"), false})}))), {}, std::nullopt};
    call.args.push_back(ExprOrSpread{std::nullopt, std::move(sum)});
    ArrowExpr arrow;
    arrow.params.push_back(Pat(BindingIdent{Ident{SourceSpan(), zek::Atom("p"), false}, annotation("P")}));
    arrow.body = Box<ArrowBody>(ArrowBody(name("p")));
    call.args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Expr(std::move(arrow)))});
    VarDecl decl{SourceSpan(), VarDeclKind::Const, false, {}};
    decl.decls.push_back(VarDeclarator{SourceSpan(), Pat(BindingIdent{Ident{SourceSpan(), zek::Atom("x"), false}, annotation("T")}),
                                       Box<Expr>(Expr(std::move(call))), false, false});
    items.push_back(ModuleItem(Stmt(Decl(Box<VarDecl>(std::move(decl))))));
  }
  return items;
}

struct CountMut : VisitMut {
  long n = 0;
  void visit_mut_ident(Ident&) override { ++n; }
};
struct CountRead : Visit {
  long n = 0;
  void visit_ident(const Ident&) override { ++n; }
};
struct CountFold : Fold {
  long n = 0;
  Ident fold_ident(Ident i) override {
    ++n;
    return i;
  }
};

template <typename V>
void BM_VisitMut(benchmark::State& state) {
  List<ModuleItem> items = module_of(10000);
  for (auto _ : state) {
    V v;
    visit_mut_with(items, v);
    benchmark::DoNotOptimize(v.n);
  }
}
template <typename V>
void BM_Visit(benchmark::State& state) {
  const List<ModuleItem> items = module_of(10000);
  for (auto _ : state) {
    V v;
    visit_with(items, v);
    benchmark::DoNotOptimize(v.n);
  }
}
template <typename V>
void BM_Fold(benchmark::State& state) {
  List<ModuleItem> items = module_of(10000);
  for (auto _ : state) {
    V v;
    items = fold_with(std::move(items), v);
    benchmark::DoNotOptimize(v.n);
  }
}

struct EmptyMut : VisitMut {};
struct EmptyRead : Visit {};

void BM_EmptyVisitMut(benchmark::State& state) {
  const zek::bench::TsModule& src = zek::bench::ts_module();
  Module m = src.module;
  for (auto _ : state) {
    EmptyMut v;
    visit_mut_with(m, v);
    benchmark::DoNotOptimize(m.body.data());
  }
  report_source_rate(state, src.text.size());
}
void BM_EmptyVisit(benchmark::State& state) {
  const zek::bench::TsModule& src = zek::bench::ts_module();
  for (auto _ : state) {
    EmptyRead v;
    visit_with(src.module, v);
    benchmark::DoNotOptimize(v.walk_state.depth);
  }
  report_source_rate(state, src.text.size());
}
// The same walks with the visitor seen only as the interface: its kept defaults unknown.
void BM_EmptyVisitMutThroughInterface(benchmark::State& state) {
  const zek::bench::TsModule& src = zek::bench::ts_module();
  Module m = src.module;
  for (auto _ : state) {
    EmptyMut v;
    visit_mut_with(m, static_cast<VisitMut&>(v));
    benchmark::DoNotOptimize(m.body.data());
  }
  report_source_rate(state, src.text.size());
}
void BM_EmptyVisitThroughInterface(benchmark::State& state) {
  const zek::bench::TsModule& src = zek::bench::ts_module();
  for (auto _ : state) {
    EmptyRead v;
    visit_with(src.module, static_cast<Visit&>(v));
    benchmark::DoNotOptimize(v.walk_state.depth);
  }
  report_source_rate(state, src.text.size());
}

// A pass whose enter hook acts on calls only: called for every expression, and with the
// kinds it acts on named (visitors.h: kEnterExprKinds), which lets the walk call it for calls
// only and leave out the leaves.
struct CallHookEveryKind : VisitMut {
  long n = 0;
  void enter_expr(Expr& e) override {
    if (e.is<CallExpr>()) ++n;
  }
};
struct CallHookNamedKinds : CallHookEveryKind {
  static constexpr std::uint64_t kEnterExprKinds = kinds_of<Expr, CallExpr>();
};

template <typename V>
void BM_CallHook(benchmark::State& state) {
  const zek::bench::TsModule& src = zek::bench::ts_module();
  Module m = src.module;
  for (auto _ : state) {
    V v;
    visit_mut_with(m, v);
    benchmark::DoNotOptimize(v.n);
  }
  report_source_rate(state, src.text.size());
}

BENCHMARK(BM_EmptyVisitMut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallHook<CallHookEveryKind>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallHook<CallHookNamedKinds>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyVisit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyVisitMutThroughInterface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyVisitThroughInterface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisitMut<CountMut>);
BENCHMARK(BM_VisitMut<SkipTypes<CountMut>>);
BENCHMARK(BM_Visit<CountRead>);
BENCHMARK(BM_Visit<SkipTypes<CountRead>>);
BENCHMARK(BM_Fold<CountFold>);
BENCHMARK(BM_Fold<SkipTypes<CountFold>>);

}  // namespace
