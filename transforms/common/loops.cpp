#include "transforms/common/loops.h"

#include <string>

#include <fmt/format.h>

#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "transforms/base/resolver.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "utils/expr_predicates.h"
#include "utils/module_idents.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

std::string_view target_name(TargetLanguage t) {
  switch (t) {
    case TargetLanguage::Kotlin: return "Kotlin";
    case TargetLanguage::Swift: return "Swift";
    case TargetLanguage::ArkTS: return "ArkTS";
    case TargetLanguage::TypeScript: return "TypeScript";
    case TargetLanguage::Cpp: return "Cpp";
  }
  return "unknown";
}

// Interned once per process.
Atom scope_label(TargetLanguage t) {
  static const Atom kotlin(kKotlinScopeLabel), swift(kSwiftScopeLabel);
  if (t == TargetLanguage::Kotlin) return kotlin;
  if (t == TargetLanguage::Swift) return swift;
  unreachable(std::string("Unsupported target language: ") + std::string(target_name(t)));
}

// Whether a closure (a function, arrow, class or accessor) inside the walked nodes names one
// of `names`. Any name of that text counts, a shadowing one too: a copy too many costs a
// little output, a copy too few changes what the program does.
class CaptureFinder : public visit::Visit {
 public:
  explicit CaptureFinder(const absl::flat_hash_set<Atom>& names) : names_(names) {}
  // The names a closure names.
  absl::flat_hash_set<Atom> found;

  void visit_ident(const Ident& n) override {
    if (closures_ > 0 && names_.contains(n.sym)) found.insert(n.sym);
  }
  // Property names are no references; only computed keys are walked.
  void visit_member_key(const MemberKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_children_with(n, static_cast<visit::Visit&>(*this));
  }
  void visit_prop_key(const PropKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_children_with(n, static_cast<visit::Visit&>(*this));
  }
  void visit_function(const Function& n) override { in_closure(n); }
  void visit_arrow_expr(const ArrowExpr& n) override { in_closure(n); }
  void visit_class(const Class& n) override { in_closure(n); }
  void visit_getter_prop(const GetterProp& n) override { in_closure(n); }
  void visit_setter_prop(const SetterProp& n) override { in_closure(n); }

 private:
  template <typename N>
  void in_closure(const N& n) {
    auto inside = toolkit::scoped_set(closures_, closures_ + 1);
    visit::visit_children_with(n, static_cast<visit::Visit&>(*this));
  }

  const absl::flat_hash_set<Atom>& names_;
  unsigned closures_ = 0;
};

// A name with the binding's own context, so that it stays the source's name.
Ident source_name(Atom sym, HygieneContext ctxt) { return Ident{SourceSpan().with_ctxt(ctxt), sym, false}; }

// `kind a = x, b = y;` from (name, value) pairs, with the type annotations given.
Stmt declare(VarDeclKind kind, std::vector<std::pair<Pat, Box<Expr>>> pairs) {
  List<VarDeclarator> decls;
  decls.reserve(pairs.size());
  for (auto& [name, init] : pairs)
    decls.push_back(tk::declarator({.span = SourceSpan(), .name = std::move(name), .init = std::move(init)}));
  return tk::var_decls({.span = SourceSpan(), .kind = kind, .decls = std::move(decls)});
}

Pat binding_with_type(Ident id, const Opt<Box<TsTypeAnn>>& type_ann) {
  return Pat(BindingIdent{std::move(id), type_ann ? Opt<Box<TsTypeAnn>>(toolkit::clone(*type_ann)) : std::nullopt});
}

Stmt assign_stmt(const Ident& to, Box<Expr> value) {
  return tk::expr_stmt(SourceSpan(), tk::assign({.span = SourceSpan(),
                                                 .op = AssignOperator::Assign,
                                                 .left = Box<Expr>(Expr(to)),
                                                 .right = std::move(value)}));
}

const Stmt* stmt_of(const Stmt& s) { return &s; }
const Stmt* stmt_of(const ModuleItem& m) { return m.get_if<Stmt>(); }
Stmt* stmt_of(Stmt& s) { return &s; }
Stmt* stmt_of(ModuleItem& m) { return m.get_if<Stmt>(); }
Stmt as_elem(Stmt s, const Stmt*) { return s; }
ModuleItem as_elem(Stmt s, const ModuleItem*) { return ModuleItem(std::move(s)); }

// The loop a statement is, through its labels.
template <typename S>
S& loop_of(S& s) {
  S* cur = &s;
  while (auto* l = cur->template get_if<LabeledStmt>()) cur = &*l->body;
  return *cur;
}

