#pragma once
// The pass tests' harness: source in, passes, printed text out. A source is parsed, resolved
// when the road asks for it, run through the passes in order (each over the whole module),
// put through the parenthesis fixer when asked, and printed as JavaScript/TypeScript, as
// Kotlin, ArkTS, C++ or Swift; the text is compared with the row's expected text, a failure
// showing both texts (with a line diff where they span several lines). A pass test reads as
// one table and one call:
//
//   const pass_test::Row kRows[] = {{"if branch", "if (c) x = y ** z;", "if (c) { ... }"}};
//   TEST(PowHoisting, Rows) { pass_test::expect_rows(kRows, {pass_test::walk<PowHoisting>()}); }
#include <concepts>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ast/nodes.h"
#include "common/comments.h"
#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "visit/visitors.h"

namespace zek::pass_test {

enum class Printer { Js, Kotlin, ArkTs, Cpp, Swift };

// How a row's expected text reads.
enum class Want {
  // Source text: it is parsed (and resolved and fixed, as the road says) and printed the same
  // way, and the two prints are compared minified, so raw literal spellings do not count.
  Source,
  // The printed text itself, exactly: for output the parser does not read back (Kotlin,
  // properties ending in ":", nested scope blocks of one label...).
  Text,
};

// The road a source takes through a test.
struct Road {
  bool jsx = false;
  // TypeScript without the dialect's restrictions (parameters need no type annotation...).
  bool loose = false;
  // Reports of this kind are accepted (the parse still builds the node): e.g. "ZEKTaggedTpl".
  std::string_view allowed_report = {};
  // The resolver runs before the passes, with the marks of the run.
  bool resolve = false;
  // The parenthesis fixer runs after the passes.
  bool fixer = false;
  Printer printer = Printer::Js;
  bool minify = false;
  Want want = Want::Source;
};

// The hygiene marks of a run: the resolver's, when the road resolves; passes that need the
// marks of a compile take them from here.
struct Marks {
  HygieneMark unresolved;
  HygieneMark top_level;
  // Fresh marks of the thread's current hygiene store.
  static Marks fresh();
};

// A pass as the harness runs it: a callable taking the module, or the module and the marks.
class Pass {
 public:
  template <typename F>
    requires std::invocable<F&, ast::Module&>
  Pass(F f) : run_([f = std::move(f)](ast::Module& m, const Marks&) mutable { f(m); }) {}
  template <typename F>
    requires(std::invocable<F&, ast::Module&, const Marks&> && !std::invocable<F&, ast::Module&>)
  Pass(F f) : run_(std::move(f)) {}
  void operator()(ast::Module& m, const Marks& marks) const { run_(m, marks); }

 private:
  std::function<void(ast::Module&, const Marks&)> run_;
};

// The pass that walks the module's items with a fresh visitor of type V.
template <typename V>
Pass walk() {
  return Pass([](ast::Module& m) {
    V pass;
    visit::visit_mut_with(m.body, pass);
  });
}

struct Row {
  const char* name;
  std::string_view src;
  std::string_view want;
};

// The module read from `src` on the road's syntax (comments to `comments` when given); a
// parse failure fails the calling test and gives an empty module.
ast::Module parse_module(std::string_view src, const Road& road = {}, CommentStore* comments = nullptr);

// Resolves the module with the marks.
void resolve(ast::Module& m, const Marks& marks);

// The parenthesis fixer of the TypeScript road.
void fix(ast::Module& m);

// The module printed with the road's printer. The fixer is a step of the road that run_road
// and expect_rows take; a module printed here is printed as it stands.
std::string print_module(const ast::Module& m, const Road& road = {});

// `src` through the road and the passes, printed. Runs in a hygiene store of its own.
std::string run_road(std::string_view src, std::span<const Pass> passes, const Road& road = {});

// The module (a pass's result for `src`, fixed already where the road fixes), printed, is
// `want` as the road reads it; on a difference both texts are reported under `label`. Needs
// the thread's hygiene store when the road resolves.
void expect_module(const ast::Module& got, std::string_view want, const Road& road, std::string_view label,
                   std::string_view src = {});

// Every row's source through the passes, printed, must be its expected text.
void expect_rows(std::span<const Row> rows, std::initializer_list<Pass> passes, const Road& road = {});

// One source and its expected text through `run`.
void expect_pass(std::string_view src, std::string_view expected, const Pass& run, const Road& road = {});

// The dialect reads no namespaces; this wraps the module's items in `namespace A.B { ... }`
// (after the statements of the first `keep` items, which stay at the top level).
void wrap_in_namespace(ast::Module& m, size_t keep = 0);

// Runs `f` with a hygiene store of its own installed on the thread.
void run_in_hygiene_scope(const std::function<void()>& f);

// A refusal walk's errors against a table row: `refused` lists each error's first message with
// the source text its span covers, in the order the walk reported them.
void expect_refused(std::string_view label, std::string_view src, const std::vector<Diagnostic>& errors,
                    std::span<const std::pair<std::string, std::string>> refused);

}  // namespace zek::pass_test
