// The scope resolver: scopes, identifiers, statements, expressions, classes and module items.
// The TypeScript half is in resolver_types.cpp, the hoisting run in hoister.cpp.
#include "transforms/base/resolver.h"

#include <tuple>

#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "transforms/base/hoister.h"
#include "transforms/base/restore.h"
#include "transforms/base/scope_frame.h"

namespace zek::transforms {

namespace {

// Walks a module or script and stamps its identifiers with the hygiene context of the scope they
// belong to. Constructs that open a scope put a ScopeFrame on the call stack; declare records
// names on the shared binding stack, and reference_context answers from it, so a list is hoisted
// before its items are visited. What a bare identifier means at a given point is held in resolver
// fields (role, declaration kind, strictness, type context), which Restore objects set for one
// block of code. An identifier that already has a context is passed over, so a second visit leaves
// the first answer in place.
bool is_use_strict(const Stmt& s) {
  const ExprStmt* es = s.get_if<ExprStmt>();
  if (!es) return false;
  const Lit* lit = es->expr->get_if<Lit>();
  if (!lit) return false;
  const Str* str = lit->get_if<Str>();
  // The raw source text is compared, quotes included, because a directive spelled with an escape
  // is not a directive in the language. A string that has no raw text counts as an ordinary
  // string.
  if (!str || !str->raw) return false;
  std::string_view raw = str->raw->str();
  return raw == "'use strict'" || raw == "\"use strict\"";
}

}  // namespace

Resolver::Resolver(HygieneMark unresolved_mark, HygieneMark top_level_mark, bool typescript)
    : unresolved_mark_(unresolved_mark), top_level_mark_(top_level_mark), typescript_(typescript), nan_("NaN") {
  if (unresolved_mark.is_root()) internal_error("Marker provided to resolver should not be the root mark");
  unresolved_ctxt_ = HygieneContext::empty().apply_mark(unresolved_mark);
  // The returned context is dropped: root_.has_ctxt stays false on this path, and context_of fills
  // in the module scope's context at first use.
  if (!top_level_mark.is_root()) (void)HygieneContext::empty().apply_mark(top_level_mark);
  root_.mark = top_level_mark;
  // Set even for the root mark: root_marked() needs it, and without it mark_of would replace the
  // given mark with a fresh one.
  root_.has_mark = true;
  // References to module-scope names under a root mark are unresolved: the module scope's
  // context, which no declaration or span takes (see root_marked), says so at once.
  if (top_level_mark.is_root()) {
    root_.ctxt = unresolved_ctxt_;
    root_.has_ctxt = true;
  }
  root_.kind = ResolverScopeKind::Function;
  // The class is final, so its kept defaults are known here, whichever entry the caller uses.
  visit::prime_walk(*this);
}

Resolver resolver(HygieneMark unresolved_mark, HygieneMark top_level_mark, bool typescript) {
  return Resolver(unresolved_mark, top_level_mark, typescript);
}

// The fresh mark is drawn from the top-level mark, not from the enclosing scope's mark. It leaves
// has_ctxt alone, so a scope can have a mark and still lack its context.
HygieneMark Resolver::mark_of(ResolverScope& s) {
  if (!s.has_mark) {
    s.mark = HygieneMark::fresh(top_level_mark_);
    s.has_mark = true;
  }
  return s.mark;
}

HygieneContext Resolver::make_context(ResolverScope& s) {
  // lookup_mark may already have handed out this scope's mark through mark_of. The context must
  // then be built from that same mark, or the two would name different scopes.
  if (s.has_mark) {
    s.ctxt = HygieneContext::empty().apply_mark(s.mark);
  } else {
    // Most scopes need their mark only for this context: both in one update of the store.
    std::tie(s.mark, s.ctxt) = HygieneGlobals::expect_current().fresh_mark_and_context(top_level_mark_);
    s.has_mark = true;
  }
  s.has_ctxt = true;
  return s.ctxt;
}

void Resolver::mark_span(SourceSpan& span) {
  // Under a root top-level mark the module scope's stored context is the unresolved one, and
  // putting it on a span would make a declared thing look undeclared.
  if (span.ctxt.is_empty() && !scope_->root_marked()) span.ctxt = context_of(*scope_);
}

void Resolver::declare(Ident& id, DeclarationKind kind) {
  if (!id.span.ctxt.is_empty()) return;
  // With a root mark the identifier's context stays empty after it is declared, so the test above
  // cannot tell that it was handled. The set of addresses takes over that job.
  if (root_.root_marked()) [[unlikely]] {
    if (declared_at_root_.contains(&id)) return;
  }
  if (in_type_context_) record_type(id.sym);
  else record_value(id.sym, kind);
  if (!scope_->root_marked()) id.span.ctxt = context_of(*scope_);
  else declared_at_root_.insert(&id);
}

// Example with stop_at_function, from a block inside function f: for an `x` declared in f, the
// loop passes the block and ends at f, so f's mark is returned. For an `x` declared at module
// level it meets f first and returns nothing. The declaring scope's own kind is never tested.
std::optional<HygieneMark> Resolver::lookup_mark(const Atom& name, bool stop_at_function) {
  if (name == nan_) return unresolved_mark_;
  const std::int32_t b = bindings_.innermost(name);
  if (b == ScopeBindings::kNone) return std::nullopt;
  ResolverScope* declaring = bindings_.at(b).scope;
  // The search outwards stops at the first function scope that lacks the name.
  if (stop_at_function)
    for (const ResolverScope* s = scope_; s != declaring; s = s->parent)
      if (s->kind == ResolverScopeKind::Function) return std::nullopt;
  if (declaring->root_marked()) return std::nullopt;
  return mark_of(*declaring);
}

// Follows the shadowed links past entries that are only types, so an inner interface does not hide
// an outer variable of the same name. The pointer leads into the binding stack, whose storage can
// move when a name is recorded: read it before recording anything.
const DeclarationKind* Resolver::visible_value_kind(const Atom& name) const {
  for (std::int32_t b = bindings_.innermost(name); b != ScopeBindings::kNone; b = bindings_.at(b).shadowed)
    if (bindings_.at(b).value) return &bindings_.at(b).kind;
  return nullptr;
}

// ---- modules, lists and identifiers

void Resolver::visit_mut_module(Module& n) {
  // Module code is strict by the language's rules, with or without a directive.
  strict_mode_ = true;
  visit_mut_module_items(n.body);
}

void Resolver::visit_mut_script(Script& n) { process_stmts(n.body); }

// Counts the lists being visited; the settled lists are forgotten when the outermost ends.
class OpenList {
 public:
  explicit OpenList(Resolver& r) : r_(r) { ++r_.open_lists_; }
  ~OpenList() {
    // The lists are remembered by address alone, which means something only while the tree is
    // being walked. Kept longer, an entry could match a different list later placed at the same
    // address, and that list's hoisting would be skipped.
    if (--r_.open_lists_ == 0) {
      r_.settled_lists_.clear();
      r_.quiet_lists_.clear();
    }
  }
  // A copy would run the destructor's decrement a second time for one increment and bring the
  // count to zero while outer lists are still open.
  OpenList(const OpenList&) = delete;
  OpenList& operator=(const OpenList&) = delete;

