// The parenthesis fixer, by printing: source in, every parenthesis taken out of the tree
// (unless the case keeps them), the fixer run for a target, the text out through the
// JavaScript printer (which adds no parentheses of its own), one line per statement joined
// with spaces.
#include <gtest/gtest.h>

#include "ast/placeholders.h"
#include "ast/span.h"
#include "tests/transforms/base/support.h"
#include "transforms/base/fixer.h"

using namespace zek;
using namespace zek::base_test;
using namespace zek::transforms;

namespace {

// Takes every parenthesis node out, so the fixer has to find each needed one itself.
class Unparen : public visit::VisitMut {
 public:
  void visit_mut_expr(Expr& e) override {
    while (ParenExpr* p = e.get_if<ParenExpr>()) e = take_expr(p->expr);
    visit::visit_mut_children_with(e, *this);
  }
};

struct Case {
  const char* source;
  const char* expected;
  bool keep_parens = false;
  TargetLanguage target = TargetLanguage::TypeScript;
};

std::string fix(const Case& c) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = parse_module(c.source);
  if (!c.keep_parens) {
    Unparen u;
    u.visit_mut_module(m);
  }
  Fixer f(c.target);
  f.visit_mut_module(m);
  return print_js(m);
}

void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(fix(c), c.expected) << c.source;
}

}  // namespace

TEST(Fixer, Precedence) {
  run({
      {"(a + b) * c;", "(a + b) * c;"},
      {"a * (b + c);", "a * (b + c);"},
      {"a - (b - c);", "a - (b - c);"},
      {"(a - b) - c;", "a - b - c;"},
      {"a || (b || c);", "a || b || c;"},
      {"(a ** b) ** c;", "(a ** b) ** c;"},
      {"a ** (b ** c);", "a ** b ** c;"},
      {"(-a) ** b;", "(-a) ** b;"},
      {"(a ?? b) || c;", "(a ?? b) || c;"},
      {"a ?? (b && c);", "a ?? (b && c);"},
      {"(a || b) ?? c;", "(a || b) ?? c;"},
      {"a + (b = c);", "a + (b = c);"},
      {"(a = b) + c;", "(a = b) + c;"},
      {"a + (b ? c : d);", "a + (b ? c : d);"},
      {"-(a + b);", "-(a + b);"},
      {"-(2 * 3);", "-2 * 3;"},
      {"typeof (a = b);", "typeof (a = b);"},
      {"(void a) == b;", "void a == b;"},
      {"(void a) + b;", "(void a) + b;"},
      {"(delete a.b) + 1;", "(delete a.b) + 1;"},
      {"({}) instanceof C;", "({}) instanceof C;"},
      {"x = ({}) === y;", "x = ({}) === y;"},
      {"await (a || b);", "await (a || b);"},
      {"async function f() { await (async () => 1); }", "async function f() { await (async ()=>1); }"},
  });
}

TEST(Fixer, TargetRules) {
  run({
      {"a | (b & c);", "a | b & c;"},
      {"a | (b & c);", "a | (b & c);", false, TargetLanguage::Kotlin},
      {"a & (b | c);", "a & (b | c);", false, TargetLanguage::Kotlin},
      {"(a << b) << c;", "a << b << c;"},
      {"(a << b) << c;", "(a << b) << c;", false, TargetLanguage::Swift},
      {"a << (b << c);", "(a) << (b << c);", false, TargetLanguage::Swift},
  });
}

