#include "transforms/common/block_vars.h"

#include <algorithm>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <fmt/format.h>

#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// A `var` of the source: the function it belongs to (none for the module's top level) and the
// innermost block, loop head or switch case below that function holding it (none where it stands in
// the function's own body, where the target's variable lives as long as the source's).
struct BlockVar {
  SourceSpan span;
  const void* function = nullptr;
  const void* block = nullptr;
};

// Both walks over the module: the first (`checking` false) notes the vars and the names bound
// otherwise; the second reads each name of a noted var and refuses the var when the read stands
// in none of its blocks. The nodes around the walk (functions and blocks) are kept innermost last.
class BlockVarWalk final : public visit::SkipTypes<visit::Visit> {
 public:
  explicit BlockVarWalk(std::string_view target) : target_(target) {}

  absl::flat_hash_map<Atom, std::vector<BlockVar>> vars;
  absl::flat_hash_set<Atom> bound_otherwise;
  absl::flat_hash_set<Atom> refused;
  std::vector<Diagnostic> errors;
  bool checking = false;

  void visit_function(const Function& n) override {
    Frame frame(*this, &n, n.body ? &*n.body : nullptr);
    visit::visit_children_with(n, *this);
  }
  void visit_arrow_expr(const ArrowExpr& n) override {
    Frame frame(*this, &n, n.body->get_if<BlockStmt>());
    visit::visit_children_with(n, *this);
  }
  void visit_constructor(const Constructor& n) override {
    Frame frame(*this, &n, n.body ? &*n.body : nullptr);
    visit::visit_children_with(n, *this);
  }
  void visit_getter_prop(const GetterProp& n) override {
    Frame frame(*this, &n, n.body ? &*n.body : nullptr);
    visit::visit_children_with(n, *this);
  }
  void visit_setter_prop(const SetterProp& n) override {
    Frame frame(*this, &n, n.body ? &*n.body : nullptr);
    visit::visit_children_with(n, *this);
  }
  void visit_static_block(const StaticBlock& n) override {
    Frame frame(*this, &n, &n.body);
    visit::visit_children_with(n, *this);
  }

  void visit_block_stmt(const BlockStmt& n) override {
    if (&n == function_body_) {
      function_body_ = nullptr;
      return visit::visit_children_with(n, *this);
    }
    Enclosing block(*this, &n);
    visit::visit_children_with(n, *this);
  }
  // A statement standing alone where a block could stand (`if (c) var v = 1`) holds its
  // declaration as a block would.
  void visit_if_stmt(const IfStmt& n) override { enclosed(n); }
  void visit_while_stmt(const WhileStmt& n) override { enclosed(n); }
  void visit_do_while_stmt(const DoWhileStmt& n) override { enclosed(n); }
  void visit_labeled_stmt(const LabeledStmt& n) override { enclosed(n); }
  // A case's declarations are the case's own: reached from another case, they are not yet
  // made (ArkTS) or not there at all (Swift).
  void visit_switch_case(const SwitchCase& n) override { enclosed(n); }
  void visit_for_stmt(const ForStmt& n) override { enclosed(n); }
  void visit_for_in_stmt(const ForInStmt& n) override {
    Enclosing block(*this, &n);
    head(n.left);
    visit::visit_with(*n.right, *this);
    visit::visit_with(*n.body, *this);
  }
  void visit_for_of_stmt(const ForOfStmt& n) override {
    Enclosing block(*this, &n);
    head(n.left);
    visit::visit_with(*n.right, *this);
    visit::visit_with(*n.body, *this);
  }

  void visit_var_decl(const VarDecl& n) override {
    const bool source_var = n.kind == VarDeclKind::Var && !n.declare && !n.span.is_dummy();
    for (const VarDeclarator& d : n.decls) {
      binding_ = source_var ? Binding::Var : Binding::Other;
      visit::visit_with(d.name, *this);
      binding_ = Binding::Other;
      if (d.init) visit::visit_with(**d.init, *this);
    }
  }
  // The names of an assignment's pattern, and of a loop head that is no declaration, are reads.
  void visit_assign_expr(const AssignExpr& n) override {
    if (const auto* pat = n.left.get_if<Box<Pat>>()) {
      const Binding outer = std::exchange(binding_, Binding::None);
      visit::visit_with(**pat, *this);
      binding_ = outer;
    } else {
      visit::visit_with(n.left, *this);
    }
    visit::visit_with(*n.right, *this);
  }
  void visit_binding_ident(const BindingIdent& n) override {
    if (binding_ == Binding::None) return read(n.id);
    if (checking) return;
    if (binding_ == Binding::Other) {
      bound_otherwise.insert(n.id.sym);
      return;
    }
    const void* block = outer_.size() > frame_base_ ? outer_.back() : nullptr;
    vars[n.id.sym].push_back({n.id.span, function_, block});
  }

