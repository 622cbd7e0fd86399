/*
 * Reports member reads on values typed as, or cast to, `any` or `unknown`. One walk over the
 * module keeps a stack of scopes and a stack of class members, both holding indexes into a single
 * growing table of bindings. A member read looks its object up there and queues a message, while
 * type tests and calls that take the value as an argument mark its binding as narrowed. The queue
 * is filtered only after the walk, so a test anywhere in the module spares the reads of that
 * binding, earlier ones included.
 */
#include "transforms/arkts/untyped_members.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "visit/visitors.h"

namespace zek::arkts {

using namespace zek::ast;

// Gives "any", "unknown" or an empty view. The views point at string literals, so bindings can
// keep them after the type node is out of reach.
std::string_view untyped_keyword(const TsType& t) {
  auto keyword = [](const TsType& k) -> std::string_view {
    const auto* kw = k.get_if<TsKeywordType>();
    if (!kw) return {};
    if (kw->kind == TsKeywordKind::TsAnyKeyword) return "any";
    if (kw->kind == TsKeywordKind::TsUnknownKeyword) return "unknown";
    return {};
  };
  if (std::string_view k = keyword(t); !k.empty()) return k;
  const auto* u = t.get_if<TsUnionOrIntersectionType>();
  const auto* members = u ? u->get_if<TsUnionType>() : nullptr;
  if (!members) return {};
  std::string_view found;
  // A union counts only when its other members are `null` or `undefined`: `any | null` gives
  // "any", `any | string` gives nothing. Where both keywords appear the first one is reported, and
  // `null | undefined` leaves `found` empty.
  for (const Box<TsType>& m : members->types) {
    if (std::string_view k = keyword(*m); !k.empty()) {
      if (found.empty()) found = k;
      continue;
    }
    const auto* kw = m->get_if<TsKeywordType>();
    if (!kw || (kw->kind != TsKeywordKind::TsNullKeyword && kw->kind != TsKeywordKind::TsUndefinedKeyword)) return {};
  }
  return found;
}

std::string_view untyped_element_keyword(const TsType& t) {
  if (const auto* a = t.get_if<TsArrayType>()) return untyped_keyword(*a->elem_type);
  const auto* ref = t.get_if<TsTypeRef>();
  // Exactly one type argument is required, so `Array<any>` and `ReadonlyArray<unknown>` match like
  // `any[]`, while `Map<string, any>` does not. A nullable array such as `any[] | null` is a union
  // and gives nothing.
  const auto* name = ref && ref->type_params && (*ref->type_params)->params.size() == 1 ? ref->type_name.get_if<Ident>()
                                                                                      : nullptr;
  if (!name || (name->sym != std::string_view("Array") && name->sym != std::string_view("ReadonlyArray"))) return {};
  return untyped_keyword(*(*ref->type_params)->params.front());
}

namespace {

std::string_view annotation_keyword(const Opt<Box<TsTypeAnn>>& type) {
  return type ? untyped_keyword(*(*type)->type_ann) : std::string_view();
}
std::string_view annotation_element_keyword(const Opt<Box<TsTypeAnn>>& type) {
  return type ? untyped_element_keyword(*(*type)->type_ann) : std::string_view();
}

// The type a cast gives its value, where the cast is one.
const TsType* cast_type(const Expr& e) {
  // Covers both spellings, `v as T` and `<T>v`.
  if (const auto* as = e.get_if<TsAsExpr>()) return as->type_ann.get();
  if (const auto* assertion = e.get_if<TsTypeAssertion>()) return assertion->type_ann.get();
  return nullptr;
}

// The members `Object` declares, which every value has.
bool object_member(std::string_view name) {
  static constexpr std::string_view kMembers[] = {"constructor",   "toString",      "toLocaleString",      "valueOf",
                                                  "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable"};
  for (std::string_view m : kMembers)
    if (m == name) return true;
  return false;
}

// The expression without the parentheses and non-null assertions around it.
const Expr& unwrapped(const Expr& e) {
  // Casts are not removed: `(v as T).m` must reach note_member as a cast and be judged by `T`,
  // whereas `(v)!.m` is judged by the type of `v`.
  const Expr* at = &e;
  for (;;) {
    if (const auto* p = at->get_if<ParenExpr>()) at = p->expr.get();
    else if (const auto* n = at->get_if<TsNonNullExpr>()) at = n->expr.get();
    else return *at;
  }
}

// The visit methods open a scope, declare the names it holds and then walk its children, so a read
// finds names declared further down the same list. The enter methods judge expressions on the way
// in, against the scopes open at that point.
class UntypedMembers : public visit::SkipTypes<visit::Visit> {
 public:
  // Call once, after the walk: messages are moved out, and `narrowed` is final only then. Reads
  // through a cast have no binding and cannot be spared by a test.
  std::vector<Diagnostic> finish() {
    std::vector<Diagnostic> out;
    for (Member& m : members_) {
      if (m.binding != kNoBinding && bindings_[m.binding].narrowed) continue;
      out.push_back(Diagnostic::error(std::move(m.message)).with_span(m.at));
    }
    return out;
  }

