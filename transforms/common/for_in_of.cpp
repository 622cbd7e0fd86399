#include "transforms/common/for_in_of.h"

#include <string>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// A declaration of one plain name becomes a pattern of that name (the keyword goes with the
// declaration); any other head stays.
void convert_head(ForHead& left) {
  auto* decl = left.get_if<Box<VarDecl>>();
  if (!decl || (*decl)->decls.size() != 1) return;
  auto* id = (*decl)->decls[0].name.get_if<BindingIdent>();
  if (!id) return;
  BindingIdent binding = std::move(*id);
  left = ForHead(Box<Pat>(Pat(std::move(binding))));
}

const Stmt* stmt_of(const Stmt& s) { return &s; }
const Stmt* stmt_of(const ModuleItem& m) { return m.get_if<Stmt>(); }

// The loop a statement is, through its labels.
const Stmt& loop_of(const Stmt& s) {
  const Stmt* cur = &s;
  while (const auto* l = cur->get_if<LabeledStmt>()) cur = &*l->body;
  return *cur;
}

// The binding of a `var` head declaring one plain name, of a loop this pass lowers.
const BindingIdent* var_head(const Stmt& loop) {
  const ForHead* left = nullptr;
  if (const auto* in = loop.get_if<ForInStmt>()) left = &in->left;
  else if (const auto* of = loop.get_if<ForOfStmt>(); of && !of->is_await) left = &of->left;
  const auto* decl = left ? left->get_if<Box<VarDecl>>() : nullptr;
  if (!decl || (*decl)->kind != VarDeclKind::Var || (*decl)->decls.size() != 1) return nullptr;
  return (*decl)->decls[0].name.get_if<BindingIdent>();
}

// Which of the wanted names the walked nodes name; property names are not names.
class NameUses : public visit::SkipTypes<visit::Visit> {
 public:
  explicit NameUses(const absl::flat_hash_set<Atom>* wanted) : wanted_(wanted) {}
  absl::flat_hash_set<Atom> found;

  void visit_ident(const Ident& n) override {
    if (!wanted_ || wanted_->contains(n.sym)) found.insert(n.sym);
  }
  void visit_member_key(const MemberKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_children_with(n, static_cast<visit::Visit&>(*this));
  }
  void visit_prop_key(const PropKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_children_with(n, static_cast<visit::Visit&>(*this));
  }

 private:
  const absl::flat_hash_set<Atom>* wanted_;
};

// Adds the wanted names that a declaration statement declares.
void add_declared(const Stmt& s, const absl::flat_hash_set<Atom>& wanted, absl::flat_hash_set<Atom>& declared) {
  const auto* d = s.get_if<Decl>();
  if (!d) return;
  auto add = [&](Atom name) {
    if (wanted.contains(name)) declared.insert(name);
  };
  if (const auto* v = d->get_if<Box<VarDecl>>()) {
    for (const VarDeclarator& decl : (*v)->decls)
      if (const auto* b = decl.name.get_if<BindingIdent>()) add(b->id.sym);
  } else if (const auto* f = d->get_if<FnDecl>()) {
    add(f->ident.sym);
  } else if (const auto* c = d->get_if<ClassDecl>()) {
    add(c->ident.sym);
  }
}

}  // namespace

Box<Expr> make_call_with_expr_arg(std::string_view name, Box<Expr> arg) {
  return tk::call({.span = SourceSpan(),
                   .callee = tk::ident_expr({.span = SourceSpan(), .name = Atom(name)}),
                   .args = tk::args(std::move(arg))});
}

template <typename T>
void ForInOfLowering::find_outliving_var_heads(const List<T>& list) {
  struct Candidate {
    size_t at;
    const Stmt* loop;
    Atom name;
  };
  std::vector<Candidate> candidates;
  absl::flat_hash_set<Atom> names;
  for (size_t i = 0; i < list.size(); ++i) {
    const Stmt* s = stmt_of(list[i]);
    if (!s) continue;
    const Stmt& loop = loop_of(*s);
    if (const BindingIdent* b = var_head(loop)) {
      candidates.push_back({i, &loop, b->id.sym});
      names.insert(b->id.sym);
    }
  }
  if (candidates.empty()) return;
  // How many statements of the list name each head's name; the loop itself is one of them.
  std::vector<absl::flat_hash_set<Atom>> uses(list.size());
  absl::flat_hash_map<Atom, size_t> users;
  for (size_t i = 0; i < list.size(); ++i) {
    NameUses u(&names);
    visit::visit_with(list[i], u);
    for (const Atom& n : u.found) ++users[n];
    uses[i] = std::move(u.found);
  }
  absl::flat_hash_set<Atom> declared;
  size_t next = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (next < candidates.size() && candidates[next].at == i) {
      const Candidate& c = candidates[next++];
      if (users[c.name] > 1) var_heads_[c.loop] = declared.insert(c.name).second;
      continue;
    }
    if (const Stmt* s = stmt_of(list[i])) add_declared(*s, names, declared);
  }
}