  void enter_expr(const Expr& n) override {
    if (const auto* id = n.get_if<Ident>()) read(*id);
  }
  void visit_prop(const Prop& n) override {
    if (const auto* id = n.get_if<Ident>()) read(*id);
    visit::visit_children_with(n, *this);
  }

  void visit_fn_decl(const FnDecl& n) override {
    bound(n.ident);
    visit::visit_children_with(n, *this);
  }
  void visit_class_decl(const ClassDecl& n) override {
    bound(n.ident);
    visit::visit_children_with(n, *this);
  }
  void visit_fn_expr(const FnExpr& n) override {
    if (n.ident) bound(*n.ident);
    visit::visit_with(*n.function, *this);
  }
  void visit_class_expr(const ClassExpr& n) override {
    if (n.ident) bound(*n.ident);
    visit::visit_with(*n.class_, *this);
  }
  void visit_import_named_specifier(const ImportNamedSpecifier& n) override { bound(n.local); }
  void visit_import_default_specifier(const ImportDefaultSpecifier& n) override { bound(n.local); }
  void visit_import_star_as_specifier(const ImportStarAsSpecifier& n) override { bound(n.local); }
  void visit_ts_enum_decl(const TsEnumDecl& n) override { bound(n.id); }

 private:
  enum class Binding : uint8_t { Other, Var, None };

  // Entering a function: its own body is no block of it.
  struct Frame {
    Frame(BlockVarWalk& w, const void* function, const BlockStmt* body)
        : w(w),
          function(std::exchange(w.function_, function)),
          body(std::exchange(w.function_body_, body)),
          base(std::exchange(w.frame_base_, w.outer_.size() + 1)),
          binding(std::exchange(w.binding_, Binding::Other)) {
      w.outer_.push_back(function);
    }
    ~Frame() {
      w.outer_.pop_back();
      w.function_ = function;
      w.function_body_ = body;
      w.frame_base_ = base;
      w.binding_ = binding;
    }
    BlockVarWalk& w;
    const void* function;
    const BlockStmt* body;
    size_t base;
    Binding binding;
  };
  struct Enclosing {
    Enclosing(BlockVarWalk& w, const void* node) : w(w) { w.outer_.push_back(node); }
    ~Enclosing() { w.outer_.pop_back(); }
    BlockVarWalk& w;
  };

  template <typename S>
  void enclosed(const S& n) {
    Enclosing block(*this, &n);
    visit::visit_children_with(n, *this);
  }
  void head(const ForHead& left) {
    if (const auto* pat = left.get_if<Box<Pat>>()) {
      const Binding outer = std::exchange(binding_, Binding::None);
      visit::visit_with(**pat, *this);
      binding_ = outer;
    } else {
      visit::visit_with(left, *this);
    }
  }
  void bound(const Ident& id) {
    if (!checking) bound_otherwise.insert(id.sym);
  }
  bool around(const void* node) const { return !node || std::ranges::find(outer_, node) != outer_.end(); }

  void read(const Ident& id) {
    if (!checking) return;
    const auto found = vars.find(id.sym);
    if (found == vars.end() || refused.contains(id.sym)) return;
    const std::vector<BlockVar>& decls = found->second;
    // A read outside the function is of another variable, as in the source.
    if (!around(decls.front().function)) return;
    for (const BlockVar& v : decls)
      if (!v.block || around(v.block)) return;
    refused.insert(id.sym);
    errors.push_back(Diagnostic::error(fmt::format("the `var` `{}` is used outside the block that declares it; in {} a "
                                                   "variable lives in its block only: declare it with `let` before "
                                                   "that block",
                                                   id.sym.str(), target_))
                         .with_span(decls.front().span));
  }

  std::string_view target_;
  std::vector<const void*> outer_;
  const void* function_ = nullptr;
  const BlockStmt* function_body_ = nullptr;
  size_t frame_base_ = 0;
  Binding binding_ = Binding::Other;
};

}  // namespace

std::vector<Diagnostic> refuse_vars_read_outside_their_block(const List<ModuleItem>& items, std::string_view target) {
  BlockVarWalk walk(target);
  visit::visit_with(items, walk);
  // Only a name that nothing else binds, declared in one function, is read with certainty.
  absl::erase_if(walk.vars, [&](const auto& entry) {
    const auto& [name, decls] = entry;
    if (walk.bound_otherwise.contains(name)) return true;
    return std::ranges::any_of(decls, [&](const BlockVar& v) { return v.function != decls.front().function; });
  });
  if (walk.vars.empty()) return {};
  walk.checking = true;
  visit::visit_with(items, walk);
  return std::move(walk.errors);
}

}  // namespace zek::transforms
