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

// The child of expression `n` that is no value where it stands (a callee, an object, a tested
// type, typeof's operand, a tag, a class given type arguments), if any: a bare name there stays
// a name.
const Expr* unvalued_child(const Expr& n) {
  switch (n.kind()) {
    case Expr::Kind::New: return n.as<NewExpr>().callee.get();
    case Expr::Kind::Member: return n.as<MemberExpr>().obj.get();
    case Expr::Kind::Call: {
      const auto* callee = n.as<CallExpr>().callee.get_if<Box<Expr>>();
      return callee ? callee->get() : nullptr;
    }
    case Expr::Kind::Bin: {
      const BinExpr& b = n.as<BinExpr>();
      return b.op == BinaryOperator::InstanceOf ? b.right.get() : nullptr;
    }
    case Expr::Kind::Unary: {
      const UnaryExpr& u = n.as<UnaryExpr>();
      return u.op == UnaryOperator::TypeOf ? u.arg.get() : nullptr;
    }
    case Expr::Kind::TaggedTpl: return n.as<TaggedTpl>().tag.get();
    // A class given type arguments is a type (`Box<Int>.self`), not a metatype to specialise.
    case Expr::Kind::TsInstantiation: return n.as<TsInstantiation>().expr.get();
    default: return nullptr;
  }
}

// What the rewrite could change, read before it: the type tests, and whether a bare name (an
// expression or a shorthand property) where the rewrite takes it for a value reads a name
// that a class declaration binds. The names of a module that reads no class name that way
// need not be told apart: none becomes a metatype, whatever else binds it.
class RewriteCandidates final : public visit::SkipTypes<visit::Visit> {
 public:
  static constexpr std::uint64_t kEnterExprKinds = SwiftInstanceofRewriter::kEnterExprKinds |
                                                   SwiftInstanceofRewriter::kLeaveExprKinds;
  bool type_tests = false;

  void enter_expr(const Expr& n) override {
    if (const auto* id = n.get_if<Ident>()) return read(id->sym);
    if (const auto* b = n.get_if<BinExpr>(); b && b->op == BinaryOperator::InstanceOf) type_tests = true;
    keep(unvalued_child(n));
  }
  void visit_prop(const Prop& n) override {
    if (const auto* id = n.get_if<Ident>()) return read(id->sym);
    visit::visit_children_with(n, *this);
  }
  void visit_class_decl(const ClassDecl& n) override {
    declared_.insert(n.ident.sym);
    SkipTypes::visit_class_decl(n);
  }
  void visit_class(const Class& n) override {
    keep(n.super_class ? n.super_class->get() : nullptr);
    SkipTypes::visit_class(n);
  }
  void visit_export_default_expr(const ExportDefaultExpr& n) override {
    keep(n.expr.get());
    SkipTypes::visit_export_default_expr(n);
  }
  void visit_decorator(const Decorator& n) override {
    ++decorators_;
    visit::visit_children_with(n, *this);
    --decorators_;
  }
  void visit_ts_expr_with_type_args(const TsExprWithTypeArgs&) override {}
  // Whether some name that a class declaration binds is read as a value: read more often than
  // it is kept as a name. Every read kept is a read too, so the totals tell.
  bool reads_a_class() const {
    if (declared_.empty()) return false;
    const auto declared = [&](const Atom& a) { return declared_.contains(a); };
    return std::ranges::count_if(read_, declared) > std::ranges::count_if(kept_, declared);
  }

 private:
  // Every name read, and the names of the reads where the rewrite keeps a bare name as it is
  // (each of which the walk then reads too); a decorator's names are no values either way.
  void read(const Atom& a) {
    if (decorators_ == 0) read_.push_back(a);
  }
  void keep(const Expr* e) {
    if (const auto* id = e ? e->get_if<Ident>() : nullptr; id && decorators_ == 0) kept_.push_back(id->sym);
  }
  std::vector<Atom> read_;
  std::vector<Atom> kept_;
  absl::flat_hash_set<Atom> declared_;
  int decorators_ = 0;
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

void SwiftInstanceofRewriter::enter_expr(Expr& n) { keep(unvalued_child(n)); }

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
