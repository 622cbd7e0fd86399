#include "transforms/common/for_in_of.h"

#include <string>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "transforms/toolkit/build.h"
#include "utils/module_idents.h"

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

// The name of a `var` head declaring one plain name, of a loop this pass lowers.
std::vector<Atom> var_head_name(const Stmt& loop) {
  const ForHead* left = nullptr;
  if (const auto* in = loop.get_if<ForInStmt>()) left = &in->left;
  else if (const auto* of = loop.get_if<ForOfStmt>(); of && !of->is_await) left = &of->left;
  const auto* decl = left ? left->get_if<Box<VarDecl>>() : nullptr;
  if (!decl || (*decl)->kind != VarDeclKind::Var || (*decl)->decls.size() != 1) return {};
  const auto* b = (*decl)->decls[0].name.get_if<BindingIdent>();
  if (!b) return {};
  return {b->id.sym};
}

}  // namespace

namespace {
Box<Expr> call_with_expr_arg(Atom name, Box<Expr> arg) {
  return tk::call({.span = SourceSpan(),
                   .callee = tk::ident_expr({.span = SourceSpan(), .name = std::move(name)}),
                   .args = tk::args(std::move(arg))});
}
}  // namespace

Box<Expr> make_call_with_expr_arg(std::string_view name, Box<Expr> arg) { return call_with_expr_arg(Atom(name), std::move(arg)); }

namespace {

const Stmt* list_stmt(const Stmt& s) { return &s; }
const Stmt* list_stmt(const ModuleItem& m) { return m.get_if<Stmt>(); }

// Whether some element of the list is (through its labels) a loop of this pass with a `var`
// head: the lists without one, nearly all, need no search for outliving heads.
template <typename T>
bool has_var_head_loop(const List<T>& list) {
  for (const T& el : list) {
    const Stmt* s = list_stmt(el);
    while (s && s->is<LabeledStmt>()) s = &*s->as<LabeledStmt>().body;
    if (s && !var_head_name(*s).empty()) return true;
  }
  return false;
}

}  // namespace

template <typename T>
void ForInOfLowering::find_outliving_var_heads(const List<T>& list) {
  if (!has_var_head_loop(list)) return;
  for (auto& [loop, before] : outliving_var_heads(list, var_head_name)) var_heads_.insert_or_assign(loop, std::move(before));
}

namespace {
Stmt as_list_elem(Stmt s, const Stmt*) { return s; }
ModuleItem as_list_elem(Stmt s, const ModuleItem*) { return ModuleItem(std::move(s)); }
}  // namespace

// Lists nested in an element are walked (and take their declarations) before the loop that
// the element is ends, so what is waiting once the element is walked belongs in front of it.
// The list is rebuilt only from the first element that has any.
template <typename T>
void ForInOfLowering::walk_list(List<T>& list) {
  List<T> out;
  bool rebuilt = false;
  for (size_t i = 0; i < list.size(); ++i) {
    if constexpr (std::is_same_v<T, ModuleItem>) {
      // An item passed over makes no declaration: it stays as it is, where it is.
      if (passes_over(list, i)) {
        if (rebuilt) out.push_back(std::move(list[i]));
        continue;
      }
    }
    visit::visit_mut_with(list[i], static_cast<visit::VisitMut&>(*this));
    if (!rebuilt && declared_.empty()) continue;
    if (!rebuilt) {
      out.reserve(list.size() + declared_.size());
      for (size_t k = 0; k < i; ++k) out.push_back(std::move(list[k]));
      rebuilt = true;
    }
    for (Stmt& d : declared_) out.push_back(as_list_elem(std::move(d), &list[i]));
    declared_.clear();
    out.push_back(std::move(list[i]));
  }
  if (rebuilt) list = std::move(out);
}

void ForInOfLowering::visit_mut_stmts(List<Stmt>& list) {
  find_outliving_var_heads(list);
  walk_list(list);
}

bool ForInOfLowering::walks_elements_only(const List<Stmt>& list) const { return !has_var_head_loop(list); }

void ForInOfLowering::visit_mut_module_items(List<ModuleItem>& list) {
  find_outliving_var_heads(list);
  walk_list(list);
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
    BindingIdent& b = left.as<Box<VarDecl>>()->decls[0].name.as<BindingIdent>();
    const bool declare = !it->second.contains(b.id.sym);
    var_heads_.erase(it);
    if (declare) {
      // Unset until the first iteration: the binding is nullable.
      TsType type = b.type_ann ? std::move(*(*b.type_ann)->type_ann)
                               : TsType(TsKeywordType{SourceSpan(), keys ? TsKeywordKind::TsStringKeyword
                                                                         : TsKeywordKind::TsAnyKeyword});
      TsType optional(TsOptionalType{SourceSpan(), Box<TsType>(std::move(type))});
      BindingIdent declared{b.id, Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(std::move(optional))})};
      declared_.push_back(tk::var_decl({.span = SourceSpan(),
                                  .kind = VarDeclKind::Var,
                                  .name = Pat(std::move(declared)),
                                  .init = tk::null_expr(SourceSpan())}));
    }
    target = Box<Expr>(Expr(b.id));
    base = "_" + std::string(b.id.sym.str());
  }
  // The loop variable hides no name that the loop reads.
  utils::NameTextCollector written;
  visit::visit_with(loop, written);
  if (!fresh_) fresh_.emplace();
  Ident var = fresh_->make(base, SourceSpan());
  while (written.names.contains(var.sym)) var = fresh_->make(base, SourceSpan());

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
    static const Atom key_iterator(kKeyIterator);
    in->right = call_with_expr_arg(key_iterator, std::move(in->right));
  } else if (auto* of = s.get_if<ForOfStmt>(); of && !of->is_await) {
    lower_assigning_head(s, of->left, of->body, false);
    static const Atom value_iterator(kValueIterator);
    Box<Expr> right = call_with_expr_arg(value_iterator, std::move(of->right));
    convert_head(of->left);
    Stmt lowered(ForInStmt{of->span, std::move(of->left), std::move(right), std::move(of->body)});
    s = std::move(lowered);
  }
}

void lower_for_in_of(List<ModuleItem>& items) {
  ForInOfLowering pass;
  visit::prime_walk(pass);
  pass.visit_mut_module_items(items);
}

}  // namespace zek::transforms
