#pragma once
// The scope resolver: gives every identifier of a freshly parsed module the hygiene context of
// the scope that declares it, so that an identifier's IdentKey names its binding. References
// to names no scope declares get the context of the unresolved mark.
//
// Every statement or module-item list is resolved in two phases: a hoisting run
// (hoister.cpp) declares the names visible in the whole list, then the list is visited in
// order; identifiers that already carry a context are never changed again.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "common/span.h"
#include <absl/container/flat_hash_map.h>

#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

// Ordered: the hoisting of functions in blocks compares kinds.
enum class DeclarationKind : uint8_t { Lexical, Parameter, Var, Function };
enum class IdentRole : uint8_t { Binding, Reference, Label };
enum class ResolverScopeKind : uint8_t { Block, Function };

// One open scope. Child scopes live on the call stack while their construct is visited; the
// names they declare are kept by the resolver (ScopeBindings) for as long as they are open.
struct ResolverScope {
  ResolverScope* parent = nullptr;
  // A child scope's fresh mark and its context are made the first time the scope needs them
  // (a declaration, a marked span, a reference resolved to it); most scopes never do.
  HygieneMark mark;
  bool has_mark = false;
  ResolverScopeKind kind = ResolverScopeKind::Function;
  HygieneContext ctxt;
  bool has_ctxt = false;
  // Where the scope's declarations start on the binding stack.
  std::uint32_t first_binding = 0;

  // Only the module scope can have the root mark (a root top-level mark).
  bool root_marked() const { return has_mark && mark.is_root(); }
};

// The names declared in the open scopes. Every name met gets a slot once (one hash-map entry
// per distinct name of the module); a slot holds the innermost open declaration of its name,
// and each declaration the one it shadows. A lookup is one probe, however deep the scopes:
// the innermost declaration is the answer. A scope's declarations sit on a stack from its
// first_binding on and are taken off when it closes, which brings the shadowed ones back.
// Nothing iterates the map, so its order never reaches output.
class ScopeBindings {
 public:
  static constexpr std::int32_t kNone = -1;
  struct Binding {
    ResolverScope* scope;
    std::int32_t shadowed;  // the same name's declaration in an outer scope, or kNone
    std::uint32_t slot;
    DeclarationKind kind;
    bool value;  // declared as a value (with `kind`)
    bool type;   // declared in the type context
  };

  // The innermost open declaration of `name` (value or type), or kNone.
  std::int32_t innermost(const Atom& name) const {
    const std::uint32_t slot = find_slot(name);
    return slot == kNoSlot ? kNone : top_[slot];
  }
  const Binding& at(std::int32_t i) const { return bindings_[static_cast<size_t>(i)]; }
  // The declaration of `name` in `scope`, the innermost open scope, made if missing.
  [[gnu::always_inline]] Binding& record(const Atom& name, ResolverScope* scope) {
    const CachedSlot& c = cache_[cache_index(name)];
    if (c.word != name.word() || c.slot == kNoSlot) [[unlikely]] return record_slow(name, scope);
    return record_in(c.slot, scope);
  }
  std::uint32_t size() const { return count_; }
  // Takes off the declarations from `first` on (those of a closing scope).
  void close(std::uint32_t first) {
    for (size_t i = count_; i-- > first;) top_[bindings_[i].slot] = bindings_[i].shadowed;
    count_ = first;
  }
  // Makes room for about `n` more names (a module's top level).
  void reserve(size_t n) {
    // Declarations, parameters and locals: a module has about twice as many distinct names
    // as top-level items.
    slots_.reserve(slots_.size() + 2 * n);
    top_.reserve(top_.size() + 2 * n);
    if (bindings_.size() < count_ + n) bindings_.resize(count_ + n);
  }

