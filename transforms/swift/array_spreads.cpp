#include "transforms/swift/array_spreads.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "transforms/toolkit/build.h"
#include "visit/visitors.h"

namespace zek::swift {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// What a spread operand plainly is.
enum class Spread : uint8_t { String, Other };

Spread kind_of_type(const TsType& t) {
  if (const auto* k = t.get_if<TsKeywordType>()) return k->kind == TsKeywordKind::TsStringKeyword ? Spread::String : Spread::Other;
  if (const auto* l = t.get_if<TsLitType>()) return l->lit.is<Str>() ? Spread::String : Spread::Other;
  if (const auto* p = t.get_if<TsParenthesizedType>()) return kind_of_type(*p->type_ann);
  return Spread::Other;
}

bool has_spread(const ArrayLit& a) {
  return std::ranges::any_of(a.elems, [](const Opt<ExprOrSpread>& e) { return e && e->spread; });
}

bool has_hole(const ArrayLit& a) {
  return std::ranges::any_of(a.elems, [](const Opt<ExprOrSpread>& e) { return !e; });
}

bool is_spread_array(const Expr& e) {
  const auto* a = e.get_if<ArrayLit>();
  return a && has_spread(*a) && !has_hole(*a);
}

// The names a function (or the module) binds at its own level, by what each plainly holds: a
// name bound more than once, or in a way that says nothing, holds anything. Nested functions and
// classes bind for themselves; no expression binds a name outside one.
using Frame = absl::flat_hash_map<Atom, Spread>;

class FrameNames final : public visit::SkipTypes<visit::Visit> {
 public:
  FrameNames(Frame& frame, const std::vector<const Frame*>& outer) : frame_(frame), outer_(outer) {}
  void add(Atom name, Spread kind) {
    auto [it, fresh] = frame_.emplace(name, kind);
    if (!fresh && it->second != kind) it->second = Spread::Other;
  }
  void add_pattern(const Pat& p) {
    if (const auto* b = p.get_if<BindingIdent>()) {
      add(b->id.sym, b->type_ann ? kind_of_type(*(*b->type_ann)->type_ann) : Spread::Other);
    } else if (const auto* a = p.get_if<AssignPat>()) {
      const auto* b = a->left->get_if<BindingIdent>();
      if (b && b->type_ann) add(b->id.sym, kind_of_type(*(*b->type_ann)->type_ann));
      else if (b) add(b->id.sym, kind_of_value(*a->right));
      else add_pattern(*a->left);
    } else if (const auto* r = p.get_if<RestPat>()) {
      if (const auto* b = r->arg->get_if<BindingIdent>()) add(b->id.sym, Spread::Other);
      else add_pattern(*r->arg);
    } else if (const auto* a = p.get_if<ArrayPat>()) {
      for (const auto& e : a->elems)
        if (e) add_pattern(*e);
    } else if (const auto* o = p.get_if<ObjectPat>()) {
      for (const auto& prop : o->props) {
        if (const auto* kv = prop.get_if<KeyValuePatProp>()) add_pattern(*kv->value);
        else if (const auto* as = prop.get_if<AssignPatProp>()) add(as->key.sym, Spread::Other);
        else if (const auto* rest = prop.get_if<RestPat>()) add_pattern(*rest->arg);
      }
    }
  }
  Spread kind_of_value(const Expr& e) const;

  void visit_var_declarator(const VarDeclarator& d) override {
    const auto* b = d.name.get_if<BindingIdent>();
    if (!b || b->type_ann || !d.init) return add_pattern(d.name);
    add(b->id.sym, kind_of_value(**d.init));
  }
  void visit_fn_decl(const FnDecl& n) override { add(n.ident.sym, Spread::Other); }
  void visit_class_decl(const ClassDecl& n) override { add(n.ident.sym, Spread::Other); }
  void visit_catch_clause(const CatchClause& n) override {
    if (n.param) add_pattern(*n.param);
    visit::visit_with(n.body, *this);
  }
  void visit_expr(const Expr&) override {}