TEST(Fixer, Positions) {
  run({
      {"({}).x;", "({}).x;"},
      {"(function () {})();", "(function() {})();"},
      {"(class {});", "(class { });"},
      {"({ a } = b);", "({ a } = b);"},
      {"(-1).toString();", "(-1).toString();"},
      {"(a + b).c;", "(a + b).c;"},
      {"(a, b).c;", "(a, b).c;"},
      {"new (f())();", "new (f())();"},
      {"new (a.b());", "new (a.b());"},
      {"(new C).x;", "(new C).x;"},
      {"(new C()).x;", "new C().x;"},
      {"(a ? b : c)();", "(a ? b : c)();"},
      {"(a = b)();", "(a = b)();"},
      {"(() => 1)();", "(()=>1)();"},
      {"x = () => ({});", "x = ()=>({});"},
      // A type operator after an object literal, a function or a class where a statement or an
      // arrow's body begins: the operand alone in parentheses (else it would open a block).
      {"x = () => ({} as T);", "x = ()=>({}) as T;"},
      {"x = () => ({} satisfies T);", "x = ()=>({}) satisfies T;"},
      {"x = () => ({})!;", "x = ()=>({})!;"},
      {"x = () => ({ a: 1 } as const);", "x = ()=>({ a: 1 }) as const;"},
      {"x = () => ({} as T);", "x = ()=>({}) as T;", false, TargetLanguage::ArkTS},
      // Kotlin reads an object literal with a type as the type's construction: left as it is.
      {"x = () => ({} as T);", "x = ()=>{} as T;", false, TargetLanguage::Kotlin},
      {"x = () => (a as T);", "x = ()=>a as T;"},
      // What binds more loosely than a type operator written after it (a function turned into
      // an arrow among them) is put in parentheses: else the operator would end an arrow's block
      // body, or take only the last part of the operand.
      {"x = (() => {}) as T;", "x = (()=>{}) as T;"},
      {"x = (() => a) satisfies T;", "x = (()=>a) satisfies T;"},
      {"x = (a = b) as T;", "x = (a = b) as T;"},
      {"x = (a ? b : c) as T;", "x = (a ? b : c) as T;"},
      {"x = (a, b) as T;", "x = (a, b) as T;"},
      // A member of, or a call of, what a type operator gives keeps it in parentheses.
      {"(a as T).x;", "(a as T).x;"},
      {"(a satisfies T).x;", "(a satisfies T).x;"},
      {"(f as F)();", "(f as F)();"},
      {"x = (a as T).b.c;", "x = (a as T).b.c;"},
      {"x = () => (a, b);", "x = ()=>(a, b);"},
      {"export default (a, b);", "export default (a, b);"},
      {"export default (() => 1);", "export default (()=>1);"},
      {"f((a, b), c);", "f((a, b), c);"},
      {"[(a, b)];", "[ (a, b) ];"},
      {"x = { k: (a, b) };", "x = { k: (a, b) };"},
      {"x = (a, b);", "x = (a, b);"},
      {"x = y = (a, b);", "x = y = (a, b);"},
      {"(a ? b : c) ? d : e;", "(a ? b : c) ? d : e;"},
      {"for (const x of (a, b)) ;", "for (const x of (a, b));"},
      {"for (let i = ('a' in o); i; ) ;", "for(let i = ('a' in o); i;);"},
      {"for (; ('a' in o); ) ;", "for(; ('a' in o););"},
      {"((a)) + ((b));", "a + b;", true},
      {"(a + b) + (c);", "(a + b) + c;", true},
  });
}

TEST(Fixer, Sequences) {
  run({
      {"(a);", "a;", true},
      {"a, (1, b), c;", "a, b, c;", true},
      {"x = (1, 2, f);", "x = (1, f);", true},
      {"x = (0, f)();", "x = (0, f)();", true},
      {"f((0, g));", "f((0, g));", true},
      {"x = (1, function () {}, 2, f);", "x = (1, f);", true},
      {"x = (a(), 1, b(), f);", "x = (a(), b(), f);", true},
      {"x = (void a(), f);", "x = (a(), f);", true},
  });
}

TEST(Fixer, Statements) {
  run({
      {"if (a) { if (b) c; } else d;", "if (a) { if (b) c; } else d;"},
      {"if (a) if (b) c;", "if (a) { if (b) c; }"},
      {"if (a) while (b) if (c) d;", "if (a) { while(b)if (c) d; }"},
      {"class C { m() {}; ; }", "class C { m() {} }"},
  });
}