  void visit_module_items(const List<ModuleItem>& n) override {
    Scope scope(*this);
    for (const ModuleItem& item : n) declare_item(item);
    visit::Visit::visit_module_items(n);
  }
  void visit_ts_module_block(const TsModuleBlock& n) override {
    Scope scope(*this);
    for (const ModuleItem& item : n.body) declare_item(item);
    visit::Visit::visit_ts_module_block(n);
  }
  void visit_block_stmt(const BlockStmt& n) override {
    Scope scope(*this);
    declare_stmts(n.stmts);
    visit::Visit::visit_block_stmt(n);
  }
  void visit_switch_stmt(const SwitchStmt& n) override {
    Scope scope(*this);
    // The cases of a switch share one scope, so their declarations are gathered together before
    // any case is walked.
    for (const SwitchCase& c : n.cases) declare_stmts(c.cons);
    visit::Visit::visit_switch_stmt(n);
  }
  void visit_function(const Function& n) override {
    Scope scope(*this);
    for (const Param& p : n.params) declare_pat(p.pat);
    visit::Visit::visit_function(n);
  }
  void visit_arrow_expr(const ArrowExpr& n) override {
    Scope scope(*this);
    for (const Pat& p : n.params) declare_pat(p);
    visit::Visit::visit_arrow_expr(n);
  }
  void visit_constructor(const Constructor& n) override {
    Scope scope(*this);
    for (const CtorParam& p : n.params) {
      if (const auto* plain = p.get_if<Param>()) {
        // A constructor parameter is bound twice: here as a plain name, and, where it is a
        // parameter property, by visit_class as `this.p`. The two bindings are separate, so
        // narrowing one leaves the other alone.
        declare_pat(plain->pat);
      } else if (const auto* id = p.as<TsParamProp>().param.get_if<BindingIdent>()) {
        declare(id->id.sym, annotation_keyword(id->type_ann));
      }
    }
    visit::Visit::visit_constructor(n);
  }
  void visit_setter_prop(const SetterProp& n) override {
    Scope scope(*this);
    declare_pat(*n.param);
    visit::Visit::visit_setter_prop(n);
  }
  void visit_catch_clause(const CatchClause& n) override {
    Scope scope(*this);
    // An unannotated `catch (e)` gives `e` an empty keyword, so `e.message` passes; `catch (e:
    // unknown)` makes the same read a candidate for an error.
    if (n.param) declare_pat(*n.param);
    visit::Visit::visit_catch_clause(n);
  }
  void visit_for_stmt(const ForStmt& n) override {
    Scope scope(*this);
    if (n.init)
      if (const auto* v = n.init->get_if<Box<VarDecl>>()) declare_var(**v);
    visit::Visit::visit_for_stmt(n);
  }
  void visit_for_in_stmt(const ForInStmt& n) override {
    Scope scope(*this);
    declare_head(n.left);
    visit::Visit::visit_for_in_stmt(n);
  }
  // A name of no type of its own bound by a loop over an array of such values is one.
  void visit_for_of_stmt(const ForOfStmt& n) override {
    // The array is looked up before the loop's scope opens, so a loop variable of the same name
    // cannot hide it. `elements` is a copy of the view, since declaring names may reallocate
    // `bindings_`.
    const size_t over = value_binding(*n.right);
    const std::string_view elements = over == kNoBinding ? std::string_view() : bindings_[over].elements;
    Scope scope(*this);
    const size_t first = scope_.size();
    declare_head(n.left);
    // Holds only when the head declares exactly one name; a destructured element is not itself the
    // untyped value. With `xs: any[]`, `for (const x of xs)` gives `x` the keyword "any", so
    // `x.foo` is noted under the binding of `x`, not of `xs`.
    if (!elements.empty() && scope_.size() == first + 1) {
      const auto* decl = n.left.get_if<Box<VarDecl>>();
      const auto* id = decl ? (*decl)->decls.front().name.get_if<BindingIdent>() : nullptr;
      if (id && !id->type_ann) bindings_[scope_.back()].keyword = elements;
    }
    visit::Visit::visit_for_of_stmt(n);
  }
  // The properties of a class whose type is `any` or `unknown` (of a constructor's parameters
  // too), read as `this.p` in its members; a name it declares otherwise too is left as written.
  void visit_class(const Class& n) {
    const size_t first = class_members_.size();
    // Records one binding per member name. A null `type` stands for a method, whose keyword is
    // empty.
    auto member = [&](const Atom& name, const Opt<Box<TsTypeAnn>>* type) {
      const std::string_view keyword = type ? annotation_keyword(*type) : std::string_view();
      const std::string_view elements = type ? annotation_element_keyword(*type) : std::string_view();
      for (size_t i = first; i < class_members_.size(); ++i) {
        Binding& b = bindings_[class_members_[i]];
        if (b.name != name) continue;
        // A second declaration that disagrees clears the keyword for good: `p: any` beside a
        // method `p()` ends empty, in whichever order they come, so reads of `this.p` members
        // pass.
        if (keyword != b.keyword) b.keyword = {};
        if (elements != b.elements) b.elements = {};
        return;
      }
      class_members_.push_back(bindings_.size());
      bindings_.push_back(Binding{name, keyword, elements});
    };
    for (const ClassMember& m : n.body) {
      if (const auto* prop = m.get_if<Box<ClassProp>>()) {
        if (const auto* key = (*prop)->key.get_if<Ident>()) member(key->sym, &(*prop)->type_ann);
      } else if (const auto* method = m.get_if<ClassMethod>()) {
        if (const auto* key = method->key.get_if<Ident>()) member(key->sym, nullptr);
      } else if (const auto* ctor = m.get_if<Box<Constructor>>()) {
        for (const CtorParam& p : (*ctor)->params) {
          const auto* prop = p.get_if<TsParamProp>();
          const TsParamPropTarget* target = prop ? &prop->param : nullptr;
          const BindingIdent* id = nullptr;
          // A parameter property with a default, `private p: any = 0`, has its name and annotation
          // on the left of the assignment pattern.
          if (const auto* a = target ? target->get_if<AssignPat>() : nullptr) id = a->left->get_if<BindingIdent>();
          else if (target) id = target->get_if<BindingIdent>();
          if (id) member(id->id.sym, &id->type_ann);
        }
      }
    }
    // The frame is pushed once the members are complete and popped with them afterwards. Only the
    // index list shrinks; the entries in `bindings_` stay, as queued messages still refer to them.
    class_frames_.push_back(first);
    visit::Visit::visit_class(n);
    class_frames_.pop_back();
    class_members_.resize(first);
  }

