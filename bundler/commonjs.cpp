#include "bundler/commonjs.h"

#include <absl/container/flat_hash_set.h>

#include "ast/debug.h"
#include "ast/span.h"
#include "bundler/bundler.h"
#include "parser/entries.h"
#include "transforms/toolkit/build.h"
#include "utils/span_dropper.h"
#include "visit/visitors.h"

namespace zek::bundler {

namespace tk = zek::toolkit;
using namespace zek::ast;

namespace {

// `require("x")` calls, in the order their walk meets them (a call inside another call's
// arguments before the outer one).
// Module syntax and uses of CommonJS, the one never stopping the search for the other.
class ModuleDeclFinder final : public visit::SkipTypes<visit::Visit> {
 public:
  bool es_syntax_seen = false;
  bool commonjs_seen = false;
  // `import x = require(...)`, `export =` or `export as namespace`: module syntax that counts
  // as neither.
  bool other_module_syntax_seen = false;

  // Top-level items and the items of namespace bodies: module declarations count and are not
  // entered; those that TypeScript gives CommonJS meaning count as neither.
  void visit_module_item(const ModuleItem& n) override {
    const auto* d = n.get_if<ModuleDecl>();
    if (!d) {
      visit::visit_children_with(n, *this);
      return;
    }
    switch (d->kind()) {
      case ModuleDecl::Kind::TsImportEquals:
      case ModuleDecl::Kind::TsExportAssignment:
      case ModuleDecl::Kind::TsNamespaceExport: other_module_syntax_seen = true; return;
      default: es_syntax_seen = true;
    }
  }
  // require(...), module.x and exports.x, on the way out of them.
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, CallExpr, MemberExpr>();
  void leave_expr(const Expr& e) override {
    if (const auto* call = e.get_if<CallExpr>()) {
      const auto* callee = call->callee.get_if<Box<Expr>>();
      const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
      if (id && id->sym.str() == "require") commonjs_seen = true;
    } else if (const auto* m = e.get_if<MemberExpr>()) {
      const auto* id = m->obj->get_if<Ident>();
      if (id && (id->sym.str() == "module" || id->sym.str() == "exports")) commonjs_seen = true;
    }
  }
};

class CommonJsUseFinder final : public visit::SkipTypes<visit::Visit> {
 public:
  explicit CommonJsUseFinder(HygieneContext unresolved) : unresolved_(unresolved) {}
  std::optional<CommonJsUse> found;

  // The items after the one that holds the first use are not entered. (Statements are: a
  // method of theirs would nest per link of an else-if chain.)
  void visit_module_item(const ModuleItem& n) override {
    if (!found) visit::visit_children_with(n, *this);
  }
  // Calls and member reads are looked at on the way in: the hook keeps long chains of them in
  // one activation. The first use met in the walk's order is the one found.
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, CallExpr, MemberExpr>();
  void enter_expr(const Expr& e) override {
    if (found) return;
    if (const auto* n = e.get_if<CallExpr>()) {
      const auto* callee = n->callee.get_if<Box<Expr>>();
      const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
      const auto* lit = n->args.size() == 1 && !n->args[0].spread ? n->args[0].expr->get_if<Lit>() : nullptr;
      const auto* str = lit ? lit->get_if<Str>() : nullptr;
      if (id && id->sym.str() == "require" && id->span.ctxt == unresolved_ && str)
        found = CommonJsUse{n->span, id->sym, str->value};
    } else if (const auto* m = e.get_if<MemberExpr>()) {
      const auto* id = m->obj->get_if<Ident>();
      if (id && id->span.ctxt == unresolved_ && (id->sym.str() == "module" || id->sym.str() == "exports"))
        found = CommonJsUse{m->span, id->sym, std::nullopt};
    }
  }