 private:
  static constexpr std::uint32_t kNoSlot = ~std::uint32_t(0);
  // The slot of `name`, or kNoSlot. References to one name come in runs (a function's locals,
  // a module's imports), so a small cache by the name's word answers most finds before the map.
  // A name keeps its slot for the resolver's life and the map holds the atom, so no word of
  // the cache can come to name another text. A name found to have no slot is cached too (a
  // global like `console`, met again and again): making its slot overwrites that entry.
  std::uint32_t find_slot(const Atom& name) const {
    const CachedSlot& c = cache_[cache_index(name)];
    if (c.word == name.word()) return c.slot;
    return find_slot_in_map(name);
  }
  [[gnu::noinline]] std::uint32_t find_slot_in_map(const Atom& name) const {
    auto it = slots_.find(name);
    const std::uint32_t slot = it == slots_.end() ? kNoSlot : it->second;
    cache_[cache_index(name)] = {name.word(), slot};
    return slot;
  }
  [[gnu::always_inline]] Binding& record_in(std::uint32_t slot, ResolverScope* scope) {
    const std::int32_t top = top_[slot];
    if (top != kNone && bindings_[static_cast<size_t>(top)].scope == scope) return bindings_[static_cast<size_t>(top)];
    if (count_ == bindings_.size()) [[unlikely]] grow();
    top_[slot] = static_cast<std::int32_t>(count_);
    Binding& b = bindings_[count_++];
    b = Binding{scope, top, slot, DeclarationKind::Lexical, false, false};
    return b;
  }
  // A name not in the cache: its slot from the map, made if it has none (one probe).
  [[gnu::noinline]] Binding& record_slow(const Atom& name, ResolverScope* scope) {
    auto [it, made] = slots_.try_emplace(name, static_cast<std::uint32_t>(top_.size()));
    if (made) top_.push_back(kNone);
    cache_[cache_index(name)] = {name.word(), it->second};
    return record_in(it->second, scope);
  }
  static constexpr int kCacheBits = 11;
  static size_t cache_index(const Atom& name) {
    return static_cast<size_t>((name.word() * 0x9E3779B97F4A7C15ull) >> (64 - kCacheBits));
  }
  struct CachedSlot {
    std::uint64_t word = 0;  // no atom has the word 0
    std::uint32_t slot = 0;
  };
  // On the heap: a resolver may live on a worker thread's stack.
  std::unique_ptr<CachedSlot[]> cache_ = std::make_unique<CachedSlot[]>(size_t(1) << kCacheBits);
  absl::flat_hash_map<Atom, std::uint32_t> slots_;
  std::vector<std::int32_t> top_;  // by slot: the innermost open declaration, or kNone
  [[gnu::noinline]] void grow() { bindings_.resize(std::max<size_t>(64, 2 * bindings_.size())); }
  // The stack: the first count_ entries are the open declarations; the rest is room.
  std::vector<Binding> bindings_;
  std::uint32_t count_ = 0;
};

// Nested statement lists that a hoisting run has searched and found settled: every name it
// met there already carries a context, and no catch clause is inside, so the runs of the
// lists inside them would search them again to no effect and pass over them instead. A
// small cache by address: a list it has lost is searched again, which is always correct.
// The resolver empties it when the outermost list being visited ends.
class SettledLists {
 public:
  bool contains(const List<Stmt>* l) const { return slots_[slot(l)] == l; }
  void insert(const List<Stmt>* l) { slots_[slot(l)] = l; }
  void clear() { slots_.fill(nullptr); }

 private:
  static constexpr int kBits = 9;
  static size_t slot(const List<Stmt>* l) {
    return static_cast<size_t>((reinterpret_cast<std::uintptr_t>(l) >> 3) * 0x9E3779B97F4A7C15ull >> (64 - kBits));
  }
  std::array<const List<Stmt>*, size_t(1) << kBits> slots_{};
};
class Resolver final : public visit::VisitMut {
 public:
  // Throws InternalError when `unresolved_mark` is the root mark.
  Resolver(HygieneMark unresolved_mark, HygieneMark top_level_mark, bool typescript);
  // The module scope is held inside the record, which is therefore never copied or moved.
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;

  // Records the name in the current scope and gives the identifier the scope's context;
  // an identifier that already has a context is left alone.
  void declare(Ident& id, DeclarationKind kind);
  // The mark of the innermost scope declaring `name`, or nothing (also for a root mark).
  std::optional<HygieneMark> lookup_mark(const Atom& name, bool stop_at_function);

  ResolverScope& current_scope() { return *scope_; }
  // Records `name` in the current scope's value names with `kind` (replacing an earlier kind)
  // or in its type names, without marking any identifier.
  void record_value(const Atom& name, DeclarationKind kind) {
    ScopeBindings::Binding& b = bindings_.record(name, scope_);
    b.value = true;
    b.kind = kind;
  }
  void record_type(const Atom& name) { bindings_.record(name, scope_).type = true; }
  // The kind of the innermost open scope's value declaration of `name`, or null (type
  // declarations take no part).
  const DeclarationKind* visible_value_kind(const Atom& name) const;
  bool typescript() const { return typescript_; }
  bool strict_mode() const { return strict_mode_; }
  DeclarationKind declaration_kind() const { return declaration_kind_; }
  bool in_type_context() const { return in_type_context_; }
  void set_in_type_context(bool v) { in_type_context_ = v; }

