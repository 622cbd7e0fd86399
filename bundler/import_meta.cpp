/*
 * Walks a module's body with a mutating visitor that swaps matching meta properties for one shared
 * identifier, then builds the constant that identifier refers to. The visitor's `replaced` flag
 * joins the two steps, since without a replacement neither the hook nor the insertion runs.
 */
#include "bundler/import_meta.h"

#include "bundler/commonjs.h"
#include "transforms/toolkit/build.h"
#include "visit/visitors.h"

namespace zek::bundler {

namespace tk = zek::toolkit;
using namespace zek::ast;

namespace {

// Type positions are walked too: an expression inside a type can hold `import.meta`.
class ImportMetaInliner final : public visit::VisitMut {
 public:
  explicit ImportMetaInliner(Ident binding) : binding_(std::move(binding)) {}
  bool replaced = false;
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, MetaPropExpr>();
  // The kind has to be tested before the assignment, which destroys the node `meta` points into.
  void leave_expr(Expr& e) override {
    if (auto* meta = e.get_if<MetaPropExpr>(); meta && meta->kind == MetaPropName::ImportMeta) {
      e = Expr(binding_);
      replaced = true;
    }
  }

 private:
  Ident binding_;
};

}  // namespace

bool inline_import_meta(Module& m, const BundleHook& hook, const HookModuleInfo& info) {
  // The fresh mark keeps this name apart from a variable the source itself calls `importMeta`.
  Ident binding = ident_with_ctxt(Atom("importMeta"), HygieneContext::empty().apply_mark(HygieneMark::fresh()));
  ImportMetaInliner inliner(binding);
  visit::visit_mut_with(m.body, inliner);
  if (!inliner.replaced) return false;
  auto props = hook.import_meta_props(m.span, info);
  // The body has already changed by now, so the answer is true even without properties.
  if (!props) return true;
  ObjectLit obj;
  obj.span = m.span;
  for (auto& p : *props) obj.props.push_back(ObjectLitItem(Box<Prop>(Prop(std::move(p)))));
  ModuleItem decl = tk::item(tk::var_decl({.span = m.span,
                                           .kind = VarDeclKind::Const,
                                           .name = tk::binding(binding),
                                           .init = Box<Expr>(Expr(std::move(obj)))}));
  // Inserting after the walk means the hook's own expressions are not searched for `import.meta`.
  m.body.insert(m.body.begin() + static_cast<std::ptrdiff_t>(after_directives(m.body)), std::move(decl));
  return true;
}

}  // namespace zek::bundler