 private:
  HygieneContext unresolved_;
};

class RequireCalls final : public visit::SkipTypes<visit::Visit> {
 public:
  explicit RequireCalls(HygieneContext unresolved) : unresolved_(unresolved) {}
  std::vector<RequiredSource> sources;
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, CallExpr>();
  void leave_expr(const Expr& e) override {
    const auto* call = e.get_if<CallExpr>();
    if (auto src = call ? required_source(*call, unresolved_) : std::nullopt)
      if (std::find_if(sources.begin(), sources.end(), [&](const RequiredSource& r) { return r.source == *src; }) ==
          sources.end())
        sources.push_back({*src, ast::span_of(*call->args[0].expr)});
  }

 private:
  HygieneContext unresolved_;
};

class RequireReplacer final : public visit::SkipTypes<visit::VisitMut> {
 public:
  using Replacement = std::function<std::optional<Expr>(const Atom&, SourceSpan)>;
  RequireReplacer(HygieneContext unresolved, const Replacement& replacement)
      : unresolved_(unresolved), replacement_(replacement) {}
  bool replaced = false;
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, CallExpr>();
  void leave_expr(Expr& e) override {
    auto* call = e.get_if<CallExpr>();
    if (!call) return;
    auto src = required_source(*call, unresolved_);
    if (!src) return;
    if (auto r = replacement_(*src, call->span)) {
      e = std::move(*r);
      replaced = true;
    }
  }

 private:
  HygieneContext unresolved_;
  const Replacement& replacement_;
};

class CjsDefaultRewriter final : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit CjsDefaultRewriter(HygieneContext ctxt) : ctxt_(ctxt) {}
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, Ident>();
  void leave_expr(Expr& e) override {
    auto* id = e.get_if<Ident>();
    if (!id || id->sym.str() != "default") return;
    SourceSpan span = id->span;
    e = std::move(*tk::member({.span = span,
                               .obj = Box<Expr>(Expr(ident_with_ctxt(Atom("module"), ctxt_))),
                               .prop = Atom("exports")}));
  }

 private:
  HygieneContext ctxt_;
};

// `module` and `exports` that name nothing the module declares become the wrapper's parameters.
class CjsContextRemapper final : public visit::SkipTypes<visit::VisitMut> {
 public:
  CjsContextRemapper(HygieneContext from, HygieneContext to) : from_(from), to_(to) {}
  void visit_mut_ident(Ident& n) override {
    if (n.span.ctxt != from_) return;
    const std::string_view s = n.sym.str();
    if (s == "module" || s == "exports") n.span.ctxt = to_;
  }

 private:
  HygieneContext from_, to_;
};

// Own text: the first `load()` of a module runs its body, every later one (and one met again
// inside a cycle, while the body still runs) gets the same `module.exports`. The record of
// each module lives in a map outside the function, keyed by the body function that `load`
// is bound to. With a true second argument the exports come in the shape an ES import of the
// whole module sees: the object itself when it says it was an ES module, else a copy of its
// own properties with the object as `default`.
constexpr std::string_view kRequireHelper = R"(var __vrxpack_modules__ = new Map();
function __vrxpack_require__(body, asNamespace) {
    var record = __vrxpack_modules__.get(body);
    if (!record) {
        record = { exports: {} };
        __vrxpack_modules__.set(body, record);
        body.call(record.exports, record, record.exports);
    }
    var exported = record.exports;
    if (!asNamespace || (exported && exported.__esModule)) {
        return exported;
    }
    var shaped = {};
    if (exported != null) {
        for (var key in exported) {
            if (key !== "default" && Object.prototype.hasOwnProperty.call(exported, key)) {
                shaped[key] = exported[key];
            }
        }
    }
    shaped.default = exported;
    return shaped;
}
)";

// Every name the items use, and those of them bound in the module's top-level context.
class NameScan final : public visit::Visit {
 public:
  explicit NameScan(HygieneContext top_level) : top_level_(top_level) {}
  absl::flat_hash_set<Atom> all, declared;
  void visit_ident(const Ident& n) override {
    all.insert(n.sym);
    if (n.span.ctxt == top_level_) declared.insert(n.sym);
  }