// Which of the wanted names the walked nodes name; property names are not names.
class NameUses : public visit::SkipTypes<visit::Visit> {
 public:
  explicit NameUses(const absl::flat_hash_set<Atom>& wanted) : wanted_(wanted) {}
  absl::flat_hash_set<Atom> found;

  void visit_ident(const Ident& n) override {
    if (wanted_.contains(n.sym)) found.insert(n.sym);
  }
  void visit_member_key(const MemberKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_children_with(n, static_cast<visit::Visit&>(*this));
  }
  void visit_prop_key(const PropKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_children_with(n, static_cast<visit::Visit&>(*this));
  }

 private:
  const absl::flat_hash_set<Atom>& wanted_;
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

// The names of a three-clause loop's `var` head, when every binding of it is a plain name.
std::vector<Atom> for_var_head_names(const Stmt& loop) {
  const auto* f = loop.get_if<ForStmt>();
  const auto* head = f && f->init ? f->init->get_if<Box<VarDecl>>() : nullptr;
  if (!head || (*head)->kind != VarDeclKind::Var) return {};
  std::vector<Atom> names;
  for (const VarDeclarator& d : (*head)->decls) {
    const auto* b = d.name.get_if<BindingIdent>();
    if (!b) return {};
    names.push_back(b->id.sym);
  }
  return names;
}

// A head name that a closure in the loop names, with the type annotation its binding wrote.
struct HeadName {
  Ident id;
  const Opt<Box<TsTypeAnn>>* type_ann;
};

}  // namespace

template <typename T>
OutlivingVarHeads outliving_var_heads(const List<T>& list, VarHeadNames head_names) {
  struct Candidate {
    size_t at;
    const Stmt* loop;
    std::vector<Atom> names;
  };
  std::vector<Candidate> candidates;
  absl::flat_hash_set<Atom> wanted;
  for (size_t i = 0; i < list.size(); ++i) {
    const Stmt* s = stmt_of(list[i]);
    if (!s) continue;
    const Stmt& loop = loop_of(*s);
    std::vector<Atom> names = head_names(loop);
    if (names.empty()) continue;
    wanted.insert(names.begin(), names.end());
    candidates.push_back({i, &loop, std::move(names)});
  }
  OutlivingVarHeads out;
  if (candidates.empty()) return out;
  // The statements naming each name, other than loops declaring it in their own heads.
  absl::flat_hash_map<Atom, size_t> users;
  size_t next = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    NameUses u(wanted);
    visit::visit_with(list[i], u);
    if (next < candidates.size() && candidates[next].at == i) {
      for (const Atom& n : candidates[next].names) u.found.erase(n);
      ++next;
    }
    for (const Atom& n : u.found) ++users[n];
  }
  absl::flat_hash_set<Atom> declared;
  next = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (next < candidates.size() && candidates[next].at == i) {
      const Candidate& c = candidates[next++];
      bool outlives = false;
      for (const Atom& n : c.names) outlives = outlives || users.contains(n);
      if (!outlives) continue;
      absl::flat_hash_set<Atom> before;
      for (const Atom& n : c.names)
        if (!declared.insert(n).second) before.insert(n);
      out.emplace(c.loop, std::move(before));
      continue;
    }
    if (const Stmt* s = stmt_of(list[i])) add_declared(*s, wanted, declared);
  }
  return out;
}

template OutlivingVarHeads outliving_var_heads(const List<Stmt>&, VarHeadNames);
template OutlivingVarHeads outliving_var_heads(const List<ModuleItem>&, VarHeadNames);

// ---- LoopBodyRewriter

bool LoopBodyRewriter::continues_this_loop(const Stmt& s) const {
  const auto* c = s.get_if<ContinueStmt>();
  if (!c) return false;
  if (!c->label) return inner_loops_ == 0;
  for (const Atom& l : labels_)
    if (l == c->label->sym) return true;
  return false;
}

void LoopBodyRewriter::rewrite_stmts(List<Stmt>& list) {
  visit::prime_walk(*this);
  visit_mut_stmts(list);
}

void LoopBodyRewriter::visit_mut_stmts(List<Stmt>& list) {
  size_t found = 0;
  for (Stmt& s : list) {
    // A `continue` of this loop has nothing to walk; it is handled in the list below.
    if (continues_this_loop(s)) ++found;
    else visit::visit_mut_with(s, static_cast<visit::VisitMut&>(*this));
  }
  if (found == 0) return;
  List<Stmt> out;
  out.reserve(list.size() + found);
  for (Stmt& s : list) {
    if (continues_this_loop(s))
      for (const Stmt& step : step_) out.push_back(toolkit::clone(step));
    out.push_back(std::move(s));
  }
  list = std::move(out);
}