 private:
  Frame& frame_;
  const std::vector<const Frame*>& outer_;
};

// What a name holds, looked up from the innermost frame out.
Spread lookup(const std::vector<const Frame*>& frames, const Frame* own, Atom name) {
  if (own)
    if (auto it = own->find(name); it != own->end()) return it->second;
  for (auto f = frames.rbegin(); f != frames.rend(); ++f)
    if (auto it = (*f)->find(name); it != (*f)->end()) return it->second;
  return Spread::Other;
}

// The string methods whose result is a string whatever they are called on.
bool gives_string(std::string_view method) {
  static const absl::flat_hash_set<std::string_view> kMethods = {
      "toUpperCase", "toLowerCase", "toLocaleUpperCase", "toLocaleLowerCase", "trim", "trimStart", "trimEnd",
      "padStart",    "padEnd",      "repeat",            "substring",         "substr", "charAt", "toString",
      "join",        "normalize",   "replaceAll",        "toFixed"};
  return kMethods.contains(method);
}

Spread kind_of(const Expr& e, const std::vector<const Frame*>& frames, const Frame* own) {
  switch (e.kind()) {
    case ExprKind::Lit: return e.as<Lit>().is<Str>() ? Spread::String : Spread::Other;
    case ExprKind::Tpl: return Spread::String;
    case ExprKind::Paren: return kind_of(*e.as<ParenExpr>().expr, frames, own);
    case ExprKind::TsAs: return kind_of_type(*e.as<TsAsExpr>().type_ann);
    case ExprKind::TsTypeAssertion: return kind_of_type(*e.as<TsTypeAssertion>().type_ann);
    case ExprKind::TsNonNull: return kind_of(*e.as<TsNonNullExpr>().expr, frames, own);
    case ExprKind::Ident: return lookup(frames, own, e.as<Ident>().sym);
    case ExprKind::Call: {
      const auto* callee = e.as<CallExpr>().callee.get_if<Box<Expr>>();
      const auto* m = callee ? (*callee)->get_if<MemberExpr>() : nullptr;
      const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
      if (prop && gives_string(prop->sym.str())) return Spread::String;
      const auto* fn = callee ? (*callee)->get_if<Ident>() : nullptr;
      return fn && fn->sym.str() == "String" ? Spread::String : Spread::Other;
    }
    default: return Spread::Other;
  }
}

Spread FrameNames::kind_of_value(const Expr& e) const { return kind_of(e, outer_, &frame_); }

// An operand written before `.member`: a name, a member, a call or a literal as it stands,
// anything else in parentheses.
Box<Expr> as_object(Box<Expr> e) {
  switch (e->kind()) {
    case ExprKind::Ident:
    case ExprKind::Member:
    case ExprKind::Call:
    case ExprKind::Paren:
    case ExprKind::Lit:
    case ExprKind::Tpl:
    case ExprKind::This:
    case ExprKind::Array: return e;
    default: return tk::paren(SourceSpan(), std::move(e));
  }
}

class ArraySpreads final : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, ArrayLit>();
  std::vector<Diagnostic> errors;

  ArraySpreads(const Module& m, bool runtime_arrays) : module_(m), runtime_arrays_(runtime_arrays) {}

  // The names each function binds are read only when a spread asks what a name holds: the
  // scopes around the walk are kept as the nodes that open them.
  void visit_mut_function(Function& n) override {
    scopes_.push_back({&n, std::nullopt});
    SkipTypes::visit_mut_function(n);
    scopes_.pop_back();
  }
  void visit_mut_arrow_expr(ArrowExpr& n) override {
    scopes_.push_back({&n, std::nullopt});
    SkipTypes::visit_mut_arrow_expr(n);
    scopes_.pop_back();
  }
  void visit_mut_constructor(Constructor& n) override {
    scopes_.push_back({&n, std::nullopt});
    SkipTypes::visit_mut_constructor(n);
    scopes_.pop_back();
  }

  // Where the joined arrays stand alone, they need no parentheses.
  void visit_mut_var_declarator(VarDeclarator& n) override {
    if (n.init) bare(**n.init);
    SkipTypes::visit_mut_var_declarator(n);
  }
  void visit_mut_return_stmt(ReturnStmt& n) override {
    if (n.arg) bare(**n.arg);
    SkipTypes::visit_mut_return_stmt(n);
  }
  void visit_mut_assign_expr(AssignExpr& n) override {
    bare(*n.right);
    SkipTypes::visit_mut_assign_expr(n);
  }
  void visit_mut_expr_or_spread(ExprOrSpread& n) override {
    if (!n.spread) bare(*n.expr);
    SkipTypes::visit_mut_expr_or_spread(n);
  }
  void visit_mut_paren_expr(ParenExpr& n) override {
    bare(*n.expr);
    SkipTypes::visit_mut_paren_expr(n);
  }

  void leave_expr(Expr& e) override {
    auto* a = e.get_if<ArrayLit>();
    if (!a || !has_spread(*a) || has_hole(*a)) return;
    if (runtime_arrays_) {
      for (const auto& el : a->elems) {
        if (!el || !el->spread) continue;
        errors.push_back(Diagnostic::error("a spread in an array literal of the runtime's ZEKArray arrays cannot be "
                                           "written as Swift")
                             .with_span(*el->spread));
        break;
      }
      return;
    }
    const bool alone = bare_.erase(&e) > 0;
    e = *join(std::move(*a), alone);
  }

