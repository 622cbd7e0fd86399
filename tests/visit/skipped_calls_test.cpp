// A visitor entered with its own type lets the walks leave out the calls of methods it keeps
// where they could only walk on into more kept methods (spans, identifiers, literals, empty
// lists...). Left out or made, those calls must look the same from outside: each row's
// visitor overrides one method and sees the same calls, in the same order, whether entered
// with its type (calls left out) or through its interface (every call made); a moved-from box
// is still reported; and the depth guard stops a walk exactly where it stopped before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/source_files.h"
#include "parser/entries.h"
#include "tests/support/run_on_stack.h"
#include "tests/visit/build_helpers.h"
#include "visit/visitors.h"

using namespace zek::ast;
using namespace zek::visit;
using namespace zek::walk_test;

namespace visit_skipped_calls_test {

using Trace = std::vector<std::string>;

std::string at(const SourceSpan& s) { return "@" + std::to_string(s.lo.value); }

// A call as the traces show it: the method, then what tells its node apart.
template <typename T>
std::string call_of(const char* method, const T& n) {
  std::string out = std::string(method) + "|";
  if constexpr (std::is_same_v<T, Ident>) out += n.sym.to_string() + at(n.span);
  else if constexpr (requires { n.span.lo; }) out += at(n.span);
  else if constexpr (requires { n.variant_name(); }) out += std::string(n.variant_name());
  else if constexpr (is_vector<T>::value) out += std::to_string(n.size());
  else if constexpr (is_optional<T>::value) out += n ? "some" : "none";
  return out;
}

// One visitor per watched method of each interface; each notes its calls and walks on.
#define ZEK_WATCH(snake, Type)                                                \
  struct Mut_##snake : VisitMut {                                             \
    Trace t;                                                                  \
    void visit_mut_##snake(Type& n) override {                                \
      t.push_back(call_of(#snake, n));                                        \
      visit_mut_children_with(n, *this);                                      \
    }                                                                         \
  };                                                                          \
  struct Read_##snake : Visit {                                               \
    Trace t;                                                                  \
    void visit_##snake(const Type& n) override {                              \
      t.push_back(call_of(#snake, n));                                        \
      visit_children_with(n, *this);                                          \
    }                                                                         \
  };
ZEK_WATCH(ident, Ident)
ZEK_WATCH(str, Str)
ZEK_WATCH(number, Number)
ZEK_WATCH(lit, Lit)
ZEK_WATCH(private_name, PrivateName)
ZEK_WATCH(this_expr, ThisExpr)
ZEK_WATCH(tpl_elements, List<TplElement>)
ZEK_WATCH(opt_ident, Opt<Ident>)
ZEK_WATCH(break_stmt, BreakStmt)
ZEK_WATCH(import_specs, List<ImportSpec>)
ZEK_WATCH(ts_keyword_type, TsKeywordType)
ZEK_WATCH(jsx_text, JSXText)
ZEK_WATCH(decorators, List<Decorator>)
ZEK_WATCH(opt_expr, Opt<Box<Expr>>)
// A pass that overrides a node enum's method walks each node's children itself, leaves
// included: a leaf's children walk calls nothing.
ZEK_WATCH(expr, Expr)
ZEK_WATCH(stmt, Stmt)
ZEK_WATCH(pat, Pat)
ZEK_WATCH(ts_type, TsType)
#undef ZEK_WATCH

struct Mut_span : VisitMut {
  Trace t;
  void visit_mut_span(SourceSpan& s) override { t.push_back("span|" + at(s)); }
};
struct Read_span : Visit {
  Trace t;
  void visit_span(const SourceSpan& s) override { t.push_back("span|" + at(s)); }
};

// Overrides every method, so that no call can be left out: the reference of every trace.
class MutRecorder : public VisitMut {
 public:
  Trace t;
  void visit_mut_span(SourceSpan& s) override { t.push_back("span|" + at(s)); }
#define ZEK_EACH_METHOD(Name, snake)             \
  void visit_mut_##snake(Name& n) override {     \
    t.push_back(call_of(#snake, n));             \
    visit_mut_children_with(n, *this);           \
  }
#include "visit/each_method.inc"
};
class ReadRecorder : public Visit {
 public:
  Trace t;
  void visit_span(const SourceSpan& s) override { t.push_back("span|" + at(s)); }
#define ZEK_EACH_METHOD(Name, snake)                 \
  void visit_##snake(const Name& n) override {       \
    t.push_back(call_of(#snake, n));                 \
    visit_children_with(n, *this);                   \
  }
#include "visit/each_method.inc"
};

// The calls of one method in a full trace.
Trace only(const Trace& full, const std::string& method) {
  Trace out;
  for (const std::string& c : full)
    if (c.compare(0, c.find('|'), method) == 0) out.push_back(c);
  return out;
}

// Overrides a hook: every expression is seen, and with it everything below.
struct MutHook : VisitMut {
  Trace t;
  void leave_expr(Expr& e) override { t.push_back(std::string(e.variant_name())); }
};

// What a parse gives for sources with many kinds of leaves.
constexpr const char* kSource = R"(
import def, { a as b, c } from "./m";
import * as ns from "./n";
export { b as bb, c };
export * from "./o";
label: for (const x of [1, 2n, /re/g, `t${a}u${b}v`, null, true]) { if (x) break label; else continue; }
class K<T extends string> extends def { #p = 1; static s: number; m(this: K<T>, y?: bigint) { return this.#p + super.m(y); } }
function f(q: any = new.target, ...rest: unknown[]): void { debugger; ; }
const o = { k: 1, "s": 2, [c]: 3, get g() { return 4; }, set g(v: number) {}, m() {} };
let v: { a: number; b?: string[] } | null = o as any;
enum E { A = 1, B = "b" }
declare const z: symbol;
type U<T> = { a: T; b: [number, string?] } | string[];
try { f(); } catch { } finally { }
switch (v) { case null: break; default: }
)";

constexpr const char* kJsxSource = R"(
const el = <a.b c="d" e={f} {...g}><h:i />text {j} <></></a.b>;
)";

Module parse(const char* text, bool jsx) {
  static zek::SourceFileMap map;
  auto file = map.new_source_file(zek::SourceName::anon(), text);
  std::vector<zek::parser::Error> errors;
  auto syntax = zek::parser::SourceSyntax::typescript().with_switch(0, jsx);
  auto m = zek::parser::parse_module_source(**file, syntax, 9, nullptr, errors);
  EXPECT_TRUE(m.has_value()) << (m ? std::string() : m.error().message() + " at " + std::to_string(m.error().span().lo.value));
  for (const auto& e : errors) ADD_FAILURE() << e.message() << " at " << e.span().lo.value;
  return m ? std::move(*m) : Module{};
}

// The trace of visitor type V over a copy of the module, entered with its type or through
// its interface.
template <typename V>
Trace walk(const Module& original, bool typed) {
  V v;
  if constexpr (std::derived_from<V, VisitMut>) {
    Module m = original;
    if (typed) visit_mut_with(m, v);
    else visit_mut_with(m, static_cast<VisitMut&>(v));
    EXPECT_TRUE(m == original);
  } else {
    if (typed) visit_with(original, v);
    else visit_with(original, static_cast<Visit&>(v));
  }
  EXPECT_FALSE(v.walk_too_deep());
  return v.t;
}

struct Row {
  const char* method;
  std::function<Trace(const Module&, bool)> mut, read;
};

template <typename M, typename R>
Row row(const char* method) {
  return Row{method, [](const Module& m, bool typed) { return walk<M>(m, typed); },
             [](const Module& m, bool typed) { return walk<R>(m, typed); }};
}

TEST(SkippedCalls, AVisitorSeesTheCallsOfAWalkThatMakesEveryCall) {
  const Row rows[] = {
      row<Mut_ident, Read_ident>("ident"),
      row<Mut_str, Read_str>("str"),
      row<Mut_number, Read_number>("number"),
      row<Mut_lit, Read_lit>("lit"),
      row<Mut_private_name, Read_private_name>("private_name"),
      row<Mut_this_expr, Read_this_expr>("this_expr"),
      row<Mut_tpl_elements, Read_tpl_elements>("tpl_elements"),
      row<Mut_opt_ident, Read_opt_ident>("opt_ident"),
      row<Mut_break_stmt, Read_break_stmt>("break_stmt"),
      row<Mut_import_specs, Read_import_specs>("import_specs"),
      row<Mut_ts_keyword_type, Read_ts_keyword_type>("ts_keyword_type"),
      row<Mut_jsx_text, Read_jsx_text>("jsx_text"),
      row<Mut_decorators, Read_decorators>("decorators"),
      row<Mut_opt_expr, Read_opt_expr>("opt_expr"),
      row<Mut_expr, Read_expr>("expr"),
      row<Mut_stmt, Read_stmt>("stmt"),
      row<Mut_pat, Read_pat>("pat"),
      row<Mut_ts_type, Read_ts_type>("ts_type"),
      row<Mut_span, Read_span>("span"),
  };
  for (const Module& m : {parse(kSource, false), parse(kJsxSource, true)}) {
    const Trace full_mut = walk<MutRecorder>(m, true);
    const Trace full_read = walk<ReadRecorder>(m, true);
    EXPECT_EQ(full_mut, full_read);
    for (const Row& r : rows) {
      SCOPED_TRACE(r.method);
      const Trace want = only(full_mut, r.method);
      EXPECT_EQ(r.mut(m, true), want);
      EXPECT_EQ(r.mut(m, false), want);
      EXPECT_EQ(r.read(m, true), want);
      EXPECT_EQ(r.read(m, false), want);
    }
    // A hook sees the same expressions either way.
    EXPECT_EQ(walk<MutHook>(m, true), walk<MutHook>(m, false));
  }
}

// The watched methods are met in the sources: the table above compares calls, not nothing.
TEST(SkippedCalls, TheWatchedMethodsAreMet) {
  const Module m = parse(kSource, false);
  const Module jsx = parse(kJsxSource, true);
  const Trace full = walk<ReadRecorder>(m, true);
  for (const char* method : {"ident", "str", "number", "lit", "private_name", "this_expr", "tpl_elements", "opt_ident",
                             "break_stmt", "import_specs", "ts_keyword_type", "decorators", "opt_expr", "expr", "stmt",
                             "pat", "ts_type", "span"})
    EXPECT_FALSE(only(full, method).empty()) << method;
  EXPECT_FALSE(only(walk<ReadRecorder>(jsx, true), "jsx_text").empty());
}

struct EmptyMut : VisitMut {};
struct EmptyRead : Visit {};

// A moved-from box in `m` is reported by the mutating walk, typed and through its interface,
// and by the reading walk.
template <typename Mut, typename Read>
void expect_null_box_reported(Module& m) {
  Mut typed, interface;
  visit_mut_with(m, typed);
  visit_mut_with(m, static_cast<VisitMut&>(interface));
  Read typed_read;
  visit_with(m, typed_read);
  EXPECT_TRUE(typed.walk_state.null_box);
  EXPECT_TRUE(interface.walk_state.null_box);
  EXPECT_TRUE(typed_read.walk_state.null_box);
}
// Walks every expression's children itself, down to the leaves: with its type known (the
// children walk of a leaf left out), or always through the interface (every call made).
struct ChildrenMut : VisitMut {
  void visit_mut_expr(Expr& e) override { visit_mut_children_with(e, *this); }
};
struct ChildrenMutUntyped : VisitMut {
  void visit_mut_expr(Expr& e) override { visit_mut_children_with(e, static_cast<VisitMut&>(*this)); }
};

// A moved-from box is reported whether the visitor's type is known or not.
TEST(SkippedCalls, AMovedFromBoxIsStillReported) {
  Module m = parse(kSource, false);
  // The init of `let v` (a moved-from Box<Expr>) and the source of `import * as ns` (a
  // moved-from Box<Str>).
  auto& decl = m.body[8].as<Stmt>().as<Decl>().as<Box<VarDecl>>()->decls[0];
  Box<Expr> gone = std::move(*decl.init);
  auto& import = m.body[1].as<ModuleDecl>().as<ImportDecl>();
  Box<Str> gone_src = std::move(import.src);
  expect_null_box_reported<EmptyMut, EmptyRead>(m);
  decl.init = std::move(gone);
  import.src = std::move(gone_src);
}

// A visitor that skips types (SkipTypes) has its empty methods' calls left out, with the
// optionals holding only such nodes: it sees the calls of a walk that makes every call, over
// sources with types in every place a pass meets them (annotations, type parameters and
// arguments, assertions, interfaces, aliases).
constexpr const char* kTypedSource = R"(
function g<T, U extends T>(a: T, [b]: U[] = [], { c }: { c: T } = {} as any): T { return f<number>(a, b as any, c!); }
const h = <T,>(p: T, r?: number): T => new K<string, T>(p) as T;
class C<T> implements I<T> { x: T; private y?: number = 1; constructor(public z: T) { super(); } }
interface I<T> { a: T }
type A = I<string>;
let v: number = w as number, [d, e]: [number, string] = t, u;
)";

template <typename V>
struct Skipping : SkipTypes<V> {};
struct SkippingRecorder : SkipTypes<MutRecorder> {};
struct SkippingReadRecorder : SkipTypes<ReadRecorder> {};

TEST(SkippedCalls, AVisitorSkippingTypesSeesTheCallsOfAWalkThatMakesEveryCall) {
  const Row rows[] = {
      row<Skipping<Mut_ident>, Skipping<Read_ident>>("ident"),
      row<Skipping<Mut_pat>, Skipping<Read_pat>>("pat"),
      row<Skipping<Mut_expr>, Skipping<Read_expr>>("expr"),
      row<Skipping<Mut_span>, Skipping<Read_span>>("span"),
      row<Skipping<Mut_opt_expr>, Skipping<Read_opt_expr>>("opt_expr"),
  };
  for (const Module& m : {parse(kSource, false), parse(kTypedSource, false)}) {
    const Trace full_mut = walk<SkippingRecorder>(m, true);
    EXPECT_EQ(full_mut, walk<SkippingRecorder>(m, false));
    EXPECT_EQ(full_mut, walk<SkippingReadRecorder>(m, true));
    // The types are not entered: no type node's method is met.
    EXPECT_TRUE(only(full_mut, "ts_type").empty());
    EXPECT_TRUE(only(full_mut, "ts_type_ann").empty());
    EXPECT_FALSE(only(full_mut, "opt_ts_type_ann").empty());
    for (const Row& r : rows) {
      SCOPED_TRACE(r.method);
      const Trace want = only(full_mut, r.method);
      EXPECT_FALSE(want.empty());
      EXPECT_EQ(r.mut(m, true), want);
      EXPECT_EQ(r.mut(m, false), want);
      EXPECT_EQ(r.read(m, true), want);
      EXPECT_EQ(r.read(m, false), want);
    }
  }
}

// A moved-from box where a type would be is reported by a visitor that skips types too.
TEST(SkippedCalls, AMovedFromBoxWhereATypeWouldBeIsStillReported) {
  Module m = parse(kTypedSource, false);
  // The annotation of `let v`: a moved-from Box<TsTypeAnn> in its optional.
  auto& name = m.body.back().as<Stmt>().as<Decl>().as<Box<VarDecl>>()->decls[0].name.as<BindingIdent>();
  Box<TsTypeAnn> gone = std::move(*name.type_ann);
  using Skip = Skipping<EmptyMut>;
  using SkipRead = Skipping<EmptyRead>;
  expect_null_box_reported<Skip, SkipRead>(m);
  *name.type_ann = std::move(gone);
  Skip whole;
  visit_mut_with(m, whole);
  EXPECT_FALSE(whole.walk_state.null_box);
}

// [[[ ... [(((x)))] ... ]]]: arrays nested `levels` deep around `seqs` sequence expressions
// of one identifier, built by hand (the calls per level are those of the generic walk, not of
// any parse). An array level nests four calls (expression, array, element list, element), a
// sequence three (expression, sequence, list), so together they put the identifier's call at
// every depth. With `arrow` the innermost expression is `(p) => x`, whose parameter (a
// binding name without a type annotation) walks to nothing.
List<ModuleItem> nested(int levels, int seqs, bool arrow = false) {
  Box<Expr> e = ex("x");
  if (arrow) {
    ArrowExpr a;
    a.params.push_back(Pat(BindingIdent{Ident{SourceSpan(), zek::Atom("p"), false}, std::nullopt}));
    a.body = Box<ArrowBody>(ArrowBody(std::move(e)));
    e = bx(std::move(a));
  }
  for (int i = 0; i < seqs; ++i) {
    SeqExpr s{SourceSpan(), {}};
    s.exprs.push_back(std::move(e));
    e = bx(std::move(s));
  }
  for (int i = 0; i < levels; ++i) {
    ArrayLit a{SourceSpan(), {}};
    a.elems.push_back(ExprOrSpread{std::nullopt, std::move(e)});
    e = bx(std::move(a));
  }
  List<ModuleItem> items;
  items.push_back(expr_item(std::move(e)));
  return items;
}

// Around the nesting at which the guard stops a walk, a visitor that lets the walk leave out
// the innermost calls stops exactly where one that makes every call does.
TEST(SkippedCalls, TheDepthGuardStopsAtTheSameNesting) {
  constexpr size_t kBigStack = size_t(256) << 20;
  const int around = static_cast<int>(kMaxWalkDepth / 4);
  int stops = 0, runs = 0;
  for (int levels = around - 5; levels <= around + 1; ++levels) {
    for (int seqs = 0; seqs < 8; ++seqs) {
      const bool arrow = seqs >= 4;
      SCOPED_TRACE(std::to_string(levels) + " arrays, " + std::to_string(seqs % 4) + " sequences" + (arrow ? ", arrow" : ""));
      List<ModuleItem> items = nested(levels, seqs % 4, arrow);
      bool typed = false, through_interface = false, typed_read = false;
      bool children_typed = false, children_through_interface = false;
      zek::testing::run_on_stack(kBigStack, [&] {
        EmptyMut a, b;
        visit_mut_with(items, a);
        visit_mut_with(items, static_cast<VisitMut&>(b));
        EmptyRead c;
        visit_with(items, c);
        ChildrenMut d;
        ChildrenMutUntyped e;
        visit_mut_with(items, d);
        visit_mut_with(items, static_cast<VisitMut&>(e));
        typed = a.walk_too_deep();
        through_interface = b.walk_too_deep();
        typed_read = c.walk_too_deep();
        children_typed = d.walk_too_deep();
        children_through_interface = e.walk_too_deep();
        take_walk_too_deep();
      });
      EXPECT_EQ(typed, through_interface);
      EXPECT_EQ(typed_read, through_interface);
      EXPECT_EQ(children_typed, children_through_interface);
      stops += through_interface;
      ++runs;
    }
  }
  // The range holds nestings on both sides of the limit.
  EXPECT_GT(stops, 0);
  EXPECT_LT(stops, runs);
}

}  // namespace