void LoopBodyRewriter::enter_stmt(Stmt& s) {
  if (utils::is_loop_stmt(s)) ++inner_loops_;
}

void LoopBodyRewriter::leave_stmt(Stmt& s) {
  if (utils::is_loop_stmt(s)) {
    --inner_loops_;
    return;
  }
  // Reached only outside statement lists: a branch of an `if`, the body of a label or `with`.
  if (continues_this_loop(s)) {
    List<Stmt> both;
    for (const Stmt& step : step_) both.push_back(toolkit::clone(step));
    both.push_back(std::move(s));
    s = tk::block_stmt(SourceSpan(), std::move(both));
  }
}

// ---- LoopsLowering

void LoopsLowering::enter_stmt(Stmt& s) {
  if (s.is<ForStmt>()) {
    closures_at_loop_.push_back(closures_);
    return;
  }
  if (!s.is<LabeledStmt>()) return;
  std::vector<Atom> labels;
  const Stmt* cur = &s;
  while (const auto* l = cur->get_if<LabeledStmt>()) {
    labels.push_back(l->label.sym);
    cur = &*l->body;
  }
  // Inner labels of a chain find the loop already recorded by the outermost one.
  if (cur->is<ForStmt>() && !loop_labels_.contains(cur)) loop_labels_.emplace(cur, std::move(labels));
}

void LoopsLowering::leave_stmt(Stmt& s) {
  if (s.is<ForStmt>()) {
    std::vector<Atom> labels;
    if (auto it = loop_labels_.find(&s); it != loop_labels_.end()) {
      labels = std::move(it->second);
      loop_labels_.erase(it);
    }
    // Entered through the interface, a loop may be left without having been entered: it is
    // then taken to hold a closure.
    bool closures = true;
    if (!closures_at_loop_.empty()) {
      closures = closures_ != closures_at_loop_.back();
      closures_at_loop_.pop_back();
    }
    lower_for(s, std::move(labels), closures);
    return;
  }
  if (const auto* l = s.get_if<LabeledStmt>(); l && scope_blocks_.contains(&*l->body)) move_label_inside(s);
}

// Whether some element of the list is (through its labels) a three-clause loop with a `var`
// head: the lists without one, nearly all, need no search for outliving heads.
template <typename T>
bool has_for_var_head(const List<T>& list) {
  for (const T& el : list) {
    const Stmt* s = stmt_of(el);
    const auto* f = s ? loop_of(*s).template get_if<ForStmt>() : nullptr;
    const auto* head = f && f->init ? f->init->template get_if<Box<VarDecl>>() : nullptr;
    if (head && (*head)->kind == VarDeclKind::Var) return true;
  }
  return false;
}

template <typename T>
void LoopsLowering::hoist_outliving_var_heads(List<T>& list) {
  if (!has_for_var_head(list)) return;
  OutlivingVarHeads heads = outliving_var_heads(list, for_var_head_names);
  if (heads.empty()) return;
  made_new_syntax_ = true;
  List<T> out;
  out.reserve(list.size() + heads.size());
  for (T& el : list) {
    Stmt* s = stmt_of(el);
    Stmt* loop = s ? &loop_of(*s) : nullptr;
    auto it = loop ? heads.find(loop) : heads.end();
    if (it != heads.end()) {
      ForStmt& f = loop->as<ForStmt>();
      VarDecl& head = *f.init->as<Box<VarDecl>>();
      // One statement per binding, in order: a declaration, or an assignment where the list
      // declared the name before.
      for (VarDeclarator& d : head.decls) {
        const Ident id = d.name.as<BindingIdent>().id;
        if (!it->second.contains(id.sym)) {
          out.push_back(as_elem(tk::var_decl({.span = d.span, .kind = VarDeclKind::Var, .name = std::move(d.name),
                                              .init = std::move(d.init)}),
                                &el));
        } else if (d.init) {
          out.push_back(as_elem(assign_stmt(id, std::move(*d.init)), &el));
        }
      }
      f.init.reset();
    }
    out.push_back(std::move(el));
  }
  list = std::move(out);
}

visit::Flow LoopsLowering::enter_stmts(List<Stmt>& list) {
  hoist_outliving_var_heads(list);
  return visit::Flow::Descend;
}