 private:
  Resolver& r_;
};

void Resolver::visit_mut_module_items(List<ModuleItem>& items) {
  OpenList open(*this);
  // About one declaration per item: the tables of a long list grow once.
  bindings_.reserve(items.size());
  // Must come before the visits: in `f(); function f() {}` the call is visited first and can only
  // find `f` if the whole list has been searched for declarations already.
  DeclarationHoister(*this).hoist_module_items(items);
  for (ModuleItem& item : items) visit_mut_module_item(item);
}

void Resolver::visit_mut_stmts(List<Stmt>& stmts) { process_stmts(stmts); }

// Opens no scope of its own: the names land in whatever scope the caller has open. That is how a
// function body shares the scope of its parameters, and a catch body that of its parameter.
void Resolver::process_stmts(List<Stmt>& stmts) {
  OpenList open(*this);
  if (!quiet_lists_.contains(&stmts)) DeclarationHoister(*this).hoist_stmts(stmts);
  for (Stmt& s : stmts) visit_mut_stmt(s);
}

void Resolver::process_body(BlockStmt& body) {
  mark_span(body.span);
  // Strictness can be added by a body but not taken away, and it ends with the body. It is set
  // before the statements are processed so that their hoisting run works under it too; the empty()
  // test guards front().
  Restore strict(strict_mode_, strict_mode_ || (!body.stmts.empty() && is_use_strict(body.stmts.front())));
  process_stmts(body.stmts);
}

// The caller's role decides everything here. A visitor that goes from a binding pattern into an
// expression has to switch to Reference first, or the names used there would be declared. Labels
// keep an empty context.
void Resolver::visit_mut_ident(Ident& n) {
  if (!n.span.ctxt.is_empty()) return;
  switch (ident_role_) {
    case IdentRole::Binding: declare(n, declaration_kind_); break;
    case IdentRole::Reference: n.span.ctxt = reference_context(n.sym); break;
    case IdentRole::Label: break;
  }
}

HygieneContext Resolver::reference_context(const Atom& name) {
  // A reference to `NaN` counts as the global one even where a scope declares that name;
  // lookup_mark makes the same exception.
  if (name == nan_) return unresolved_ctxt_;
  const std::int32_t b = bindings_.innermost(name);
  if (b == ScopeBindings::kNone) return unresolved_ctxt_;
  return context_of(*bindings_.at(b).scope);
}

void Resolver::visit_mut_binding_ident(BindingIdent& n) {
  if (n.type_ann) visit_mut_ts_type_ann(**n.type_ann);
  visit_mut_ident(n.id);
}

// ---- statements

void Resolver::visit_mut_block_stmt(BlockStmt& n) {
  ScopeFrame frame(*this, ResolverScopeKind::Block);
  // Comes after the frame is opened, so the span gets the block's own context and not the
  // surrounding one.
  mark_span(n.span);
  process_stmts(n.stmts);
}

// The label is not visited, and break and continue are overridden to do nothing, so label names
// stay without a context on both sides.
void Resolver::visit_mut_labeled_stmt(LabeledStmt& n) { visit_mut_stmt(*n.body); }

void Resolver::visit_mut_switch_stmt(SwitchStmt& n) {
  visit_mut_expr(*n.discriminant);
  // The discriminant is visited before this scope opens, since it cannot see names declared in the
  // cases. All cases share the one scope, though each body is hoisted as a list of its own. A body
  // goes before its test, so the test can see what that body declares.
  ScopeFrame frame(*this, ResolverScopeKind::Block);
  for (SwitchCase& c : n.cases) {
    process_stmts(c.cons);
    if (c.test) visit_mut_expr(**c.test);
  }
}

void Resolver::visit_mut_try_stmt(TryStmt& n) {
  visit_mut_block_stmt(n.block);
  if (n.handler) {
    CatchClause& c = *n.handler;
    // The parameter and the body share this scope: the statements are processed directly, because
    // visit_mut_block_stmt would open a second one. The frame ends with the handler, so the
    // parameter is not visible in the finalizer.
    ScopeFrame frame(*this, ResolverScopeKind::Function);
    if (c.param) {
      Restore role(ident_role_, IdentRole::Binding);
      visit_mut_pat(*c.param);
    }
    mark_span(c.body.span);
    process_stmts(c.body.stmts);
  }
  if (n.finalizer) visit_mut_block_stmt(*n.finalizer);
}

// The body gets a scope inside that of the loop head, so in `for (let i = 0; ;) { let i; }` the
// two names have different contexts. A block body uses this frame directly instead of opening
// another.
void Resolver::visit_loop_body(Stmt& body) {
  ScopeFrame frame(*this, ResolverScopeKind::Block);
  if (BlockStmt* b = body.get_if<BlockStmt>()) {
    mark_span(b->span);
    process_stmts(b->stmts);
  } else {
    visit_mut_stmt(body);
  }
}

void Resolver::visit_mut_for_stmt(ForStmt& n) {
  ScopeFrame frame(*this, ResolverScopeKind::Block);
  if (n.init) {
    if (auto* v = n.init->get_if<Box<VarDecl>>()) visit_mut_var_decl(**v);
    else visit_mut_expr(*n.init->as<Box<Expr>>());
  }
  if (n.test) visit_mut_expr(**n.test);
  if (n.update) visit_mut_expr(**n.update);
  visit_loop_body(*n.body);
}

void Resolver::visit_for_head(ForHead& head) {
  if (auto* v = head.get_if<Box<VarDecl>>()) {
    visit_mut_var_decl(**v);
  } else {
    // In `for (x of xs)` without a declaration, the head assigns to an existing `x`, so its names
    // are looked up and not declared.
    Restore role(ident_role_, IdentRole::Reference);
    visit_mut_pat(*head.as<Box<Pat>>());
  }
}

void Resolver::visit_mut_for_in_stmt(ForInStmt& n) {
  ScopeFrame frame(*this, ResolverScopeKind::Block);
  visit_for_head(n.left);
  visit_mut_expr(*n.right);
  visit_loop_body(*n.body);
}

void Resolver::visit_mut_for_of_stmt(ForOfStmt& n) {
  ScopeFrame frame(*this, ResolverScopeKind::Block);
  visit_for_head(n.left);
  // Visited inside the head's scope: in `for (const x of x)` the right-hand `x` means the loop's
  // own variable, as the language has it.
  visit_mut_expr(*n.right);
  visit_loop_body(*n.body);
}

void Resolver::visit_mut_var_decl(VarDecl& n) {
  // The kind is only recorded with the name; it does not choose the scope. declare always uses the
  // current scope, so a `var` inside a block ends up at function level only if a hoisting run has
  // marked it before this visit.
  Restore kind(declaration_kind_, n.kind == VarDeclKind::Var ? DeclarationKind::Var : DeclarationKind::Lexical);
  for (VarDeclarator& d : n.decls) {
    {
      Restore role(ident_role_, IdentRole::Binding);
      visit_mut_pat(d.name);
    }
    if (d.init) {
      Restore role(ident_role_, IdentRole::Reference);
      visit_mut_expr(**d.init);
    }
  }
}

// Called before the method's scope opens, so in `m(@inject(x) x)` the decorator's `x` is the outer
// one and not the parameter. The later visit inside the scope finds the context already set.
void Resolver::visit_param_decorators(List<Param>& params) {
  for (Param& p : params) visit_decorators(p.decorators);
}

// Decorators are references. Most lists are empty: those cost no call.
void Resolver::visit_decorators(List<Decorator>& decorators) {
  if (decorators.empty()) return;
  Restore role(ident_role_, IdentRole::Reference);
  visit_mut_decorators(decorators);
}

void Resolver::visit_function_in_scope(Function& f) {
  mark_span(f.span);
  // Type parameters go first because the annotations of the parameters and the return type may
  // name them.
  if (f.type_params) visit_mut_ts_type_param_decl(**f.type_params);
  visit_decorators(f.decorators);
  // Later parameters are visible to the default values of earlier ones.
  for (Param& p : f.params)
    if (!p.pat.is<RestPat>()) record_parameter_names(p.pat);
  // In `(a = b, b)` both names have been recorded above, so the `b` in the default value already
  // resolves to this scope. This pass marks the identifiers themselves and walks the default
  // values.
  for (Param& p : f.params) {
    visit_decorators(p.decorators);
    Restore role(ident_role_, IdentRole::Binding);
    visit_mut_pat(p.pat);
  }
  // Comes after the parameters because a return type can name them, as in `x is string`.
  if (f.return_type) visit_mut_ts_type_ann(**f.return_type);
  if (f.body) process_body(*f.body);
}

// The function's name is not touched here, so any context it has must come from the hoisting run
// over the list that holds it.
void Resolver::visit_mut_fn_decl(FnDecl& n) {
  visit_decorators(n.function->decorators);
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  visit_function_in_scope(*n.function);
}

void Resolver::visit_mut_class_decl(ClassDecl& n) {
  // Declared in the surrounding scope before the decorators and the body, so that both can refer
  // to the class. If hoisting has already marked the name, this does nothing.
  declare(n.ident, DeclarationKind::Lexical);
  visit_decorators(n.class_->decorators);
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  visit_class_body(*n.class_);
}

// ---- classes

void Resolver::visit_class_body(Class& c) {
  // All parts of a class are strict code by the language's rules, including its heritage
  // expression and computed keys.
  Restore strict(strict_mode_, true);
  Restore role(ident_role_, IdentRole::Reference);
  visit_decorators(c.decorators);
  // Visited before the type parameters are recorded: in `class A<T> extends T` the base is a value
  // from outside the class. The type arguments of the base are visited after them and do see `T`.
  if (c.super_class) visit_mut_expr(**c.super_class);
  if (c.type_params) visit_mut_ts_type_param_decl(**c.type_params);
  if (c.super_type_params) visit_mut_ts_type_param_instantiation(**c.super_type_params);
  for (TsExprWithTypeArgs& i : c.implements) visit_mut_ts_expr_with_type_args(i);
  for (ClassMember& m : c.body) visit_class_member(m);
}

void Resolver::visit_ctor_param_binding(TsParamProp& p) {
  Restore role(ident_role_, IdentRole::Binding);
  if (BindingIdent* b = p.param.get_if<BindingIdent>()) visit_mut_binding_ident(*b);
  else visit_mut_assign_pat(p.param.as<AssignPat>());
}

void Resolver::visit_class_member(ClassMember& m) {
  switch (m.kind()) {
    case ClassMemberKind::Constructor: {
      Constructor& c = m.as<Constructor>();
      // A first pass over the decorators alone, before the constructor's scope opens, so that they
      // resolve among the names around it and not among its parameters.
      for (CtorParam& p : c.params) {
        if (Param* pp = p.get_if<Param>()) visit_decorators(pp->decorators);
        else visit_decorators(p.as<TsParamProp>().decorators);
      }
      ScopeFrame frame(*this, ResolverScopeKind::Function);
      for (CtorParam& p : c.params) {
        if (Param* pp = p.get_if<Param>()) {
          visit_decorators(pp->decorators);
          Restore role(ident_role_, IdentRole::Binding);
          visit_mut_pat(pp->pat);
        } else {
          TsParamProp& prop = p.as<TsParamProp>();
          visit_decorators(prop.decorators);
          visit_ctor_param_binding(prop);
        }
      }
      if (c.body) {
        // No directive is looked for, unlike in process_body, because visit_class_body has already
        // made the code strict.
        mark_span(c.body->span);
        process_stmts(c.body->stmts);
      }
      // The dialect's recorded super call runs in the constructor: its arguments see the
      // parameters.
      if (c.super_expr) visit_mut_call_expr(*c.super_expr);
      break;
    }
    case ClassMemberKind::Method: {
      ClassMethod& cm = m.as<ClassMethod>();
      // A computed key is evaluated outside the method, so it is visited before the method's scope
      // opens and cannot see the parameters.
      visit_mut_prop_key(cm.key);
      visit_param_decorators(cm.function->params);
      ScopeFrame frame(*this, ResolverScopeKind::Function);
      visit_function_in_scope(*cm.function);
      break;
    }
    case ClassMemberKind::PrivateMethod: {
      ScopeFrame frame(*this, ResolverScopeKind::Function);
      visit_function_in_scope(*m.as<PrivateMethod>().function);
      break;
    }
    case ClassMemberKind::ClassProp: {
      ClassProp& p = m.as<ClassProp>();
      visit_decorators(p.decorators);
      visit_mut_prop_key(p.key);
      if (p.value) visit_mut_expr(**p.value);
      if (p.type_ann) visit_mut_ts_type_ann(**p.type_ann);
      // The getter and the setter may each be null. One that is present is handled like a method,
      // and since the frame is declared inside the loop, each has a scope of its own.
      for (auto* acc : {&p.getter, &p.setter}) {
        if (!*acc) continue;
        ClassMethod& cm = **acc;
        visit_mut_prop_key(cm.key);
        visit_param_decorators(cm.function->params);
        ScopeFrame frame(*this, ResolverScopeKind::Function);
        visit_function_in_scope(*cm.function);
      }
      break;
    }
    case ClassMemberKind::PrivateProp: {
      PrivateProp& p = m.as<PrivateProp>();
      if (p.value) visit_mut_expr(**p.value);
      if (p.type_ann) visit_mut_ts_type_ann(**p.type_ann);
      visit_decorators(p.decorators);
      break;
    }
    case ClassMemberKind::TsIndexSignature: visit_mut_ts_index_signature(m.as<TsIndexSignature>()); break;
    case ClassMemberKind::Empty: break;
    case ClassMemberKind::StaticBlock: visit_mut_block_stmt(m.as<StaticBlock>().body); break;
    case ClassMemberKind::AutoAccessor: {
      AutoAccessor& a = m.as<AutoAccessor>();
      // A key of the other kind is a private name, which has nothing to resolve.
      if (PropKey* k = a.key.get_if<PropKey>()) visit_mut_prop_key(*k);
      if (a.value) visit_mut_expr(**a.value);
      if (a.type_ann) visit_mut_ts_type_ann(**a.type_ann);
      visit_decorators(a.decorators);
      break;
    }
  }
}

// ---- expressions, properties and patterns

void Resolver::visit_mut_prop_key(PropKey& n) {
  if (ComputedPropName* c = n.get_if<ComputedPropName>()) {
    // A key can sit inside a binding pattern: in `const { [k]: v } = o` the role on entry is
    // Binding, and without this switch `k` would be declared instead of looked up.
    Restore role(ident_role_, IdentRole::Reference);
    visit_mut_expr(*c->expr);
  }
}

void Resolver::visit_mut_object_lit(ObjectLit& n) {
  ScopeFrame frame(*this, ResolverScopeKind::Block);
  for (ObjectLitItem& item : n.props) {
    if (SpreadElement* s = item.get_if<SpreadElement>()) visit_mut_expr(*s->expr);
    else visit_mut_prop(*item.as<Box<Prop>>());
  }
}

void Resolver::visit_getter_prop(GetterProp& g) {
  visit_mut_prop_key(g.key);
  if (g.type_ann) visit_mut_ts_type_ann(**g.type_ann);
  if (g.body) visit_mut_block_stmt(*g.body);
}

void Resolver::visit_setter_prop(SetterProp& s) {
  visit_mut_prop_key(s.key);
  // Opened for the parameter. The body goes through visit_mut_block_stmt and so gets a further
  // scope nested in this one.
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  {
    Restore role(ident_role_, IdentRole::Binding);
    visit_mut_pat(*s.param);
  }
  if (s.body) visit_mut_block_stmt(*s.body);
}

void Resolver::visit_mut_prop(Prop& n) {
  Restore role(ident_role_, IdentRole::Reference);
  switch (n.kind()) {
    // In `{ a }` the one identifier is both the property's name and a reference to the variable,
    // and it takes the variable's context.
    case PropKind::Shorthand: visit_mut_ident(n.as<Ident>()); break;
    case PropKind::KeyValue: {
      KeyValueProp& kv = n.as<KeyValueProp>();
      visit_mut_prop_key(kv.key);
      visit_mut_expr(*kv.value);
      break;
    }
    case PropKind::Assign: {
      AssignProp& a = n.as<AssignProp>();
      visit_mut_ident(a.key);
      visit_mut_expr(*a.value);
      break;
    }
    case PropKind::Getter: visit_getter_prop(n.as<GetterProp>()); break;
    case PropKind::Setter: visit_setter_prop(n.as<SetterProp>()); break;
    case PropKind::GetterAndSetter: {
      GetterAndSetterProp& gs = n.as<GetterAndSetterProp>();
      visit_mut_prop_key(gs.key);
      visit_mut_ts_type_ann(*gs.type_ann);
      if (gs.getter) visit_getter_prop(*gs.getter);
      if (gs.setter) visit_setter_prop(*gs.setter);
      break;
    }
    case PropKind::Method: {
      MethodProp& mp = n.as<MethodProp>();
      visit_mut_prop_key(mp.key);
      ScopeFrame frame(*this, ResolverScopeKind::Function);
      visit_function_in_scope(*mp.function);
      break;
    }
  }
}

void Resolver::visit_mut_fn_expr(FnExpr& n) {
  visit_decorators(n.function->decorators);
  if (!n.ident) {
    ScopeFrame frame(*this, ResolverScopeKind::Function);
    visit_function_in_scope(*n.function);
    return;
  }
  // The name has a scope outside that of the parameters and body. In `(function f(f) {})` the
  // parameter therefore gets a different context from the function's own name and shadows it.
  ScopeFrame name_scope(*this, ResolverScopeKind::Function);
  declare(*n.ident, DeclarationKind::Function);
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  visit_function_in_scope(*n.function);
}

void Resolver::visit_mut_arrow_expr(ArrowExpr& n) {
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  if (n.type_params) visit_mut_ts_type_param_decl(**n.type_params);
  {
    Restore role(ident_role_, IdentRole::Binding);
    for (Pat& p : n.params) visit_mut_pat(p);
  }
  // Only a block body can hold a directive or statements to hoist; an expression body is resolved
  // directly in the parameters' scope.
  if (BlockStmt* b = n.body->get_if<BlockStmt>()) process_body(*b);
  else visit_mut_expr(*n.body->as<Box<Expr>>());
  if (n.return_type) visit_mut_ts_type_ann(**n.return_type);
}

void Resolver::visit_mut_class_expr(ClassExpr& n) {
  // Unlike a class declaration, the name is bound inside the class's own scope, so it is visible
  // to the body but not to the code around the expression.
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  if (n.ident) {
    Restore role(ident_role_, IdentRole::Binding);
    visit_mut_ident(*n.ident);
  }
  visit_class_body(*n.class_);
}

void Resolver::visit_mut_member_key(MemberKey& n) {
  if (ComputedPropName* c = n.get_if<ComputedPropName>()) visit_mut_expr(*c->expr);
}

void Resolver::visit_mut_super_prop_expr(SuperPropExpr& n) {
  if (ComputedPropName* c = n.prop.get_if<ComputedPropName>()) visit_mut_expr(*c->expr);
}

void Resolver::visit_mut_ts_type_assertion(TsTypeAssertion& n) { walk_assertions(*n.type_ann, *n.expr); }

void Resolver::visit_mut_ts_as_expr(TsAsExpr& n) { walk_assertions(*n.type_ann, *n.expr); }

void Resolver::visit_mut_ts_satisfies_expr(TsSatisfiesExpr& n) { walk_assertions(*n.type_ann, *n.expr); }

void Resolver::walk_assertions(TsType& type, Expr& operand) {
  // Each assertion's type, then its operand: a chain of them (a as T as U ...) goes on in this
  // loop, as the calls of each link's method would.
  visit_mut_ts_type(type);
  // For `a as T as U` the outer call has just visited `U`; the loop then visits `T`, moves on to
  // `a` and leaves. However long the chain is, the call depth does not grow with it.
  Expr* e = &operand;
  for (;;) {
    if (auto* a = e->get_if<TsAsExpr>()) {
      visit_mut_ts_type(*a->type_ann);
      e = &*a->expr;
    } else if (auto* s = e->get_if<TsSatisfiesExpr>()) {
      visit_mut_ts_type(*s->type_ann);
      e = &*s->expr;
    } else if (auto* t = e->get_if<TsTypeAssertion>()) {
      visit_mut_ts_type(*t->type_ann);
      e = &*t->expr;
    } else {
      break;
    }
  }
  visit_mut_expr(*e);
}

void Resolver::visit_mut_pat(Pat& n) {
  if (BindingIdent* b = n.get_if<BindingIdent>()) {
    // The call the pattern's own walk makes (depth guard included), without the walk.
    visit::visit_mut_with(*b, static_cast<visit::VisitMut&>(*this));
    return;
  }
  if (Box<Expr>* e = n.get_if<Box<Expr>>()) {
    // An expression used as a pattern is an assignment target such as `o.p` in `[o.p] = list`. It
    // binds nothing, even when the pattern around it is walked as a binding.
    Restore role(ident_role_, IdentRole::Reference);
    visit_mut_expr(**e);
    return;
  }
  // The remaining kinds take the default walk, which keeps the current role and comes back through
  // this class's overrides for nested patterns.
  visit::visit_mut_children_with(n, *this);
}

void Resolver::visit_mut_assign_pat(AssignPat& n) {
  if (n.type_ann) visit_mut_ts_type_ann(**n.type_ann);
  visit_mut_pat(*n.left);
  // Must stay below the visit of the left side: the target keeps the caller's role, and only the
  // default value is always a reference.
  Restore role(ident_role_, IdentRole::Reference);
  visit_mut_expr(*n.right);
}

void Resolver::visit_mut_key_value_pat_prop(KeyValuePatProp& n) {
  visit_mut_prop_key(n.key);
  // In `{ a: b }` only `b` takes the pattern's role; `a` names a property and is left alone.
  visit_mut_pat(*n.value);
}

void Resolver::visit_mut_assign_pat_prop(AssignPatProp& n) {
  // In `{ a = 1 }` the key is the property's name and the pattern's target at once, so it is
  // visited with the pattern's role.
  visit_mut_ident(n.key);
  if (n.value) {
    Restore role(ident_role_, IdentRole::Reference);
    visit_mut_expr(**n.value);
  }
}

// ---- JSX: in a member tag only the object at the head of the chain is a reference.

void Resolver::visit_mut_jsx_member_expr(JSXMemberExpr& n) { visit_mut_jsx_object(n.obj); }

// ---- module declarations

void Resolver::visit_mut_import_decl(ImportDecl& n) {
  {
    Restore role(ident_role_, IdentRole::Binding);
    // With `import type`, declare records the local names as types and not as values.
    Restore type_ctx(in_type_context_, n.type_only);
    for (ImportSpec& spec : n.specifiers) {
      Ident& local = spec.visit([](auto& s) -> Ident& { return s.local; });
      visit_mut_ident(local);
      if (typescript_) {
        // A TypeScript import may stand for a value, a type or both, so `import { A }` is recorded
        // as a type as well as a value. With `import { A as B }` the imported name is present and
        // this step is left out.
        if (ImportNamedSpecifier* named = spec.get_if<ImportNamedSpecifier>(); named && !named->imported)
          record_type(local.sym);
      }
    }
  }
  if (n.asserts) visit_mut_object_lit(**n.asserts);
}

void Resolver::visit_mut_named_export(NamedExport& n) {
  // In `export { a } from "m"` the names belong to the other module, so a local `a` must not lend
  // them its context.
  if (n.src) return;
  {
    Restore role(ident_role_, IdentRole::Reference);
    for (ExportSpec& spec : n.specifiers) {
      ExportNamedSpecifier* named = spec.get_if<ExportNamedSpecifier>();
      if (!named) continue;
      if (Ident* orig = named->orig.get_if<Ident>()) visit_mut_ident(*orig);
      if (named->exported)
        if (Ident* exported = named->exported->get_if<Ident>()) visit_mut_ident(*exported);
    }
  }
  if (n.asserts) visit_mut_object_lit(**n.asserts);
}

void Resolver::visit_mut_export_all(ExportAll& n) {
  if (n.asserts) visit_mut_object_lit(**n.asserts);
}

// The name of a default-exported function or class is not visited in this method; only its
// contents are.
void Resolver::visit_mut_export_default_decl(ExportDefaultDecl& n) {
  switch (n.decl.kind()) {
    case DefaultExportDeclKind::Class: visit_class_body(*n.decl.as<ClassExpr>().class_); break;
    case DefaultExportDeclKind::Fn: {
      FnExpr& f = n.decl.as<FnExpr>();
      if (!f.ident) visit_decorators(f.function->decorators);
      ScopeFrame frame(*this, ResolverScopeKind::Function);
      visit_function_in_scope(*f.function);
      break;
    }
    case DefaultExportDeclKind::TsInterfaceDecl:
      visit_mut_ts_interface_decl(*n.decl.as<Box<TsInterfaceDecl>>());
      break;
  }
}

// ---- binding names of a pattern

// The walk of collect_binding_names, recording each name as a parameter as it is met (no list).
void Resolver::record_parameter_names(const Pat& pat) {
  // For `{ a, b: [c = 1], ...d }` this records `a`, `c` and `d`: `b` is only a key, and default
  // values are skipped because they bind nothing. No identifier is marked here; that is left to
  // the visit of the pattern.
  switch (pat.kind()) {
    case PatKind::Ident: record_value(pat.as<BindingIdent>().id.sym, DeclarationKind::Parameter); break;
    case PatKind::Array:
      for (const auto& e : pat.as<ArrayPat>().elems)
        if (e) record_parameter_names(*e);
      break;
    case PatKind::Object:
      for (const ObjectPatItem& item : pat.as<ObjectPat>().props) {
        switch (item.kind()) {
          case ObjectPatItemKind::KeyValue: record_parameter_names(*item.as<KeyValuePatProp>().value); break;
          case ObjectPatItemKind::Assign:
            record_value(item.as<AssignPatProp>().key.sym, DeclarationKind::Parameter);
            break;
          case ObjectPatItemKind::Rest: record_parameter_names(*item.as<RestPat>().arg); break;
        }
      }
      break;
    case PatKind::Rest: record_parameter_names(*pat.as<RestPat>().arg); break;
    case PatKind::Assign: record_parameter_names(*pat.as<AssignPat>().left); break;
    default: break;
  }
}

// Appends to `out` without clearing it, and a name bound twice appears twice. The contexts are
// those the identifiers carry at the time of the call, so before they are marked the pairs hold
// empty ones.
void collect_binding_names(const Pat& pat, std::vector<std::pair<Atom, HygieneContext>>& out) {
  switch (pat.kind()) {
    case PatKind::Ident: {
      const Ident& id = pat.as<BindingIdent>().id;
      out.emplace_back(id.sym, id.span.ctxt);
      break;
    }
    case PatKind::Array:
      for (const auto& e : pat.as<ArrayPat>().elems)
        if (e) collect_binding_names(*e, out);
      break;
    case PatKind::Object:
      for (const ObjectPatItem& item : pat.as<ObjectPat>().props) {
        switch (item.kind()) {
          case ObjectPatItemKind::KeyValue: collect_binding_names(*item.as<KeyValuePatProp>().value, out); break;
          case ObjectPatItemKind::Assign: {
            const Ident& id = item.as<AssignPatProp>().key;
            out.emplace_back(id.sym, id.span.ctxt);
            break;
          }
          case ObjectPatItemKind::Rest: collect_binding_names(*item.as<RestPat>().arg, out); break;
        }
      }
      break;
    case PatKind::Rest: collect_binding_names(*pat.as<RestPat>().arg, out); break;
    case PatKind::Assign: collect_binding_names(*pat.as<AssignPat>().left, out); break;
    // An expression used as a pattern target binds no name, so it adds nothing.
    default: break;
  }
}

}  // namespace zek::transforms
