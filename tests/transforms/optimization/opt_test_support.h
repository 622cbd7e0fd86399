#pragma once
// Shared by the optimizer tests: sources are parsed and resolved (so that free names carry the
// unresolved context), a pass runs, the parenthesis fixer runs, and the module is printed as
// JavaScript. Expected sources are printed the same way, so a table compares two printed
// texts. Complete programs are also run in Node, before and after, and their outputs compared.
#include <functional>
#include <string>
#include <string_view>

#include "ast/nodes.h"
#include "common/hygiene.h"

namespace zek::opt_test {

// Hygiene globals installed on the calling thread, and the marks a compile would use.
struct Env {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope{globals};
  HygieneMark unresolved;
  HygieneMark top_level;
  Env();
};

// Parses `src` as a module and resolves it with the environment's marks.
ast::Module parse(Env& env, std::string_view src);

// The module after the parenthesis fixer, printed (minified: raw literal text is not reused,
// so generated and parsed literals print alike; readable otherwise).
std::string print(ast::Module& m, bool minify = true);

// `src` parsed, resolved, printed.
std::string canonical(std::string_view src, bool minify = true);

using Pass = std::function<void(Env&, ast::Module&)>;

// `src` through the pass, printed.
std::string run_pass(const Pass& pass, std::string_view src, bool minify = true);

struct Case {
  const char* src;
  const char* want;
  // The source is a complete program that prints something: run it before and after in Node.
  bool run = false;
};

// For every case: the pass's output equals the printed expected source; for cases marked to
// run, Node prints the same for the source and for the output.
void check_table(const Pass& pass, const std::vector<Case>& cases);

// Runs each program in Node (one process for all of them) and returns what each printed, or
// "<node failed>".
std::vector<std::string> run_in_node(const std::vector<std::string>& programs);

}  // namespace zek::opt_test