bool LoopsLowering::walks_elements_only(const List<Stmt>& list) const { return !has_for_var_head(list); }

visit::Flow LoopsLowering::enter_module_items(List<ModuleItem>& list) {
  hoist_outliving_var_heads(list);
  return visit::Flow::Descend;
}

void LoopsLowering::lower_for(Stmt& s, std::vector<Atom> labels, bool closures) {
  ForStmt& f = s.as<ForStmt>();
  if (std::optional<Stmt> lowered = lower_per_iteration(f, labels, closures)) {
    s = std::move(*lowered);
    if (!labels.empty()) scope_blocks_.insert(&s);
    return;
  }
  const SourceSpan span = f.span;
  Box<Expr> test = f.test ? std::move(*f.test) : Box<Expr>(Expr(Lit(Bool{span, true})));
  List<Stmt> body;
  if (auto* block = f.body->get_if<BlockStmt>()) body = std::move(block->stmts);
  else body.push_back(std::move(*f.body));
  if (f.update) {
    Stmt update = tk::expr_stmt(SourceSpan(), std::move(*f.update));
    LoopBodyRewriter(update, labels).rewrite_stmts(body);
    body.push_back(std::move(update));
  }
  Stmt loop(WhileStmt{span, std::move(test), Box<Stmt>(tk::block_stmt(SourceSpan(), std::move(body)))});
  if (!f.init) {
    s = std::move(loop);
    return;
  }
  const Atom label = scope_label(target_);
  Stmt init = f.init->is<Box<VarDecl>>() ? Stmt(Decl(std::move(f.init->as<Box<VarDecl>>())))
                                             : tk::expr_stmt(SourceSpan(), std::move(f.init->as<Box<Expr>>()));
  List<Stmt> scope;
  scope.push_back(std::move(init));
  scope.push_back(std::move(loop));
  s = Stmt(LabeledStmt{SourceSpan(), Ident{SourceSpan(), label, false},
                       Box<Stmt>(tk::block_stmt(span, std::move(scope)))});
  if (!labels.empty()) scope_blocks_.insert(&s);
}

Ident LoopsLowering::made_name(std::string_view base, absl::flat_hash_set<Atom>& taken) {
  if (!mark_) mark_ = HygieneMark::fresh(HygieneMark::root());
  std::string text(base);
  for (unsigned n = 1; taken.contains(Atom(text)); ++n) text = fmt::format("{}{}", base, n);
  Atom sym(text);
  taken.insert(sym);
  return Ident{SourceSpan().with_ctxt(SourceSpan().ctxt.apply_mark(*mark_)), sym, false};
}