// The fixer that only adds, as a road that keeps the source's parentheses runs it: the
// parentheses around functions, arrows, classes and object literals are taken out (passes
// build and move such expressions), every other one stays, and so do comma sequences.
TEST(Fixer, AddingOnly) {
  class UnparenMoved : public visit::VisitMut {
   public:
    void visit_mut_expr(Expr& e) override {
      while (ParenExpr* p = e.get_if<ParenExpr>()) {
        const Expr& inner = *p->expr;
        if (!inner.is<ArrowExpr>() && !inner.is<FnExpr>() && !inner.is<ClassExpr>() && !inner.is<ObjectLit>()) break;
        e = take_expr(p->expr);
      }
      visit::visit_mut_children_with(e, *this);
    }
  };
  const struct {
    const char* source;
    const char* expected;
  } rows[] = {
      // Added where the text would read differently.
      {"x = a ?? (() => 1);", "x = a ?? (()=>1);"},
      {"x = (() => 1) || a;", "x = (()=>1) || a;"},
      {"x = typeof (() => {});", "x = typeof (()=>{});"},
      {"x = !(() => {});", "x = !(()=>{});"},
      {"x = (() => {}) ? a : b;", "x = (()=>{}) ? a : b;"},
      {"x = () => ({ a: 1 });", "x = ()=>({ a: 1 });"},
      {"({ a: 1 });", "({ a: 1 });"},
      {"(class {});", "(class { });"},
      {"(function () {});", "(function() {});"},
      {"f = (() => { return 2; }) as T;", "f = (()=>{ return 2; }) as T;"},
      // Not needed: left out.
      {"x = (() => 1);", "x = ()=>1;"},
      {"f((() => 1), ({}));", "f(()=>1, {});"},
      // Kept as they stand: redundant parentheses, sequences, a guarded `in` in a for head.
      {"x = (a.b) + (c);", "x = (a.b) + (c);"},
      {"x = (1, 2, f);", "x = (1, 2, f);"},
      {"a, (1, b), c;", "a, (1, b), c;"},
      {"[(a, b)];", "[ (a, b) ];"},
      {"for (let i = ('a' in o); i; ) ;", "for(let i = ('a' in o); i;);"},
      {"x = (a ? b : c) ? d : e;", "x = (a ? b : c) ? d : e;"},
      // A name, `this` or a literal at the head of a link (object, callee, operand, inside
      // kept parentheses), a statement's start among them: the link's own rules and the parts
      // after its head still come, in the link's context.
      {"a.b(() => ({}));", "a.b(()=>({}));"},
      {"this.m(() => ({}))[() => ({})];", "this.m(()=>({}))[()=>({})];"},
      {"f(a)(() => ({}));", "f(a)(()=>({}));"},
      {"new C(() => ({})).x;", "new C(()=>({})).x;"},
      {"a?.(() => ({}));", "a?.(()=>({}));"},
      {"x = a?.b ?? (() => 1);", "x = a?.b ?? (()=>1);"},
      {"x![y] = (() => {}) ? a : b;", "x![y] = (()=>{}) ? a : b;"},
      {"(x as T).y = () => ({});", "(x as T).y = ()=>({});"},
      {"(a)(() => ({}));", "(a)(()=>({}));"},
      {"a.b = function () {};", "a.b = function() {};"},
      {"1..toString(() => ({}));", "1..toString(()=>({}));"},
  };
  for (const auto& r : rows) {
    HygieneGlobals globals;
    HygieneGlobals::Scope scope(globals);
    Module m = parse_module(r.source);
    UnparenMoved u;
    u.visit_mut_module(m);
    Fixer f = Fixer::adding_only(TargetLanguage::ArkTS);
    f.visit_mut_module(m);
    EXPECT_EQ(print_js(m), r.expected) << r.source;
  }
}

TEST(Fixer, ParenthesisSpans) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  // A parenthesis taken out and needed again gets its old span back; a new one gets the span
  // of the expression it holds.
  Module m = parse_module("(a = b) + c; x = a + (b = c);");
  ExprStmt& first = m.body[0].as<Stmt>().as<ExprStmt>();
  SourceSpan paren_span = first.expr->as<BinExpr>().left->as<ParenExpr>().span;
  BinExpr& second = m.body[1].as<Stmt>().as<ExprStmt>().expr->as<AssignExpr>().right->as<BinExpr>();
  Expr inner = take_expr(second.right->as<ParenExpr>().expr);
  SourceSpan inner_span = span_of(inner);
  *second.right = std::move(inner);
  Fixer f(TargetLanguage::TypeScript);
  f.visit_mut_module(m);
  EXPECT_EQ(first.expr->as<BinExpr>().left->as<ParenExpr>().span, paren_span);
  EXPECT_EQ(second.right->as<ParenExpr>().span, inner_span);
}