void ForInOfLowering::visit_mut_stmts(List<Stmt>& list) {
  find_outliving_var_heads(list);
  toolkit::StmtInjector::visit_mut_stmts(list);
}

void ForInOfLowering::visit_mut_module_items(List<ModuleItem>& list) {
  find_outliving_var_heads(list);
  toolkit::StmtInjector::visit_mut_module_items(list);
}

void ForInOfLowering::lower_assigning_head(const Stmt& loop, ForHead& left, Box<Stmt>& body, bool keys) {
  Box<Expr> target;
  std::string base = keys ? "_key" : "_value";
  if (auto* pat = left.get_if<Box<Pat>>()) {
    if (auto* b = (*pat)->get_if<BindingIdent>()) {
      target = Box<Expr>(Expr(b->id));
      base = "_" + std::string(b->id.sym.str());
    } else if (auto* e = (*pat)->get_if<Box<Expr>>()) {
      target = std::move(*e);
    } else {
      return;  // a destructuring assignment
    }
  } else {
    auto it = var_heads_.find(&loop);
    if (it == var_heads_.end()) return;
    const bool declare = it->second;
    var_heads_.erase(it);
    BindingIdent& b = left.as<Box<VarDecl>>()->decls[0].name.as<BindingIdent>();
    if (declare) {
      // Unset until the first iteration: the binding is nullable.
      TsType type = b.type_ann ? std::move(*(*b.type_ann)->type_ann)
                               : TsType(TsKeywordType{SourceSpan(), keys ? TsKeywordKind::TsStringKeyword
                                                                         : TsKeywordKind::TsAnyKeyword});
      TsType optional(TsOptionalType{SourceSpan(), Box<TsType>(std::move(type))});
      BindingIdent declared{b.id, Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(std::move(optional))})};
      insert_before(tk::var_decl({.span = SourceSpan(),
                                  .kind = VarDeclKind::Var,
                                  .name = Pat(std::move(declared)),
                                  .init = tk::null_expr(SourceSpan())}));
    }
    target = Box<Expr>(Expr(b.id));
    base = "_" + std::string(b.id.sym.str());
  }
  // The loop variable hides no name that the loop reads.
  NameUses written(nullptr);
  visit::visit_with(loop, written);
  if (!fresh_) fresh_.emplace();
  Ident var = fresh_->make(base, SourceSpan());
  while (written.found.contains(var.sym)) var = fresh_->make(base, SourceSpan());

  left = ForHead(Box<Pat>(Pat(BindingIdent{var, std::nullopt})));
  List<Stmt> stmts;
  stmts.push_back(tk::expr_stmt(SourceSpan(), tk::assign({.span = SourceSpan(),
                                                          .op = AssignOperator::Assign,
                                                          .left = std::move(target),
                                                          .right = Box<Expr>(Expr(var))})));
  SourceSpan span;
  if (auto* block = body->get_if<BlockStmt>()) {
    span = block->span;
    for (Stmt& s : block->stmts) stmts.push_back(std::move(s));
  } else {
    stmts.push_back(std::move(*body));
  }
  body = Box<Stmt>(tk::block_stmt(span, std::move(stmts)));
}

void ForInOfLowering::leave_stmt(Stmt& s) {
  if (auto* in = s.get_if<ForInStmt>()) {
    lower_assigning_head(s, in->left, in->body, true);
    convert_head(in->left);
    in->right = make_call_with_expr_arg(kKeyIterator, std::move(in->right));
  } else if (auto* of = s.get_if<ForOfStmt>(); of && !of->is_await) {
    lower_assigning_head(s, of->left, of->body, false);
    Box<Expr> right = make_call_with_expr_arg(kValueIterator, std::move(of->right));
    convert_head(of->left);
    Stmt lowered(ForInStmt{of->span, std::move(of->left), std::move(right), std::move(of->body)});
    s = std::move(lowered);
  }
  toolkit::StmtInjector::leave_stmt(s);
}

void lower_for_in_of(List<ModuleItem>& items) {
  ForInOfLowering pass;
  visit::prime_walk(pass);
  pass.visit_mut_module_items(items);
}

}  // namespace zek::transforms