std::optional<Stmt> LoopsLowering::lower_per_iteration(ForStmt& f, std::span<const Atom> labels, bool closures) {
  auto* head = f.init ? f.init->get_if<Box<VarDecl>>() : nullptr;
  if (!head || (*head)->kind == VarDeclKind::Var || !closures) return std::nullopt;
  std::vector<HeadName> names;
  absl::flat_hash_set<Atom> texts;
  for (const VarDeclarator& d : (*head)->decls) {
    if (const auto* id = d.name.get_if<BindingIdent>()) {
      names.push_back({id->id, &id->type_ann});
    } else {
      std::vector<std::pair<Atom, HygieneContext>> bound;
      collect_binding_names(d.name, bound);
      for (const auto& [sym, ctxt] : bound) names.push_back({source_name(sym, ctxt), nullptr});
    }
  }
  for (const HeadName& n : names) texts.insert(n.id.sym);
  CaptureFinder in_loop(texts);
  if (f.test) visit::visit_with(**f.test, in_loop);
  if (f.update) visit::visit_with(**f.update, in_loop);
  visit::visit_with(*f.body, in_loop);
  std::erase_if(names, [&](const HeadName& n) { return !in_loop.found.contains(n.id.sym); });
  if (names.empty()) return std::nullopt;
  made_new_syntax_ = true;
  // The carriers avoid every name text the loop writes, so that no carrier hides a name the
  // loop reads, whatever the later renaming does.
  utils::NameTextCollector written;
  visit::visit_with(f, written);
  std::vector<Ident> carriers;
  for (const HeadName& n : names) carriers.push_back(made_name(fmt::format("_{}", n.id.sym.str()), written.names));
  // The update runs in the binding of the iteration it leads into, so each iteration runs the
  // update of the one before it first, but for the first iteration, which a flag tells.
  std::optional<Ident> flag;
  if (f.update) flag = made_name("_first", written.names);

  const SourceSpan span = f.span;
  const VarDeclKind kind = (*head)->kind;
  // The head as written (closures in its initialisers keep its bindings), then the carriers.
  List<Stmt> scope;
  scope.push_back(Stmt(Decl(std::move(*head))));
  std::vector<std::pair<Pat, Box<Expr>>> carried;
  for (size_t i = 0; i < names.size(); ++i)
    carried.emplace_back(binding_with_type(carriers[i], names[i].type_ann ? *names[i].type_ann : Opt<Box<TsTypeAnn>>()),
                         Box<Expr>(Expr(names[i].id)));
  if (flag) carried.emplace_back(tk::binding(*flag), tk::bool_expr({.span = SourceSpan(), .value = true}));
  scope.push_back(declare(VarDeclKind::Let, std::move(carried)));

  // Each iteration: its own bindings, the update, the test, the body, then the copies back to
  // the carriers, which every `continue` makes too.
  List<Stmt> iteration;
  std::vector<std::pair<Pat, Box<Expr>>> fresh;
  for (size_t i = 0; i < names.size(); ++i)
    fresh.emplace_back(binding_with_type(names[i].id, names[i].type_ann ? *names[i].type_ann : Opt<Box<TsTypeAnn>>()),
                       Box<Expr>(Expr(carriers[i])));
  iteration.push_back(declare(kind, std::move(fresh)));
  // Swift takes the branches of an if in braces only.
  auto branch = [this](Stmt s) {
    if (target_ != TargetLanguage::Swift) return s;
    List<Stmt> one;
    one.push_back(std::move(s));
    return tk::block_stmt(SourceSpan(), std::move(one));
  };
  if (flag) {
    iteration.push_back(tk::if_stmt({.span = SourceSpan(),
                                     .test = Box<Expr>(Expr(*flag)),
                                     .cons = branch(assign_stmt(*flag, tk::bool_expr({.span = SourceSpan(), .value = false}))),
                                     .alt = branch(tk::expr_stmt(SourceSpan(), std::move(*f.update)))}));
  }
  if (f.test) {
    Box<Expr> stop = tk::unary({.span = SourceSpan(), .op = UnaryOperator::Bang, .arg = tk::paren(SourceSpan(), std::move(*f.test))});
    iteration.push_back(tk::if_stmt({.span = SourceSpan(),
                                     .test = std::move(stop),
                                     .cons = branch(Stmt(BreakStmt{SourceSpan(), std::nullopt})),
                                     .alt = std::nullopt}));
  }
  List<Stmt> body;
  if (auto* block = f.body->get_if<BlockStmt>()) body = std::move(block->stmts);
  else body.push_back(std::move(*f.body));
  List<Stmt> step;
  for (size_t i = 0; i < names.size(); ++i) step.push_back(assign_stmt(carriers[i], Box<Expr>(Expr(names[i].id))));
  LoopBodyRewriter(step, labels).rewrite_stmts(body);
  for (Stmt& b : body) iteration.push_back(std::move(b));
  for (Stmt& b : step) iteration.push_back(std::move(b));

  scope.push_back(Stmt(WhileStmt{span, tk::bool_expr({.span = span, .value = true}),
                                 Box<Stmt>(tk::block_stmt(SourceSpan(), std::move(iteration)))}));
  return Stmt(LabeledStmt{SourceSpan(), Ident{SourceSpan(), scope_label(target_), false},
                          Box<Stmt>(tk::block_stmt(span, std::move(scope)))});
}

// `L: scope: { init; loop }` becomes `scope: { init; L: loop }`, so that `continue L` and
// `break L` still name the loop.
void LoopsLowering::move_label_inside(Stmt& s) {
  LabeledStmt& outer = s.as<LabeledStmt>();
  scope_blocks_.erase(&*outer.body);
  Stmt scope = std::move(*outer.body);
  Stmt& loop = scope.as<LabeledStmt>().body->as<BlockStmt>().stmts.back();
  Stmt labelled(LabeledStmt{outer.span, std::move(outer.label), Box<Stmt>(std::move(loop))});
  loop = std::move(labelled);
  s = std::move(scope);
  scope_blocks_.insert(&s);
}

void lower_loops(List<ModuleItem>& items, TargetLanguage target) {
  LoopsLowering pass(target);
  visit::prime_walk(pass);
  pass.visit_mut_module_items(items);
}

}  // namespace zek::transforms