  // ---- overrides: modules, lists and identifiers
  void visit_mut_module(Module& n) override;
  void visit_mut_script(Script& n) override;
  void visit_mut_module_items(List<ModuleItem>& n) override;
  void visit_mut_stmts(List<Stmt>& n) override;
  void visit_mut_ident(Ident& n) override;
  void visit_mut_binding_ident(BindingIdent& n) override;
  void visit_mut_private_name(PrivateName&) override {}
  // Literals, `this`, template texts and keyword types hold no identifier: their defaults are
  // kept, so the walk leaves their calls out altogether.

  // ---- statements
  void visit_mut_block_stmt(BlockStmt& n) override;
  void visit_mut_labeled_stmt(LabeledStmt& n) override;
  void visit_mut_break_stmt(BreakStmt&) override {}
  void visit_mut_continue_stmt(ContinueStmt&) override {}
  void visit_mut_switch_stmt(SwitchStmt& n) override;
  void visit_mut_try_stmt(TryStmt& n) override;
  void visit_mut_for_stmt(ForStmt& n) override;
  void visit_mut_for_in_stmt(ForInStmt& n) override;
  void visit_mut_for_of_stmt(ForOfStmt& n) override;
  void visit_mut_var_decl(VarDecl& n) override;
  void visit_mut_fn_decl(FnDecl& n) override;
  void visit_mut_class_decl(ClassDecl& n) override;

  // ---- expressions, properties and patterns
  void visit_mut_object_lit(ObjectLit& n) override;
  void visit_mut_prop(Prop& n) override;
  void visit_mut_prop_key(PropKey& n) override;
  void visit_mut_fn_expr(FnExpr& n) override;
  void visit_mut_arrow_expr(ArrowExpr& n) override;
  void visit_mut_class_expr(ClassExpr& n) override;
  // A member's name is no reference: only a computed key is resolved.
  void visit_mut_member_key(MemberKey& n) override;
  void visit_mut_super_prop_expr(SuperPropExpr& n) override;
  void visit_mut_ts_type_assertion(TsTypeAssertion& n) override;
  void visit_mut_ts_as_expr(TsAsExpr& n) override;
  void visit_mut_ts_satisfies_expr(TsSatisfiesExpr& n) override;
  // A type assertion's type, then its operand, a chain of them in one loop.
  void walk_assertions(TsType& type, Expr& operand);
  void visit_mut_assign_pat(AssignPat& n) override;
  void visit_mut_key_value_pat_prop(KeyValuePatProp& n) override;
  void visit_mut_assign_pat_prop(AssignPatProp& n) override;
  void visit_mut_pat(Pat& n) override;

  // ---- JSX
  void visit_mut_jsx_member_expr(JSXMemberExpr& n) override;
  void visit_mut_jsx_attr_key(JSXAttrKey&) override {}

  // ---- module declarations
  void visit_mut_import_decl(ImportDecl& n) override;
  void visit_mut_named_export(NamedExport& n) override;
  void visit_mut_export_all(ExportAll& n) override;
  void visit_mut_export_default_decl(ExportDefaultDecl& n) override;