 private:
  // A scope of the walk: the node that opens it, and once asked, the names it binds.
  using Opener = std::variant<const Function*, const ArrowExpr*, const Constructor*>;
  struct Scope {
    Opener opener;
    std::optional<Frame> names;
  };

  // The frames from the module's out to the innermost scope, each read once.
  const std::vector<const Frame*>& frames() {
    frames_.clear();
    if (!module_frame_) {
      module_frame_.emplace();
      FrameNames names(*module_frame_, frames_);
      for (const ModuleItem& item : module_.body) {
        if (const auto* s = item.get_if<Stmt>()) visit::visit_with(*s, names);
        else if (const auto* d = item.get_if<ModuleDecl>(); d && d->is<ExportDecl>())
          visit::visit_with(d->as<ExportDecl>().decl, names);
      }
    }
    frames_.push_back(&*module_frame_);
    for (Scope& scope : scopes_) {
      if (!scope.names) {
        scope.names.emplace();
        FrameNames names(*scope.names, frames_);
        std::visit([&](const auto* n) { collect(names, *n); }, scope.opener);
      }
      frames_.push_back(&*scope.names);
    }
    return frames_;
  }
  static void collect(FrameNames& names, const Function& n) {
    for (const Param& p : n.params) names.add_pattern(p.pat);
    if (n.body) visit::visit_with(*n.body, names);
  }
  static void collect(FrameNames& names, const ArrowExpr& n) {
    for (const Pat& p : n.params) names.add_pattern(p);
    if (const auto* b = n.body->get_if<BlockStmt>()) visit::visit_with(*b, names);
  }
  static void collect(FrameNames& names, const Constructor& n) {
    for (const CtorParam& p : n.params)
      if (const auto* plain = p.get_if<Param>()) names.add_pattern(plain->pat);
    if (n.body) visit::visit_with(*n.body, names);
  }

  void bare(const Expr& e) {
    if (is_spread_array(e)) bare_.insert(&e);
  }

  // The parts of the literal joined: Array(first) + [plain, ...] + next...
  Box<Expr> join(ArrayLit a, bool alone) {
    const SourceSpan span = a.span;
    std::vector<Box<Expr>> parts;
    List<Opt<ExprOrSpread>> run;
    auto end_run = [&] {
      if (run.empty()) return;
      parts.push_back(Box<Expr>(Expr(ArrayLit{SourceSpan(), std::move(run)})));
      run = List<Opt<ExprOrSpread>>();
    };
    for (auto& el : a.elems) {
      if (!el->spread) {
        run.push_back(std::move(el));
        continue;
      }
      end_run();
      Box<Expr> operand = std::move(el->expr);
      if (kind_of(*operand, frames(), nullptr) == Spread::String) {
        // s.unicodeScalars.map(String.init): one string for each code point.
        Box<Expr> scalars = tk::member({.span = SourceSpan(), .obj = as_object(std::move(operand)), .prop = Atom("unicodeScalars")});
        Box<Expr> each = tk::member({.span = SourceSpan(), .obj = tk::ident_expr({.span = SourceSpan(), .name = Atom("String")}),
                                     .prop = Atom("init")});
        parts.push_back(tk::call({.span = SourceSpan(),
                                  .callee = tk::member({.span = SourceSpan(), .obj = std::move(scalars), .prop = Atom("map")}),
                                  .args = tk::args(std::move(each))}));
      } else if (parts.empty()) {
        parts.push_back(tk::call({.span = SourceSpan(),
                                  .callee = tk::ident_expr({.span = SourceSpan(), .name = Atom("Array")}),
                                  .args = tk::args(std::move(operand))}));
      } else {
        parts.push_back(std::move(operand));
      }
    }
    end_run();
    Box<Expr> joined = std::move(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i)
      joined = tk::bin({.span = SourceSpan(), .op = BinaryOperator::Add, .left = std::move(joined), .right = std::move(parts[i])});
    if (parts.size() == 1 || alone) return joined;
    return tk::paren(span, std::move(joined));
  }

  const Module& module_;
  bool runtime_arrays_;
  std::vector<Scope> scopes_;
  std::optional<Frame> module_frame_;
  std::vector<const Frame*> frames_;
  // The literals standing where their joined parts need no parentheses.
  absl::flat_hash_set<const Expr*> bare_;
};

}  // namespace

std::vector<Diagnostic> write_array_spreads(Module& module, bool runtime_arrays, const std::vector<char>& walk) {
  ArraySpreads pass(module, runtime_arrays);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (i >= walk.size() || walk[i]) visit::visit_mut_with(module.body[i], pass);
  return std::move(pass.errors);
}

}  // namespace zek::swift