 private:
  HygieneContext top_level_;
};

List<ModuleItem> parse_helper() {
  SourceFileMap files;
  auto file = files.new_source_file(SourceName::custom("require"), std::string(kRequireHelper));
  if (!file) stop("failed to read the require helper");
  std::vector<parser::Error> recoverable;
  auto parsed = parser::parse_module_source(**file, parser::SourceSyntax::plain(), 1, nullptr, recoverable);
  if (!parsed) stop("failed to parse the require helper: " + parsed.error().message());
  utils::SpanDropper dropper(false);
  visit::visit_mut_with(parsed->body, dropper);
  return std::move(parsed->body);
}

}  // namespace

std::optional<CommonJsUse> find_commonjs_use(const List<ModuleItem>& items, HygieneContext unresolved) {
  CommonJsUseFinder find(unresolved);
  visit::visit_with(items, find);
  return find.found;
}

bool is_script_ext(std::string_view s) {
  return s.ends_with(".ets") || s.ends_with(".js") || s.ends_with(".ts");
}

std::optional<Atom> required_source(const CallExpr& call, HygieneContext unresolved) {
  auto* callee = call.callee.get_if<Box<Expr>>();
  auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
  if (!id || id->sym.str() != "require" || id->span.ctxt != unresolved) return std::nullopt;
  if (call.args.size() != 1 || call.args[0].spread) return std::nullopt;
  auto* lit = call.args[0].expr->get_if<Lit>();
  auto* str = lit ? lit->get_if<Str>() : nullptr;
  if (!str || is_script_ext(str->value.str())) return std::nullopt;
  return str->value;
}

bool is_es_module(const List<ModuleItem>& items) {
  ModuleDeclFinder find;
  visit::visit_with(items, find);
  // A script with no module syntax at all stays a CommonJS module even when it uses nothing of
  // CommonJS: loaded where it is imported, its code runs in import order beside the CommonJS
  // modules imported with it, where an ES module's code would run ahead of their loading.
  if (!find.es_syntax_seen && !find.commonjs_seen && !find.other_module_syntax_seen) return false;
  return find.es_syntax_seen || !find.commonjs_seen;
}

std::vector<RequiredSource> collect_required_sources(const List<ModuleItem>& items, HygieneContext unresolved) {
  RequireCalls calls(unresolved);
  visit::visit_with(items, calls);
  return std::move(calls.sources);
}

bool replace_require_calls(List<ModuleItem>& items, HygieneContext unresolved,
                           const std::function<std::optional<Expr>(const Atom&, SourceSpan)>& replacement) {
  RequireReplacer r(unresolved, replacement);
  visit::visit_mut_with(items, r);
  return r.replaced;
}

Box<Expr> load_call(const Ident& load, SourceSpan span, bool as_namespace) {
  List<ExprOrSpread> args;
  if (as_namespace) args.push_back(tk::arg(tk::bool_expr({.span = SourceSpan(), .value = true})));
  return tk::call({.span = span, .callee = Box<Expr>(Expr(load)), .args = std::move(args)});
}

List<ModuleItem> import_of_commonjs(const ImportDecl& import, const Ident& load) {
  List<ModuleItem> out;
  if (import.specifiers.empty()) {
    out.push_back(tk::item(tk::expr_stmt(import.span, load_call(load, import.span))));
    return out;
  }
  for (const auto& spec : import.specifiers) {
    Ident local;
    Box<Expr> value;
    if (auto* named = spec.get_if<ImportNamedSpecifier>()) {
      local = named->local;
      Atom name = named->local.sym;
      if (named->imported) {
        auto* imported = named->imported->get_if<Ident>();
        if (!imported) stop(std::string(kStringNamesMessage));
        name = imported->sym;
      }
      value = name.str() == "default" ? load_call(load, named->span)
                                      : tk::member({.span = named->span, .obj = load_call(load, named->span), .prop = name});
    } else if (auto* def = spec.get_if<ImportDefaultSpecifier>()) {
      local = def->local;
      value = load_call(load, def->span);
    } else {
      const auto& ns = spec.as<ImportStarAsSpecifier>();
      local = ns.local;
      value = load_call(load, ns.span, true);
    }
    out.push_back(tk::item(tk::var_decl(
        {.span = import.span, .kind = VarDeclKind::Const, .name = tk::binding(local), .init = std::move(value)})));
  }
  return out;
}