  // ---- TypeScript syntax (resolver_types.cpp)
  void visit_mut_ts_type_ann(TsTypeAnn& n) override;
  void visit_mut_ts_type(TsType& n) override;
  void visit_mut_ts_type_param_instantiation(TsTypeParamInstantiation& n) override;
  void visit_mut_ts_type_param_decl(TsTypeParamDecl& n) override;
  void visit_mut_ts_qualified_name(TsQualifiedName& n) override;
  void visit_mut_ts_fn_type(TsFnType& n) override;
  void visit_mut_ts_constructor_type(TsConstructorType& n) override;
  void visit_mut_ts_tuple_element(TsTupleElement& n) override;
  void visit_mut_ts_infer_type(TsInferType& n) override;
  void visit_mut_ts_mapped_type(TsMappedType& n) override;
  void visit_mut_ts_call_signature_decl(TsCallSignatureDecl& n) override;
  void visit_mut_ts_construct_signature_decl(TsConstructSignatureDecl& n) override;
  void visit_mut_ts_method_signature(TsMethodSignature& n) override;
  void visit_mut_ts_property_signature(TsPropertySignature& n) override;
  void visit_mut_ts_getter_signature(TsGetterSignature& n) override;
  void visit_mut_ts_setter_signature(TsSetterSignature& n) override;
  void visit_mut_ts_index_signature(TsIndexSignature& n) override;
  void visit_mut_ts_interface_decl(TsInterfaceDecl& n) override;
  void visit_mut_ts_type_alias_decl(TsTypeAliasDecl& n) override;
  void visit_mut_ts_enum_decl(TsEnumDecl& n) override;
  void visit_mut_ts_module_decl(TsModuleDecl& n) override;
  void visit_mut_ts_import_equals_decl(TsImportEqualsDecl& n) override;
  void visit_mut_ts_namespace_export_decl(TsNamespaceExportDecl& n) override;
  void visit_mut_ts_expr_with_type_args(TsExprWithTypeArgs& n) override;

 private:
  friend class ScopeFrame;
  friend class OpenList;
  friend class DeclarationHoister;

  HygieneMark mark_of(ResolverScope& s);
  // The scope's context, made the first time it is asked for.
  HygieneContext context_of(ResolverScope& s) { return s.has_ctxt ? s.ctxt : make_context(s); }
  HygieneContext make_context(ResolverScope& s);
  // The context a reference to `name` gets: that of the innermost scope declaring it, or the
  // unresolved one.
  HygieneContext reference_context(const Atom& name);
  void mark_span(SourceSpan& span);
  // A function's own parts, in the function's scope (already open).
  void visit_function_in_scope(Function& f);
  // Records every name the pattern binds in the current scope's value names, as a parameter.
  void record_parameter_names(const Pat& pat);
  // A statement list processed in the current scope (hoisting run first).
  void process_stmts(List<Stmt>& stmts);
  // A function or arrow body block: span marked, strict-mode rule, statements in place.
  void process_body(BlockStmt& body);
  void visit_class_body(Class& c);
  void visit_class_member(ClassMember& m);
  void visit_ctor_param_binding(TsParamProp& p);
  void visit_param_decorators(List<Param>& params);
  void visit_decorators(List<Decorator>& decorators);
  void visit_type_position(TsType& t);
  void visit_loop_body(Stmt& body);
  void visit_for_head(ForHead& head);
  void visit_setter_prop(SetterProp& p);
  void visit_getter_prop(GetterProp& p);
  void visit_computed_key(PropKey& key);
  void visit_signature_params(List<TsFnTypeParam>& params, IdentRole role);

  SettledLists settled_lists_;
  // Settled lists that declare nothing at their top that only their own hoisting run would
  // (let, const, class, type-level declarations): that run would declare nothing at all, since
  // every name it could meet already carries a context, and is left out. Emptied with
  // settled_lists_.
  SettledLists quiet_lists_;
  // With a root top-level mark, a module-scope declaration leaves its identifier without a
  // context; it is remembered here so that the runs of nested lists and the visit of the
  // declaration itself do not declare it again in an inner scope.
  absl::flat_hash_set<const Ident*> declared_at_root_;
  // The names of one binding pattern, collected and used before anything else is visited:
  // one buffer for the whole run.
  std::vector<std::pair<Atom, HygieneContext>> binding_names_;
  int open_lists_ = 0;

  ScopeBindings bindings_;
  ResolverScope root_;
  ResolverScope* scope_ = &root_;
  HygieneMark unresolved_mark_;
  HygieneMark top_level_mark_;
  HygieneContext unresolved_ctxt_;
  bool typescript_ = false;
  DeclarationKind declaration_kind_ = DeclarationKind::Lexical;
  IdentRole ident_role_ = IdentRole::Reference;
  bool in_type_context_ = false;
  bool strict_mode_ = false;
  // "NaN", which always resolves to the unresolved mark.
  Atom nan_;
};

// Builds the pass; see Resolver.
Resolver resolver(HygieneMark unresolved_mark, HygieneMark top_level_mark, bool typescript);

// Every (name, context) pair a binding pattern binds, in source order.
void collect_binding_names(const Pat& pat, std::vector<std::pair<Atom, HygieneContext>>& out);

}  // namespace zek::transforms