  // A function's or class's own name is bound inside it.
  void visit_fn_expr(const FnExpr& n) override {
    Scope scope(*this);
    if (n.ident) declare(n.ident->sym, {});
    visit::Visit::visit_fn_expr(n);
  }
  void visit_class_expr(const ClassExpr& n) override {
    Scope scope(*this);
    if (n.ident) declare(n.ident->sym, {});
    visit::Visit::visit_class_expr(n);
  }

  // A call statement's value is dropped: it tests nothing.
  void enter_stmt(const Stmt& n) override {
    const auto* s = n.get_if<ExprStmt>();
    // Remembered by address and compared when that call is entered. `log(v);` therefore narrows
    // nothing, while `if (isPoint(v))` or `ok = isPoint(v)` does, since the result may be a type
    // guard's.
    dropped_call_ = s ? s->expr->get_if<CallExpr>() : nullptr;
  }

  void enter_expr(const Expr& n) override {
    switch (n.kind()) {
      case Expr::Kind::Member: note_member(n.as<MemberExpr>()); return;
      // `v?.k` holds its member expression as the chain's base, so it is judged from here.
      case Expr::Kind::OptChain:
        if (const auto* m = n.as<OptChainExpr>().base->get_if<MemberExpr>()) note_member(*m);
        return;
      case Expr::Kind::Unary: {
        const UnaryExpr& u = n.as<UnaryExpr>();
        if (u.op == UnaryOperator::TypeOf) narrow(*u.arg);
        return;
      }
      case Expr::Kind::Bin: {
        const BinExpr& b = n.as<BinExpr>();
        // `v instanceof C` tests its left side, but `"k" in v` tests its right.
        if (b.op == BinaryOperator::InstanceOf) narrow(*b.left);
        else if (b.op == BinaryOperator::In) narrow(*b.right);
        return;
      }
      case Expr::Kind::Call: {
        const CallExpr& c = n.as<CallExpr>();
        if (&c == dropped_call_) return;
        // Any argument counts, since the callee's signature is not looked at: a value passed to a
        // call whose result is used is taken as tested.
        for (const ExprOrSpread& a : c.args) narrow(*a.expr);
        return;
      }
      default: return;
    }
  }

