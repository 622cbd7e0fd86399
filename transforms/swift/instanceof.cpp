#include "transforms/swift/instanceof.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "transforms/common/bound_names.h"
#include "transforms/swift/markers.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

// GENERIC_TYPE_SELF as A, at the name's place.
Box<Expr> metatype_of(const Ident& id) {
  Box<Expr> cast = toolkit::make_generic_self_cast(toolkit::make_ts_type_ref(id.sym.str(), id.span));
  cast->as<TsAsExpr>().span = id.span;
  return cast;
}

// What the rewrite could change, read before it: the type tests, and whether a bare name (an
// expression or a shorthand property) reads a name that a class declaration binds. The names
// of a module that reads no class name that way need not be told apart: none becomes a
// metatype, whatever else binds it.
class RewriteCandidates final : public visit::SkipTypes<visit::Visit> {
 public:
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, BinExpr, Ident>();
  bool type_tests = false;

  void enter_expr(const Expr& n) override {
    if (const auto* id = n.get_if<Ident>()) return read_.push_back(id->sym);
    if (n.as<BinExpr>().op == BinaryOperator::InstanceOf) type_tests = true;
  }
  void visit_prop(const Prop& n) override {
    if (const auto* id = n.get_if<Ident>()) return read_.push_back(id->sym);
    visit::visit_children_with(n, *this);
  }
  void visit_class_decl(const ClassDecl& n) override {
    declared_.insert(n.ident.sym);
    SkipTypes::visit_class_decl(n);
  }
  bool reads_a_class() const {
    return !declared_.empty() && std::ranges::any_of(read_, [&](Atom a) { return declared_.contains(a); });
  }

 private:
  std::vector<Atom> read_;
  absl::flat_hash_set<Atom> declared_;
};

}  // namespace

void SwiftInstanceofRewriter::visit_mut_module_items(List<ModuleItem>& items) {
  classes_.clear();
  kept_.clear();
  made_metatypes_ = made_type_tests_ = false;
  RewriteCandidates candidates;
  for (const auto& item : items) visit::visit_with(item, candidates);
  if (candidates.reads_a_class()) {
    // Any other binding of the name counts here, a function, namespace or shorthand pattern
    // key included; a class declared twice is still a class.
    const transforms::BoundNames names = transforms::collect_bound_names(items);
    for (const auto& [c, count] : names.classes)
      if (!names.others.contains(c) && !names.functions.contains(c) && !names.enums.contains(c) &&
          !names.shorthand_pattern_keys.contains(c) && !names.namespaces.contains(c))
        classes_.insert(c);
  } else if (!candidates.type_tests) {
    return;
  }
  SkipTypes<VisitMut>::visit_mut_module_items(items);
}

bool SwiftInstanceofRewriter::is_class_value(const Expr& e) const {
  const auto* id = e.get_if<Ident>();
  return id && classes_.contains(id->sym);
}

template <typename N>
void SwiftInstanceofRewriter::walk_keeping(N& n, const Expr* kept) {
  if (!kept || !is_class_value(*kept)) return visit::visit_mut_children_with(n, *this);
  kept_.insert(kept);
  visit::visit_mut_children_with(n, *this);
  kept_.erase(kept);
}

void SwiftInstanceofRewriter::keep(const Expr* kept) {
  if (kept && is_class_value(*kept)) kept_.insert(kept);
}

void SwiftInstanceofRewriter::enter_expr(Expr& n) {
  switch (n.kind()) {
    case Expr::Kind::New: return keep(n.as<NewExpr>().callee.get());
    case Expr::Kind::Member: return keep(n.as<MemberExpr>().obj.get());
    case Expr::Kind::Call: {
      const auto* callee = n.as<CallExpr>().callee.get_if<Box<Expr>>();
      return keep(callee ? callee->get() : nullptr);
    }
    case Expr::Kind::Bin: {
      const BinExpr& b = n.as<BinExpr>();
      return keep(b.op == BinaryOperator::InstanceOf ? b.right.get() : nullptr);
    }
    case Expr::Kind::Unary: {
      const UnaryExpr& u = n.as<UnaryExpr>();
      return keep(u.op == UnaryOperator::TypeOf ? u.arg.get() : nullptr);
    }
    case Expr::Kind::TaggedTpl: return keep(n.as<TaggedTpl>().tag.get());
    // A class given type arguments is a type (`Box<Int>.self`), not a metatype to specialise.
    case Expr::Kind::TsInstantiation: return keep(n.as<TsInstantiation>().expr.get());
    default: return;
  }
}

void SwiftInstanceofRewriter::leave_expr(Expr& n) {
  if (const auto* id = n.get_if<Ident>()) {
    const bool kept = !kept_.empty() && kept_.erase(&n) > 0;
    if (decorators_ == 0 && classes_.contains(id->sym) && !kept) {
      n = std::move(*metatype_of(*id));
      made_metatypes_ = true;
    }
    return;
  }
  auto* bin = n.get_if<BinExpr>();
  if (!bin || bin->op != BinaryOperator::InstanceOf) return;
  static const Atom self("self");
  const SourceSpan span = bin->span;
  Box<Expr> metatype(MemberExpr{SourceSpan(), std::move(bin->right), MemberKey(Ident{SourceSpan(), self, false})});
  List<ExprOrSpread> args;
  args.reserve(2);
  args.push_back(ExprOrSpread{std::nullopt, std::move(bin->left)});
  args.push_back(ExprOrSpread{std::nullopt, std::move(metatype)});
  Box<Expr> call = zekios_call("instanceof", std::move(args));
  call->as<CallExpr>().span = span;
  n = std::move(*call);
  made_type_tests_ = true;
}

void SwiftInstanceofRewriter::visit_mut_decorator(Decorator& n) {
  ++decorators_;
  visit::visit_mut_children_with(n, *this);
  --decorators_;
}

// { A } holds the class as a value under its name.
void SwiftInstanceofRewriter::visit_mut_prop(Prop& n) {
  if (const auto* id = n.get_if<Ident>(); id && decorators_ == 0 && classes_.contains(id->sym)) {
    Box<Expr> value = metatype_of(*id);
    n = Prop(KeyValueProp{PropKey(*id), std::move(value)});
    made_metatypes_ = true;
    return;
  }
  visit::visit_mut_children_with(n, *this);
}

void SwiftInstanceofRewriter::visit_mut_class(Class& n) {
  walk_keeping(n, n.super_class ? n.super_class->get() : nullptr);
}
void SwiftInstanceofRewriter::visit_mut_export_default_expr(ExportDefaultExpr& n) { walk_keeping(n, n.expr.get()); }

}  // namespace zek::swift
