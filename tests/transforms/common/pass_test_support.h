#pragma once
// Shared by the common-pass tests: the pass harness (tests/support/pass_harness.h) in the
// forms these tables use (sources parsed into modules, modules compared by their printed text
// with the printed parse of the expected source or with exact text), exact abort messages,
// and the determinism check (a pass run twice, and on eight threads at once, gives the same
// tree).
#include <functional>
#include <string>
#include <string_view>

#include "ast/nodes.h"
#include "common/comments.h"
#include "common/hygiene.h"

namespace zek::pass_test {

// Hygiene globals installed on the calling thread for the holder's lifetime.
struct HygieneHolder {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope{globals};
};

// TypeScript with JSX off; comments go to `comments` when given.
ast::Module parse(std::string_view src, CommentStore* comments = nullptr);
// The same, accepting reports of the one kind `allowed` (e.g. "ZEKTaggedTpl": the dialect
// reports tagged templates but still builds them, and bundled modules carry them).
ast::Module parse_allowing(std::string_view src, std::string_view allowed, CommentStore* comments = nullptr,
                          bool jsx = false);
// TypeScript with JSX on.
ast::Module parse_jsx(std::string_view src);

// The module equals the parse of `expected` when positions and contexts are ignored; on a
// difference both debug texts are reported under `label`.
void expect_module(const ast::Module& got, std::string_view expected, std::string_view label);

// The same comparison on the readable print, which keeps type annotations and type arguments
// (the minified print leaves them out): for passes that rewrite types.
void expect_module_with_types(const ast::Module& got, std::string_view expected, std::string_view label);

// The module printed as JavaScript/TypeScript (minified: no raw literal text reused).
std::string print(const ast::Module& m, bool minify);

// The module's printed text (not minified) is exactly `expected`: for output the parser
// does not accept as input (property initial values, names with a ":" ending...).
void expect_printed(const ast::Module& got, std::string_view expected, std::string_view label);

// The module printed as Kotlin, for the passes that shape Kotlin and Swift output only.
std::string print_kotlin(const ast::Module& m);

// `text` written as a C string literal's contents (newlines, quotes and backslashes escaped),
// for a failure message whose text can be pasted into a table.
std::string c_literal(std::string_view text);

// Debug text of a module, positions and contexts included.
std::string dump(const ast::Module& m);

// `op` throws InternalError whose message is exactly `message`.
void expect_abort(const std::function<void()>& op, std::string_view message, std::string_view label);

// Runs `pass` on fresh parses of `src`: twice in a row, then on eight threads at once, each
// run with its own hygiene globals; every result's full debug text must be the same.
void expect_deterministic(std::string_view src, const std::function<void(ast::Module&)>& pass,
                          std::string_view label, std::string_view allowed = {});
// The same for a pass that reads the parse's comments.
void expect_deterministic_with_comments(std::string_view src,
                                        const std::function<void(ast::Module&, CommentStore&)>& pass,
                                        std::string_view label, std::string_view allowed = {});

}  // namespace zek::pass_test