void rewrite_cjs_default(List<ModuleItem>& items, HygieneContext ctxt) {
  CjsDefaultRewriter r(ctxt);
  visit::visit_mut_with(items, r);
}

Stmt wrap_cjs_module(HygieneContext require_ctxt, HygieneContext from, HygieneContext to, HygieneContext top_level,
                     const Ident& load, Module module) {
  {
    CjsContextRemapper remap(from, to);
    visit::visit_mut_with(module.body, remap);
  }
  // A module that declares `module` or `exports` at its top level never reads the parameter
  // of that name, which would clash with its own binding in the function's scope: the
  // parameter takes a name the module does not use.
  NameScan names(top_level);
  visit::visit_with(module.body, names);
  List<Param> params;
  for (std::string_view base : {"module", "exports"}) {
    std::string name(base);
    if (names.declared.contains(Atom(base)))
      while (names.all.contains(Atom(name))) name += "_";
    params.push_back(Param{SourceSpan(), {}, tk::binding(ident_with_ctxt(Atom(name), to))});
  }
  List<Stmt> body;
  body.reserve(module.body.size());
  for (auto& item : module.body) {
    if (auto* d = item.get_if<ModuleDecl>())
      stop("internal error: entered unreachable code: module item found but is_es6 is false: " + debug_text(*d));
    body.push_back(std::move(item.as<Stmt>()));
  }
  Function fn;
  fn.params = std::move(params);
  fn.body = tk::block(module.span, std::move(body));
  Box<Expr> callee = tk::member({.span = SourceSpan(),
                                 .obj = Box<Expr>(Expr(ident_with_ctxt(Atom("__vrxpack_require__"), require_ctxt))),
                                 .prop = Atom("bind")});
  Box<Expr> init = tk::call(
      {.span = SourceSpan(),
       .callee = std::move(callee),
       .args = tk::args(tk::unary({.span = SourceSpan(), .op = UnaryOperator::Void, .arg = tk::num_expr({.span = SourceSpan(), .value = 0})}),
                        Box<Expr>(Expr(FnExpr{std::nullopt, Box<Function>(std::move(fn))})))});
  return tk::var_decl({.span = SourceSpan(), .kind = VarDeclKind::Var, .name = tk::binding(load), .init = std::move(init)});
}

List<ModuleItem> require_helper_items() {
  // Built by the first caller; concurrent first callers wait for it.
  static const List<ModuleItem> items = parse_helper();
  return items;
}

size_t after_directives(const List<ModuleItem>& items, bool calls_too) {
  size_t at = 0;
  while (at < items.size()) {
    auto* s = items[at].get_if<Stmt>();
    auto* es = s ? s->get_if<ExprStmt>() : nullptr;
    if (!es) break;
    auto* lit = es->expr->get_if<Lit>();
    auto* call = calls_too ? es->expr->get_if<CallExpr>() : nullptr;
    if (!(lit && lit->is<Str>()) && !(call && !call->callee.is<Box<Expr>>())) break;
    ++at;
  }
  return at;
}

void inject_require_helper(bool needed, List<ModuleItem>& items) {
  if (!needed) return;
  List<ModuleItem> helper = require_helper_items();
  const auto at = static_cast<std::ptrdiff_t>(after_directives(items, true));
  items.insert(items.begin() + at, std::make_move_iterator(helper.begin()), std::make_move_iterator(helper.end()));
}

}  // namespace zek::bundler
