// The walks of the console, global-function, declaration-file, availability and conformance
// passes, where they depart from the generic walk. Each row lists the identifiers the pass
// reaches, in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pass_test_support.h"
#include "transforms/common/availability_attrs.h"
#include "transforms/common/console_calls.h"
#include "transforms/common/declaration_files.h"
#include "transforms/common/global_functions.h"
#include "transforms/common/interface_conformance.h"

namespace zek::transforms {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;

template <typename Pass>
class Recording : public Pass {
 public:
  using Pass::Pass;
  void visit_mut_ident(Ident& n) override {
    seen += (seen.empty() ? "" : " ") + n.sym.to_string();
    Pass::visit_mut_ident(n);
  }
  std::string seen;
};

// The availability pass does not enter decorator expressions: it marks each decorator list it
// reaches with "@" and the list's length.
class RecordingAvailability : public Recording<AvailabilityAttrRewriter> {
 public:
  using Recording::Recording;
  void visit_mut_decorators(List<Decorator>& n) override {
    if (!n.empty()) seen += (seen.empty() ? "@" : " @") + std::to_string(n.size());
    AvailabilityAttrRewriter::visit_mut_decorators(n);
  }
};

struct Case {
  const char* pass;
  const char* src;
  const char* want;
};

std::string walk(std::string_view pass, Module& m) {
  auto run = [&](auto&& p) {
    for (auto& item : m.body) visit::visit_mut_with(item, p);
    return p.seen;
  };
  if (pass == "console-call") return run(Recording<ConsoleCallRewriter>(TargetLanguage::Kotlin));
  if (pass == "console-log") return run(Recording<ConsoleLogRewriter>("a.ts", nullptr, TargetLanguage::Kotlin));
  if (pass == "global-fn") return run(Recording<GlobalFunctionRewriter>(TargetLanguage::Kotlin));
  if (pass == "global-fn-arkts") return run(Recording<GlobalFunctionRewriter>(TargetLanguage::ArkTS));
  if (pass == "decl-maps") return run(Recording<DeclarationRewriter>());
  if (pass == "availability") return run(RecordingAvailability("ZEKAndroid"));
  if (pass == "conformance") return run(Recording<ErrorCodeDeclRewriter>(TargetLanguage::Kotlin));
  if (pass == "conformance-swift") return run(Recording<ErrorCodeDeclRewriter>(TargetLanguage::Swift));
  return "?";
}

TEST(WalkOrder, DeclarationAndConsolePasses) {
  HygieneHolder h;
  const Case cases[] = {
      // Callee, then arguments; type arguments are not entered.
      {"console-call", "f<T>(a, g<U>(b));", "f a g b"},
      // A call that already carries a position is walked as any other (nothing inside it is
      // rewritten: see console_calls_test).
      {"console-log", "console.log(x(), ' at a:1'); y(z);", "console log x y z"},
      // Callee, arguments, then type arguments; a wrapped call is not entered.
      {"global-fn", "f<T>(a); o.consoleDebugError(JSON.parse(s));", "f a T"},
      {"global-fn-arkts", "f(a); let v: T = g(b);", "v T"},
      // Of an interface, only its members.
      {"decl-maps", "interface I<T> extends J<K> { m: M } let v: V;", "m M v V"},
      // A function's own decorators are filtered before anything of it is walked; then come its
      // parameters (decorators, pattern), its decorators and its body. Types are not entered.
      {"availability", "@d @e class C { @f m(@p a: A) { g; } }", "C @2 m @1 a @1 g"},
      // The decorator lists of a parameter property and an auto accessor are met like any other,
      // and rewritten without the filter; a plain parameter's list is filtered.
      {"availability", "class C { constructor(@p public a, @q b) {} @r accessor c = 1; }", "C constructor @1 a @1 b c @1"},
      // The same for a function declaration.
      {"availability", "@d function f(@p a, @q @r b): R { e; }", "f @1 a @2 b @1 e"},
      // Its type parameters, heritage and members (not its name).
      {"conformance", "interface I<T> extends J<K> { m: M }", "T J K m M"},
      // On Swift, interfaces are not entered at all.
      {"conformance-swift", "interface I<T> extends J<K> { m: M } class C implements I { n = 1; }", "C n I"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    EXPECT_EQ(walk(c.pass, m), c.want) << c.pass << ": " << c.src;
  }
}

}  // namespace
}  // namespace zek::transforms