 private:
  // The largest size_t, which no index into `bindings_` reaches.
  static constexpr size_t kNoBinding = ~size_t(0);
  struct Binding {
    Atom name;
    std::string_view keyword;  // "any" or "unknown"; empty for a name of another type
    std::string_view elements;  // the same of its elements, for an array
    // One flag for the binding as a whole, set by narrow() and read by finish(); it does not
    // record where the test stood.
    bool narrowed = false;
  };
  // A read waiting for the end of the walk, when its binding's `narrowed` flag decides whether it
  // becomes a diagnostic.
  struct Member {
    size_t binding;  // kNoBinding for a cast
    std::string message;
    SourceSpan at;
  };
  // The bindings the scopes around the walk declare, innermost last.
  class Scope {
   public:
    explicit Scope(UntypedMembers& walk) : walk_(walk), mark_(walk.scope_.size()) {}
    // Drops the indexes added since the scope opened. The bindings themselves remain, so indexes
    // held by queued reads stay valid.
    ~Scope() { walk_.scope_.resize(mark_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    UntypedMembers& walk_;
    size_t mark_;
  };

  // Names without a keyword are declared too: an inner `v: string` must hide an outer `v: any`, or
  // its reads would be refused by mistake.
  void declare(const Atom& name, std::string_view keyword, std::string_view elements = {}) {
    scope_.push_back(bindings_.size());
    bindings_.push_back(Binding{name, keyword, elements});
  }
  void declare_pat(const Pat& p) {
    switch (p.kind()) {
      case Pat::Kind::Ident: {
        const BindingIdent& id = p.as<BindingIdent>();
        declare(id.id.sym, annotation_keyword(id.type_ann), annotation_element_keyword(id.type_ann));
        return;
      }
      case Pat::Kind::Assign: declare_pat(*p.as<AssignPat>().left); return;
      case Pat::Kind::Rest: {
        const RestPat& rest = p.as<RestPat>();
        declare_pat(*rest.arg);
        // It binds an array of the arguments, typed where the pattern is.
        Binding& b = bindings_[scope_.back()];
        // For `...xs: any[]` the elements are "any" and `xs` itself has no keyword, so `xs.length`
        // passes while `xs[0].foo` is noted.
        if (rest.type_ann) b.elements = annotation_element_keyword(rest.type_ann);
        else if (b.elements.empty()) b.elements = b.keyword;
        b.keyword = {};
        return;
      }
      case Pat::Kind::Array:
        for (const Opt<Pat>& e : p.as<ArrayPat>().elems)
          if (e) declare_pat(*e);
        return;
      case Pat::Kind::Object:
        for (const ObjectPatItem& item : p.as<ObjectPat>().props) {
          // An annotation on the whole pattern is not carried to its parts. In `{ a }: any` the
          // name `a` is declared with no keyword and only hides outer names.
          if (const auto* kv = item.get_if<KeyValuePatProp>()) declare_pat(*kv->value);
          else if (const auto* a = item.get_if<AssignPatProp>()) declare(a->key.sym, {});
          else declare_pat(*item.as<RestPat>().arg);
        }
        return;
      default: return;
    }
  }
  void declare_var(const VarDecl& v) {
    for (const VarDeclarator& d : v.decls) declare_pat(d.name);
  }
  void declare_head(const ForHead& head) {
    if (const auto* v = head.get_if<Box<VarDecl>>()) declare_var(**v);
  }
  void declare_decl(const Decl& d) {
    switch (d.kind()) {
      case Decl::Kind::Class: declare(d.as<ClassDecl>().ident.sym, {}); return;
      case Decl::Kind::Fn: declare(d.as<FnDecl>().ident.sym, {}); return;
      case Decl::Kind::Var: declare_var(*d.as<Box<VarDecl>>()); return;
      case Decl::Kind::TsEnum: declare(d.as<Box<TsEnumDecl>>()->id.sym, {}); return;
      case Decl::Kind::TsModule:
        if (const auto* id = d.as<Box<TsModuleDecl>>()->id.get_if<Ident>()) declare(id->sym, {});
        return;
      default: return;
    }
  }
  // Looks only at the list's own statements; a nested block declares its names when the walk
  // reaches it.
  void declare_stmts(const List<Stmt>& stmts) {
    for (const Stmt& s : stmts)
      if (const auto* d = s.get_if<Decl>()) declare_decl(*d);
  }
  void declare_item(const ModuleItem& item) {
    if (const auto* s = item.get_if<Stmt>()) {
      if (const auto* d = s->get_if<Decl>()) declare_decl(*d);
      return;
    }
    const ModuleDecl& m = item.as<ModuleDecl>();
    if (const auto* e = m.get_if<ExportDecl>()) {
      declare_decl(e->decl);
    } else if (const auto* i = m.get_if<ImportDecl>()) {
      // Imported names carry no keyword, as their types are not known from this module; they still
      // hide nothing wrongly and make the name known to binding_of.
      for (const ImportSpec& spec : i->specifiers) {
        if (const auto* named = spec.get_if<ImportNamedSpecifier>()) declare(named->local.sym, {});
        else if (const auto* def = spec.get_if<ImportDefaultSpecifier>()) declare(def->local.sym, {});
        else declare(spec.as<ImportStarAsSpecifier>().local.sym, {});
      }
    } else if (const auto* d = m.get_if<ExportDefaultDecl>()) {
      if (const auto* c = d->decl.get_if<ClassExpr>(); c && c->ident) declare(c->ident->sym, {});
      else if (const auto* f = d->decl.get_if<FnExpr>(); f && f->ident) declare(f->ident->sym, {});
    }
  }

  // The binding a name read here names; none for a name no scope declares.
  size_t binding_of(const Atom& name) const {
    // Searched from the innermost end, so the nearest declaration wins, and within one scope the
    // last one.
    for (size_t i = scope_.size(); i-- > 0;)
      if (bindings_[scope_[i]].name == name) return scope_[i];
    return kNoBinding;
  }
  // The property `this.p` names in the innermost class around the walk; none where it is no
  // such read.
  const Ident* this_member(const Expr& e) const {
    const auto* m = e.get_if<MemberExpr>();
    return m && unwrapped(*m->obj).is<ThisExpr>() ? m->prop.get_if<Ident>() : nullptr;
  }
  size_t class_member_of(const Atom& name) const {
    // Only the innermost class is searched: `this.p` in a nested class does not fall back to a
    // member of the class around it.
    if (class_frames_.empty()) return kNoBinding;
    for (size_t i = class_frames_.back(); i < class_members_.size(); ++i)
      if (bindings_[class_members_[i]].name == name) return class_members_[i];
    return kNoBinding;
  }
  // The binding a name or `this.p` reads; none for another value.
  size_t value_binding(const Expr& e) const {
    const Expr& at = unwrapped(e);
    if (const auto* id = at.get_if<Ident>()) return binding_of(id->sym);
    if (const Ident* member = this_member(at)) return class_member_of(member->sym);
    return kNoBinding;
  }
  // The binding of the array an element read (`xs[i]`) reads; none for another value.
  size_t array_binding(const Expr& e) const {
    const auto* m = unwrapped(e).get_if<MemberExpr>();
    // Matches a computed key on a name or on `this.p`: `xs[i]` and `this.xs[i]` give the binding
    // of the array, while `f()[i]` gives none.
    return m && m->prop.is<ComputedPropName>() ? value_binding(*m->obj) : kNoBinding;
  }
  void narrow(const Expr& e) {
    size_t b = value_binding(e);
    // Testing an element narrows its array's binding: after `typeof xs[0]`, reads such as
    // `xs[1].foo` are spared as well, there being no binding per element.
    if (b == kNoBinding) b = array_binding(e);
    if (b != kNoBinding) bindings_[b].narrowed = true;
  }

  void note_member(const MemberExpr& m) {
    // A node without a place in the source gives a message nowhere to point.
    if (m.span.is_dummy()) return;
    const Expr& object = unwrapped(*m.obj);
    size_t binding = kNoBinding;
    std::string_view keyword;
    std::string value;
    if (const auto* id = object.get_if<Ident>()) {
      binding = binding_of(id->sym);
      // A name no scope declares, such as a global, has an unknown type and is left alone.
      if (binding == kNoBinding) return;
      keyword = bindings_[binding].keyword;
      value = std::string(id->sym.str());
    } else if (const Ident* member = this_member(object)) {
      binding = class_member_of(member->sym);
      if (binding == kNoBinding) return;
      keyword = bindings_[binding].keyword;
      value = fmt::format("this.{}", member->sym.str());
    } else if (const size_t array = array_binding(object); array != kNoBinding) {
      binding = array;
      keyword = bindings_[binding].elements;
      const Expr& of = unwrapped(*object.as<MemberExpr>().obj);
      const Ident* name = of.get_if<Ident>();
      // array_binding found a binding, so `of` is either a name or a `this.p` read; this_member
      // cannot be null in the second case.
      value = name ? fmt::format("{}[...]", name->sym.str()) : fmt::format("this.{}[...]", this_member(of)->sym.str());
    } else if (const TsType* cast = cast_type(object)) {
      // `binding` stays kNoBinding and `value` stays empty, so `(v as any).k` is reported as "cast
      // to `any`" and written `.k`.
      keyword = untyped_keyword(*cast);
    }
    if (keyword.empty()) return;
    // The value: a name, or a cast (written `.k`, `[...]`).
    const std::string typed = fmt::format("{} `{}`", binding == kNoBinding ? "cast to" : "typed", keyword);
    std::string message;
    if (const auto* name = m.prop.get_if<Ident>()) {
      // `v.toString()` passes, since `Object` declares that member. The exemption covers names
      // written after a dot; a computed key is noted whatever it holds.
      if (object_member(name->sym.str())) return;
      const std::string_view member = name->sym.str();
      message = fmt::format(
          "a member of a value {} (`{}.{}`) cannot be written as ArkTS, which writes that type `Object`, a type "
          "without the member `{}`; give the value a type that declares `{}`, or cast it to one where the member is "
          "used",
          typed, value, member, member, member);
    } else if (m.prop.is<ComputedPropName>()) {
      message = fmt::format(
          "a member of a value {} (`{}[...]`) cannot be written as ArkTS, which writes that type `Object`, a type "
          "without members read by key; give the value a type that declares them, or cast it to one where the member "
          "is used",
          typed, value);
    } else {
      return;
    }
    // Queued, not reported yet: a test that narrows this binding may still come later in the walk.
    members_.push_back(Member{binding, std::move(message), m.span});
  }

  std::vector<Binding> bindings_;
  std::vector<size_t> scope_;
  // The members of the classes around the walk (bindings), and where each class's begin.
  std::vector<size_t> class_members_;
  std::vector<size_t> class_frames_;
  std::vector<Member> members_;
  const CallExpr* dropped_call_ = nullptr;
};

}  // namespace

// The errors come in the order the walk met the reads, and the tree is left unchanged.
std::vector<Diagnostic> refuse_members_of_untyped_values(const List<ModuleItem>& items) {
  UntypedMembers walk;
  visit::visit_with(items, walk);
  return walk.finish();
}

}  // namespace zek::arkts
