#pragma once
// CommonJS modules in a bundle. A module that uses CommonJS and no module syntax (is_es_module)
// is a CommonJS module when the bundler's `require` option is on: its body goes into a function that the
// runtime require helper runs once, on the first `load()` (what `require("./m")` and the
// imports of the module become), with `module` and `exports` as its parameters:
//
//     var load = __vrxpack_require__.bind(void 0, function(module, exports) { ...body... });
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "common/hygiene.h"

namespace zek::bundler {

// Whether a loaded module is an ES module: it has module syntax (an import or export of any
// kind but `import x = require(...)`, `export =` and `export as namespace`, at its top level or
// in a namespace body), or it has only those three and uses none of CommonJS (no call of
// `require`, no member of `module` or `exports`, wherever they stand). Otherwise, a plain
// script included, it is a CommonJS module.
bool is_es_module(const ast::List<ast::ModuleItem>& items);

// A use of CommonJS: a call of the unbound `require` with one string argument (the source it
// names), or a member of the unbound `module` or `exports` (the name).
struct CommonJsUse {
  SourceSpan span;
  Atom name;
  std::optional<Atom> required;
};
// The first one the items hold, wherever it stands (nested functions included).
std::optional<CommonJsUse> find_commonjs_use(const ast::List<ast::ModuleItem>& items, HygieneContext unresolved);

// Whether a specifier names a script file (".ets", ".js" or ".ts"), which stays a `require`.
bool is_script_ext(std::string_view specifier);

// The source of `require("x")`: a call of the unbound name `require` with one string argument
// that names no script file.
std::optional<Atom> required_source(const ast::CallExpr& call, HygieneContext unresolved);

// The sources the items require, in the order first met, each once, with the place of the
// first `require`'s specifier.
struct RequiredSource {
  Atom source;
  SourceSpan at;
};
std::vector<RequiredSource> collect_required_sources(const ast::List<ast::ModuleItem>& items, HygieneContext unresolved);

// Replaces each `require("x")` by what `replacement` gives for "x" (nothing leaves the call);
// returns whether any call was replaced.
bool replace_require_calls(ast::List<ast::ModuleItem>& items, HygieneContext unresolved,
                           const std::function<std::optional<ast::Expr>(const Atom& src, SourceSpan call_span)>& replacement);

// `load()` of the module whose load function is `load`: its exports object, or with
// `as_namespace` the object an ES import of the whole module sees.
ast::Box<ast::Expr> load_call(const ast::Ident& load, SourceSpan span, bool as_namespace = false);

// The statements an import of a CommonJS module becomes: `load();` for an import of nothing,
// else one `const` per name (`const d = load()` for the default, `const a = load().a`,
// `const ns = load(true)`).
ast::List<ast::ModuleItem> import_of_commonjs(const ast::ImportDecl& import, const ast::Ident& load);

// Each expression that is the bare name `default` becomes `module.exports`, `module` in `ctxt`.
void rewrite_cjs_default(ast::List<ast::ModuleItem>& items, HygieneContext ctxt);

// The one statement a CommonJS module becomes: `module` and `exports` of the `from` context take
// the `to` context (the parameters'), and the body goes into the function bound to `load`;
// `top_level` is the context of the module's own top-level bindings. A module declaration
// among the items stops the run.
ast::Stmt wrap_cjs_module(HygieneContext require_ctxt, HygieneContext from, HygieneContext to, HygieneContext top_level,
                          const ast::Ident& load, ast::Module module);

// The runtime require helper's items (parsed once per process, every span empty), copied.
ast::List<ast::ModuleItem> require_helper_items();

// With `needed`, puts a copy of the helper's items in front of `items`, after their leading
// directives and `super(...)` or `import(...)` calls.
void inject_require_helper(bool needed, ast::List<ast::ModuleItem>& items);

// The position after the leading directives ("use strict" and other string statements) and,
// with `calls_too`, the leading statements that call `super` or `import`.
size_t after_directives(const ast::List<ast::ModuleItem>& items, bool calls_too = false);

}  // namespace zek::bundler
