#include "transforms/arkts/json_objects.h"

#include <algorithm>
#include <functional>
#include <span>

#include "ast/placeholders.h"
#include "transforms/base/resolver.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

constexpr std::string_view kJsonObject = kJsonObjectClass;

// The class's name as an atom, made once: each cast and construction names it.
const Atom& json_object_name() {
  static const Atom name(kJsonObject);
  return name;
}

void cast_args(List<ExprOrSpread>& args) {
  for (ExprOrSpread& arg : args) add_json_object_cast(arg.expr);
}

// The arguments but those whose parameter is typed, up to the first spread (after it, no
// argument is known to stand for a parameter).
void cast_untyped_args(List<ExprOrSpread>& args, const std::vector<bool>& typed) {
  bool known = true;
  for (size_t i = 0; i < args.size(); ++i) {
    known = known && !args[i].spread;
    if (!(known && i < typed.size() && typed[i])) add_json_object_cast(args[i].expr);
  }
}

const Ident* callee_name(const Expr& e) { return e.get_if<Ident>(); }

// Whether a class is one an alias of an object type became (see TypeLitAliasClassRewriter): it
// extends the runtime's ZEKObject. Where each row walks on its own, that row has run by the time
// the casts are made; in a shared walk it has not.
bool made_of_alias(const ClassDecl& c) {
  static const Atom kObject("ZEKObject");
  const auto* base = c.class_->super_class ? (*c.class_->super_class)->get_if<Ident>() : nullptr;
  return base && base->sym == kObject;
}

// The module's own type names a literal stands for: interfaces and aliases of an object type
// (which become classes). A module has few; they are looked up in a list. (A parameter of a
// class type mostly takes instances; its literal arguments are cast as before.)
std::vector<Atom> own_type_names(const List<ModuleItem>& items) {
  std::vector<Atom> names;
  auto note = [&](const Decl& d) {
    if (const auto* i = d.get_if<Box<TsInterfaceDecl>>()) names.push_back((*i)->id.sym);
    else if (const auto* a = d.get_if<Box<TsTypeAliasDecl>>(); a && (*a)->type_ann->is<TsTypeLit>())
      names.push_back((*a)->id.sym);
    else if (const auto* c = d.get_if<ClassDecl>(); c && made_of_alias(*c)) names.push_back(c->ident.sym);
  };
  for (const ModuleItem& item : items) {
    if (const auto* s = item.get_if<Stmt>()) {
      if (const auto* d = s->get_if<Decl>()) note(*d);
    } else if (const auto* e = item.as<ModuleDecl>().get_if<ExportDecl>()) {
      note(e->decl);
    }
  }
  return names;
}

bool is_own_type(const TsType& t, const std::vector<Atom>& names) {
  if (const auto* ref = t.get_if<TsTypeRef>()) {
    const auto* name = ref->type_name.get_if<Ident>();
    return name && std::ranges::find(names, name->sym) != names.end();
  }
  if (const auto* a = t.get_if<TsArrayType>()) return is_own_type(*a->elem_type, names);
  // One that may be absent (an optional parameter's, once it takes null): the literal is a value
  // of the type.
  if (const auto* u = t.get_if<TsUnionOrIntersectionType>(); u && u->is<TsUnionType>()) {
    const auto& types = u->as<TsUnionType>().types;
    bool own = false;
    for (const Box<TsType>& m : types) {
      const auto* k = m->get_if<TsKeywordType>();
      if (k && (k->kind == TsKeywordKind::TsNullKeyword || k->kind == TsKeywordKind::TsUndefinedKeyword)) continue;
      if (own || !is_own_type(*m, names)) return false;
      own = true;
    }
    return own;
  }
  return false;
}

// The type a parameter is declared with (its default's name's, when it has one); none for a
// rest parameter, after which no argument is known to stand for a parameter.
const TsTypeAnn* param_type(const Pat& p, bool& rest) {
  if (p.is<RestPat>()) {
    rest = true;
    return nullptr;
  }
  const Pat* at = &p;
  if (const auto* a = at->get_if<AssignPat>()) at = a->left.get();
  const auto* id = at->get_if<BindingIdent>();
  return id && id->type_ann ? &**id->type_ann : nullptr;
}
const TsTypeAnn* param_type(const Param& p, bool& rest) { return param_type(p.pat, rest); }
const TsTypeAnn* param_type(const CtorParam& p, bool& rest) {
  if (const auto* plain = p.get_if<Param>()) return param_type(plain->pat, rest);
  const TsParamPropTarget& target = p.as<TsParamProp>().param;
  const BindingIdent* id = target.get_if<BindingIdent>();
  if (const auto* a = target.get_if<AssignPat>()) id = a->left->get_if<BindingIdent>();
  return id && id->type_ann ? &**id->type_ann : nullptr;
}

// Which parameters are typed by the module's own types: none (an empty list) for most.
template <typename Params>
std::vector<bool> typed_of(const Params& params, const std::vector<Atom>& names) {
  auto typed = [&](const auto& p, bool& rest) {
    const TsTypeAnn* ann = param_type(p, rest);
    return !rest && ann && is_own_type(*ann->type_ann, names);
  };
  bool any = false;
  for (const auto& p : params) {
    bool rest = false;
    if (typed(p, rest)) any = true;
    if (rest || any) break;
  }
  std::vector<bool> out;
  if (!any) return out;
  for (const auto& p : params) {
    bool rest = false;
    const bool t = typed(p, rest);
    if (rest) break;
    out.push_back(t);
  }
  return out;
}

bool is_json_object_ref(const TsType& t) {
  const auto* ref = t.get_if<TsTypeRef>();
  const auto* name = ref ? ref->type_name.get_if<Ident>() : nullptr;
  return name && name->sym == json_object_name();
}

}  // namespace

// Each function declaration, class constructor and class method of the module's top level, in
// order, with the table keeping its parameters and its key there.
template <typename Fn>
void for_each_signature(const List<ModuleItem>& items, TypedParams& out, Fn&& fn) {
  auto note = [&](const Decl& d) {
    if (const auto* f = d.get_if<FnDecl>()) {
      fn(out.functions, f->ident.sym, f->function->params);
    } else if (const auto* c = d.get_if<ClassDecl>()) {
      for (const ClassMember& m : c->class_->body) {
        if (const auto* ctor = m.get_if<Box<Constructor>>()) {
          fn(out.classes, c->ident.sym, (*ctor)->params);
        } else if (const auto* method = m.get_if<ClassMethod>(); method && method->kind == MethodKind::Method) {
          const auto* key = method->key.get_if<Ident>();
          if (!key) continue;
          auto& table = method->is_static ? out.static_methods : out.methods;
          fn(table, std::pair(c->ident.sym, key->sym), method->function->params);
        }
      }
    }
  };
  for (const ModuleItem& item : items) {
    if (const auto* s = item.get_if<Stmt>()) {
      if (const auto* d = s->get_if<Decl>()) note(*d);
    } else if (const auto* e = item.as<ModuleDecl>().get_if<ExportDecl>()) {
      note(e->decl);
    }
  }
}

namespace {

// The top-level classes of the module: which extends which of them by name, and what each
// declares itself (a parameter property is an instance member too).
void note_class_heritage(const List<ModuleItem>& items, TypedParams& out) {
  std::vector<const ClassDecl*> classes;
  for (const ModuleItem& item : items) {
    const Decl* d = nullptr;
    if (const auto* s = item.get_if<Stmt>()) d = s->get_if<Decl>();
    else if (const auto* e = item.as<ModuleDecl>().get_if<ExportDecl>()) d = &e->decl;
    if (const auto* c = d ? d->get_if<ClassDecl>() : nullptr) classes.push_back(c);
  }
  auto declared = [&](const Atom& name) {
    return std::ranges::any_of(classes, [&](const ClassDecl* c) { return c->ident.sym == name; });
  };
  for (const ClassDecl* c : classes) {
    const Atom& cls = c->ident.sym;
    const auto* base = c->class_->super_class ? (*c->class_->super_class)->get_if<Ident>() : nullptr;
    if (base && declared(base->sym)) out.bases.insert_or_assign(cls, base->sym);
    auto own = [&](const PropKey& key, bool is_static) {
      if (auto name = utils::member_key_name(key))
        (is_static ? out.own_static_members : out.own_members).insert(std::pair(cls, name->sym));
    };
    for (const ClassMember& m : c->class_->body) {
      if (const auto* ctor = m.get_if<Box<Constructor>>()) {
        out.own_constructors.insert(cls);
        for (const CtorParam& p : (*ctor)->params) {
          const auto* prop = p.get_if<TsParamProp>();
          const BindingIdent* id = prop ? prop->param.get_if<BindingIdent>() : nullptr;
          if (const auto* a = prop ? prop->param.get_if<AssignPat>() : nullptr) id = a->left->get_if<BindingIdent>();
          if (id) out.own_members.insert(std::pair(cls, id->id.sym));
        }
      } else if (const auto* method = m.get_if<ClassMethod>()) {
        own(method->key, method->is_static);
      } else if (const auto* prop = m.get_if<Box<ClassProp>>()) {
        own((*prop)->key, (*prop)->is_static);
      } else if (const auto* accessor = m.get_if<Box<AutoAccessor>>()) {
        if (const auto* key = (*accessor)->key.get_if<PropKey>()) own(*key, (*accessor)->is_static);
      }
    }
  }
}

}  // namespace

TypedParams typed_params_of(const List<ModuleItem>& items) {
  TypedParams out;
  const std::vector<Atom> names = own_type_names(items);
  if (names.empty()) return out;
  for_each_signature(items, out, [&](auto& table, const auto& key, const auto& params) {
    std::vector<bool> typed = typed_of(params, names);
    if (typed.empty()) return;
    auto [at, added] = table.try_emplace(key, std::move(typed));
    if (added) return;
    // Two declarations of a name (overloads) keep a parameter typed only where each types it.
    std::vector<bool>& was = at->second;
    if (was.size() > typed.size()) was.resize(typed.size());
    for (size_t i = 0; i < was.size(); ++i) was[i] = was[i] && typed[i];
  });
  if (out.empty()) return out;
  // A declaration of such a name that types none of its parameters leaves none typed.
  for_each_signature(items, out, [&](auto& table, const auto& key, const auto& params) {
    if (table.contains(key) && typed_of(params, names).empty()) table.erase(key);
  });
  auto none_typed = [](const auto& f) { return std::ranges::none_of(f.second, std::identity{}); };
  absl::erase_if(out.functions, none_typed);
  absl::erase_if(out.classes, none_typed);
  absl::erase_if(out.methods, none_typed);
  absl::erase_if(out.static_methods, none_typed);
  if (out.classes.empty() && out.methods.empty() && out.static_methods.empty()) return out;
  note_class_heritage(items, out);
  return out;
}

const std::vector<bool>* TypedParams::constructor_of(Atom cls) const {
  // A chain of bases has at most as many links as there are bases (a cycle ends there).
  for (size_t links = 0; links <= bases.size(); ++links) {
    if (auto at = classes.find(cls); at != classes.end()) return &at->second;
    auto base = bases.find(cls);
    if (own_constructors.contains(cls) || base == bases.end()) return nullptr;
    cls = base->second;
  }
  return nullptr;
}

const std::vector<bool>* TypedParams::method_of(Atom cls, const Atom& key, bool statics) const {
  const auto& table = statics ? static_methods : methods;
  const auto& own = statics ? own_static_members : own_members;
  for (size_t links = 0; links <= bases.size(); ++links) {
    auto name = std::pair(cls, key);
    if (auto at = table.find(name); at != table.end()) return &at->second;
    auto base = bases.find(cls);
    if (own.contains(name) || base == bases.end()) return nullptr;
    cls = base->second;
  }
  return nullptr;
}

void add_json_object_cast(Box<Expr>& slot) {
  TsType type;
  if (slot->is<ObjectLit>()) type = toolkit::make_ts_type_ref_of(json_object_name(), SourceSpan());
  else if (utils::is_object_array_lit(*slot)) type = toolkit::make_array_type(kJsonObject);
  else return;
  Expr value = take(slot);
  *slot = Expr(TsAsExpr{SourceSpan(), false, Box<Expr>(std::move(value)), Box<TsType>(std::move(type))});
}

bool names_json_object_class(const TsType& t) {
  if (is_json_object_ref(t)) return true;
  const auto* u = t.get_if<TsUnionOrIntersectionType>();
  const auto* union_type = u ? u->get_if<TsUnionType>() : nullptr;
  if (!union_type) return false;
  for (const Box<TsType>& member : union_type->types)
    if (is_json_object_ref(*member)) return true;
  return false;
}

void JsonObjectCastInserter::leave_var_declarator(VarDeclarator& n) {
  const auto* name = n.name.get_if<BindingIdent>();
  if (name && !name->type_ann && n.init) add_json_object_cast(*n.init);
}

void JsonObjectCastInserter::leave_class_members(List<ClassMember>& n) {
  for (ClassMember& member : n)
    if (auto* p = member.get_if<ClassProp>(); p && p->value && !p->type_ann) add_json_object_cast(*p->value);
}

namespace {

using Binding = JsonObjectCastInserter::Binding;
using Binds = JsonObjectCastInserter::Binds;

// The name of the type a binding is declared with, where that is a plain reference (its type
// arguments aside); empty for any other type or none.
Atom named_type(const Opt<Box<TsTypeAnn>>& ann) {
  const auto* ref = ann ? (*ann)->type_ann->get_if<TsTypeRef>() : nullptr;
  const auto* name = ref ? ref->type_name.get_if<Ident>() : nullptr;
  return name ? name->sym : Atom();
}

// Each name a pattern binds, with the type it is declared with where the pattern is the name
// itself, with a default or not (a name inside a destructuring pattern has none of its own).
template <typename Add>
void pattern_names(const Pat& p, Add& add) {
  const Pat& named = p.is<AssignPat>() ? *p.as<AssignPat>().left : p;
  if (const auto* b = named.get_if<BindingIdent>()) return add(b->id.sym, named_type(b->type_ann));
  std::vector<std::pair<Atom, HygieneContext>> names;
  transforms::collect_binding_names(p, names);
  for (auto& [name, ctxt] : names) add(std::move(name), Atom());
}

// A variable of no type whose value is a construction of a class named plainly has that class
// as its type, as TypeScript infers it (`const made = new Rack()`).
template <typename Add>
void var_names(const VarDecl& v, Add& add) {
  for (const VarDeclarator& d : v.decls) {
    const auto* b = d.name.get_if<BindingIdent>();
    const Expr* value = b && !b->type_ann && d.init ? d.init->get() : nullptr;
    while (const auto* paren = value ? value->get_if<ParenExpr>() : nullptr) value = paren->expr.get();
    const auto* made = value ? value->get_if<NewExpr>() : nullptr;
    const auto* cls = made ? made->callee->get_if<Ident>() : nullptr;
    if (cls) add(b->id.sym, cls->sym);
    else pattern_names(d.name, add);
  }
}

// The names a declaration binds where it stands: values and types alike, since a type declared
// in a scope hides the module's class of that name as much as a value does.
// With `lexical` only, a `var` is left out (it is read with its function: hoisted_vars).
template <typename Add>
void declared_names(const Decl& d, Add& add, bool lexical = false) {
  if (const auto* c = d.get_if<ClassDecl>()) add(c->ident.sym, Atom());
  else if (const auto* f = d.get_if<FnDecl>()) add(f->ident.sym, Atom());
  else if (const auto* v = d.get_if<Box<VarDecl>>()) {
    if (!lexical || (*v)->kind != VarDeclKind::Var) var_names(**v, add);
  }
  else if (const auto* i = d.get_if<Box<TsInterfaceDecl>>()) add((*i)->id.sym, Atom());
  else if (const auto* a = d.get_if<Box<TsTypeAliasDecl>>()) add((*a)->id.sym, Atom());
  else if (const auto* e = d.get_if<Box<TsEnumDecl>>()) add((*e)->id.sym, Atom());
  else if (const auto* m = d.get_if<Box<TsModuleDecl>>(); m && (*m)->id.is<Ident>()) add((*m)->id.as<Ident>().sym, Atom());
}

template <typename Add>
void declared_names(const List<Stmt>& stmts, Add& add, bool lexical = false) {
  for (const Stmt& s : stmts)
    if (const auto* d = s.get_if<Decl>()) declared_names(*d, add, lexical);
}

// Each statement inside a statement, at every depth (not those of the functions and classes
// inside it, which bind their own names), with the declared heads of its loops and its catch
// parameters: `inner(stmt)`, `head(var_decl)`, `caught(pattern)`.
template <typename Inner, typename Head, typename Caught>
void each_inner(const Stmt& s, Inner& inner, Head& head, Caught& caught) {
  auto body = [&](const Stmt& b) {
    inner(b);
    each_inner(b, inner, head, caught);
  };
  auto list = [&](const List<Stmt>& stmts) {
    for (const Stmt& b : stmts) body(b);
  };
  switch (s.kind()) {
    case StmtKind::Block: list(s.as<BlockStmt>().stmts); break;
    case StmtKind::Labeled: body(*s.as<LabeledStmt>().body); break;
    case StmtKind::With: body(*s.as<WithStmt>().body); break;
    case StmtKind::If:
      body(*s.as<IfStmt>().cons);
      if (const auto& alt = s.as<IfStmt>().alt) body(**alt);
      break;
    case StmtKind::Switch:
      for (const SwitchCase& c : s.as<SwitchStmt>().cases) list(c.cons);
      break;
    case StmtKind::Try: {
      const TryStmt& t = *s.as<Box<TryStmt>>();
      list(t.block.stmts);
      if (t.handler) {
        if (t.handler->param) caught(*t.handler->param);
        list(t.handler->body.stmts);
      }
      if (t.finalizer) list(t.finalizer->stmts);
      break;
    }
    case StmtKind::While: body(*s.as<WhileStmt>().body); break;
    case StmtKind::DoWhile: body(*s.as<DoWhileStmt>().body); break;
    case StmtKind::For: {
      const ForStmt& f = *s.as<Box<ForStmt>>();
      if (f.init)
        if (const auto* v = f.init->get_if<Box<VarDecl>>()) head(**v);
      body(*f.body);
      break;
    }
    case StmtKind::ForIn:
    case StmtKind::ForOf: {
      const ForHead& h = s.is<ForInStmt>() ? s.as<ForInStmt>().left : s.as<ForOfStmt>().left;
      if (const auto* v = h.get_if<Box<VarDecl>>()) head(**v);
      body(s.is<ForInStmt>() ? *s.as<ForInStmt>().body : *s.as<ForOfStmt>().body);
      break;
    }
    default: break;
  }
}

// The names declared in the blocks inside a statement (its own declarations aside), `var`s
// left out: those of nested blocks, catch parameters, loop heads and switch cases.
template <typename Add>
void nested_names(const Stmt& s, Add& add) {
  auto inner = [&](const Stmt& b) {
    if (const auto* d = b.get_if<Decl>()) declared_names(*d, add, true);
  };
  auto head = [&](const VarDecl& v) {
    if (v.kind != VarDeclKind::Var) var_names(v, add);
  };
  auto caught = [&](const Pat& p) { pattern_names(p, add); };
  each_inner(s, inner, head, caught);
}

// The `var`s of a statement and of the statements inside it, which live in the whole function
// (or module) holding them; a function inside binds its own.
template <typename Add>
void hoisted_vars(const Stmt& s, Add& add) {
  auto head = [&](const VarDecl& v) {
    if (v.kind == VarDeclKind::Var) var_names(v, add);
  };
  auto inner = [&](const Stmt& b) {
    if (const auto* d = b.get_if<Decl>())
      if (const auto* v = d->get_if<Box<VarDecl>>()) head(**v);
  };
  auto caught = [](const Pat&) {};
  inner(s);
  each_inner(s, inner, head, caught);
}

template <typename Add>
void type_param_names(const Opt<Box<TsTypeParamDecl>>& params, Add& add) {
  if (params)
    for (const TsTypeParam& p : (*params)->params) add(p.name.sym, Atom());
}

}  // namespace

visit::Flow JsonObjectCastInserter::enter_module_items(List<ModuleItem>& n) {
  if (module_depth_++ > 0) {
    // A namespace's items: its own functions and classes are read as before, its names a scope.
    // The tables around it come back when its items are left: what follows the namespace
    // calls the functions and classes of its own list, not the namespace's.
    TypedParams inner = typed_params_of(n);
    outer_tables_.push_back(OuterTables{std::exchange(typed_.functions, std::move(inner.functions)),
                                        std::exchange(typed_.classes, std::move(inner.classes))});
    if (!scoped_) return visit::Flow::Descend;
    push_scope(&n);
    auto add = binder(false);
    for (const ModuleItem& item : n) {
      if (const auto* s = item.get_if<Stmt>()) {
        if (const auto* d = s->get_if<Decl>()) declared_names(*d, add);
        else hoisted_vars(*s, add);
        nested_names(*s, add);
      } else if (const auto* e = item.as<ModuleDecl>().get_if<ExportDecl>()) {
        declared_names(e->decl, add);
      }
    }
    return visit::Flow::Descend;
  }
  typed_ = typed_params_of(n);
  outer_tables_.clear();
  // A constructor's `super(...)` reads the class it stands in as well.
  scoped_ = !typed_.methods.empty() || !typed_.static_methods.empty() ||
            (!typed_.classes.empty() && !typed_.bases.empty());
  module_.clear();
  bindings_.clear();
  scopes_.clear();
  owners_.clear();
  this_.clear();
  classes_.clear();
  methods_.clear();
  outside_members_.clear();
  if (!scoped_) return visit::Flow::Descend;
  // The module's names: a name bound twice (a class merged with an interface or a namespace,
  // overloads) is nothing known.
  auto bind = [&](Atom name, Atom type, Binds binds) {
    auto [at, added] = module_.try_emplace(name, Binding{name, std::move(type), binds});
    if (!added) at->second = Binding{std::move(name), Atom(), Binds::Other};
  };
  auto add = [&](Atom name, Atom type) {
    const Binds binds = type.empty() ? Binds::Other : Binds::Instance;
    bind(std::move(name), std::move(type), binds);
  };
  auto declared = [&](const Decl& d) {
    if (const auto* c = d.get_if<ClassDecl>()) bind(c->ident.sym, Atom(), Binds::Class);
    else declared_names(d, add);
  };
  for (const ModuleItem& item : n) {
    if (const auto* s = item.get_if<Stmt>()) {
      if (const auto* d = s->get_if<Decl>()) declared(*d);
      else hoisted_vars(*s, add);
      nested_names(*s, add);
      continue;
    }
    const ModuleDecl& m = item.as<ModuleDecl>();
    if (const auto* e = m.get_if<ExportDecl>()) {
      declared(e->decl);
    } else if (const auto* i = m.get_if<ImportDecl>()) {
      for (const ImportSpec& spec : i->specifiers) {
        if (const auto* named = spec.get_if<ImportNamedSpecifier>()) add(named->local.sym, Atom());
        else if (const auto* def = spec.get_if<ImportDefaultSpecifier>()) add(def->local.sym, Atom());
        else add(spec.as<ImportStarAsSpecifier>().local.sym, Atom());
      }
    } else if (const auto* def = m.get_if<ExportDefaultDecl>()) {
      if (const auto* c = def->decl.get_if<ClassExpr>(); c && c->ident) add(c->ident->sym, Atom());
      else if (const auto* f = def->decl.get_if<FnExpr>(); f && f->ident) add(f->ident->sym, Atom());
      else if (const auto* t = def->decl.get_if<Box<TsInterfaceDecl>>()) add((*t)->id.sym, Atom());
    } else if (const auto* eq = m.get_if<Box<TsImportEqualsDecl>>()) {
      add((*eq)->id.sym, Atom());
    }
  }
  return visit::Flow::Descend;
}

void JsonObjectCastInserter::leave_module_items(List<ModuleItem>& n) {
  if (--module_depth_ == 0) return;
  typed_.functions = std::move(outer_tables_.back().functions);
  typed_.classes = std::move(outer_tables_.back().classes);
  outer_tables_.pop_back();
  if (scoped_) pop_scope(&n);
}

void JsonObjectCastInserter::close(const void* owner) {
  if (!scoped_) return;
  pop_scope(owner);
  pop_this();
}

void JsonObjectCastInserter::pop_scope(const void* owner) {
  // Only a node that opened a scope closes one.
  if (std::ranges::find(owners_, owner) == owners_.end()) return;
  while (true) {
    bindings_.resize(scopes_.back());
    scopes_.pop_back();
    const void* was = owners_.back();
    owners_.pop_back();
    if (was == owner) return;
  }
}

const Binding* JsonObjectCastInserter::lookup(Atom name, size_t end) const {
  for (size_t i = end; i-- > 0;)
    if (bindings_[i].name == name) return &bindings_[i];
  auto at = module_.find(name);
  return at == module_.end() ? nullptr : &at->second;
}

const std::vector<bool>* JsonObjectCastInserter::base_params(const std::optional<Atom>& method) const {
  if (this_.empty() || this_.back().cls.empty()) return nullptr;
  auto base = typed_.bases.find(this_.back().cls);
  if (base == typed_.bases.end()) return nullptr;
  if (!method) return this_.back().statics ? nullptr : typed_.constructor_of(base->second);
  return typed_.method_of(base->second, *method, this_.back().statics);
}

const std::vector<bool>* JsonObjectCastInserter::method_params(const Expr& callee) const {
  if (const auto* above = callee.get_if<SuperPropExpr>()) {
    const auto* key = above->prop.get_if<Ident>();
    return key ? base_params(key->sym) : nullptr;
  }
  const auto* member = callee.get_if<MemberExpr>();
  const auto* key = member ? member->prop.get_if<Ident>() : nullptr;
  if (!key) return nullptr;
  auto find = [&](bool statics, Atom cls) { return typed_.method_of(std::move(cls), key->sym, statics); };
  // The module's class a name stands for, read from the scopes below `end`.
  auto class_named = [&](Atom name, size_t end) {
    const Binding* b = lookup(std::move(name), end);
    return b && b->binds == Binds::Class ? b->name : Atom();
  };
  const Expr* obj = member->obj.get();
  if (obj->is<ThisExpr>()) {
    if (this_.empty() || this_.back().cls.empty()) return nullptr;
    return find(this_.back().statics, this_.back().cls);
  }
  if (const auto* id = obj->get_if<Ident>()) {
    const Binding* b = lookup(id->sym, bindings_.size());
    if (!b || b->binds == Binds::Other) return nullptr;
    if (b->binds == Binds::Class) return find(true, b->name);
    // The type is read where the name is declared: from the end of the scope declaring it out.
    size_t end = 0;
    if (b >= bindings_.data() && b < bindings_.data() + bindings_.size()) {
      const size_t at = static_cast<size_t>(b - bindings_.data());
      auto next = std::ranges::upper_bound(scopes_, at);
      end = next == scopes_.end() ? bindings_.size() : *next;
    }
    const Atom cls = class_named(b->type, end);
    return cls.empty() ? nullptr : find(false, cls);
  }
  while (const auto* paren = obj->get_if<ParenExpr>()) obj = paren->expr.get();
  if (const auto* made = obj->get_if<NewExpr>()) {
    const auto* name = made->callee->get_if<Ident>();
    const Atom cls = name ? class_named(name->sym, bindings_.size()) : Atom();
    return cls.empty() ? nullptr : find(false, cls);
  }
  return nullptr;
}

void JsonObjectCastInserter::leave_expr(Expr& n) {
  const bool typed = !typed_.empty();
  if (auto* call = n.get_if<CallExpr>()) {
    if (typed) {
      const auto* callee = call->callee.get_if<Box<Expr>>();
      const Ident* name = callee ? callee_name(**callee) : nullptr;
      if (auto f = name ? typed_.functions.find(name->sym) : typed_.functions.end(); f != typed_.functions.end())
        return cast_untyped_args(call->args, f->second);
      if (const std::vector<bool>* params = scoped_ && callee ? method_params(**callee) : nullptr)
        return cast_untyped_args(call->args, *params);
      const bool super_call = call->callee.is<Box<Super>>();
      if (const std::vector<bool>* params = scoped_ && super_call ? base_params(std::nullopt) : nullptr)
        return cast_untyped_args(call->args, *params);
    }
    cast_args(call->args);
  } else if (auto* made = n.get_if<NewExpr>(); made && made->args) {
    if (typed) {
      const Ident* name = callee_name(*made->callee);
      if (const std::vector<bool>* params = name ? typed_.constructor_of(name->sym) : nullptr)
        return cast_untyped_args(*made->args, *params);
    }
    cast_args(*made->args);
  } else if (scoped_) {
    pop_scope(&n);
  }
}

// The scopes. Each enter hook adds the names its node binds from its start; `this` changes at
// a function (its own), a class member (the class or its instance) and an object literal's
// accessor (its own).

// A function's scope holds its parameters; its body's, within it, its `var`s and what the body
// declares (which the parameters' types do not see).
visit::Flow JsonObjectCastInserter::enter_function(Function& n) {
  if (!scoped_) return visit::Flow::Descend;
  const auto method = methods_.find(&n);
  this_.push_back(method == methods_.end() ? This{} : method->second);
  push_scope(&n);
  auto add = binder();
  type_param_names(n.type_params, add);
  for (const Param& p : n.params) pattern_names(p.pat, add);
  if (n.body) open_body(*n.body, &*n.body);
  return visit::Flow::Descend;
}


void JsonObjectCastInserter::open_body(const BlockStmt& body, const void* owner) {
  const size_t outside = bindings_.size();
  push_scope(owner);
  auto add = binder();
  declared_names(body.stmts, add);
  for (const Stmt& s : body.stmts) hoisted_vars(s, add);
  // The names of the blocks inside: one bound nowhere else keeps its type.
  std::vector<std::pair<Atom, Atom>> nested;
  auto note = [&](Atom name, Atom type) { nested.emplace_back(std::move(name), std::move(type)); };
  for (const Stmt& s : body.stmts) nested_names(s, note);
  for (auto& [name, type] : nested) {
    const bool once = !type.empty() &&
                      std::ranges::count(nested, name, &std::pair<Atom, Atom>::first) == 1 &&
                      !lookup(name, bindings_.size()) &&
                      std::ranges::none_of(std::span(bindings_).subspan(outside),
                                           [&](const Binding& b) { return b.name == name; });
    bind_here(std::move(name), once ? std::move(type) : Atom());
  }
}

void JsonObjectCastInserter::enter_expr(Expr& n) {
  if (!scoped_) return;
  push_scope(&n);
  auto add = binder();
  const ArrowExpr& arrow = n.as<ArrowExpr>();
  type_param_names(arrow.type_params, add);
  for (const Pat& p : arrow.params) pattern_names(p, add);
  if (const auto* body = arrow.body->get_if<BlockStmt>()) open_body(*body, body);
}

// Only a class declared at the module's top level is one whose methods are known.
visit::Flow JsonObjectCastInserter::enter_class_decl(ClassDecl& n) {
  if (!scoped_) return visit::Flow::Descend;
  Atom name;
  if (module_depth_ == 1 && scopes_.empty() && this_.empty()) {
    const auto at = module_.find(n.ident.sym);
    if (at != module_.end() && at->second.binds == Binds::Class) name = n.ident.sym;
  }
  open_class(*n.class_, std::move(name), &n);
  return visit::Flow::Descend;
}

void JsonObjectCastInserter::leave_class_decl(ClassDecl& n) {
  if (scoped_) close_class(*n.class_, &n);
}

// A class expression's name is its own inside it.
visit::Flow JsonObjectCastInserter::enter_class_expr(ClassExpr& n) {
  if (!scoped_) return visit::Flow::Descend;
  open_class(*n.class_, Atom(), &n);
  if (n.ident) bind_here(n.ident->sym, Atom());
  return visit::Flow::Descend;
}

void JsonObjectCastInserter::leave_class_expr(ClassExpr& n) {
  if (scoped_) close_class(*n.class_, &n);
}

// `this` in a method is the instance or the class; in the other members, outside their
// functions, the instance, unless a static property's value (the class there) or a computed
// key (read outside the class) stands among them.
void JsonObjectCastInserter::open_class(const Class& n, Atom name, const void* owner) {
  bool instance = true;
  for (const ClassMember& m : n.body) {
    if (const auto* method = m.get_if<ClassMethod>()) {
      methods_.insert_or_assign(method->function.get(), This{name, method->is_static});
      instance = instance && !method->key.is<ComputedPropName>();
    } else if (const auto* p = m.get_if<PrivateMethod>()) {
      methods_.insert_or_assign(p->function.get(), This{name, p->is_static});
    } else if (const auto* prop = m.get_if<Box<ClassProp>>()) {
      instance = instance && !((*prop)->is_static && (*prop)->value) && !(*prop)->key.is<ComputedPropName>();
    } else if (const auto* priv = m.get_if<Box<PrivateProp>>()) {
      instance = instance && !((*priv)->is_static && (*priv)->value);
    } else if (m.is<Box<AutoAccessor>>()) {
      instance = false;
    }
  }
  classes_.push_back(ClassScope{name, instance ? This{name, false} : This{}});
  this_.push_back(classes_.back().members);
  push_scope(owner);
  auto add = binder();
  type_param_names(n.type_params, add);
}

void JsonObjectCastInserter::close_class(const Class& n, const void* owner) {
  pop_scope(owner);
  pop_this();
  classes_.pop_back();
  for (const ClassMember& m : n.body) {
    if (const auto* method = m.get_if<ClassMethod>()) methods_.erase(method->function.get());
    else if (const auto* p = m.get_if<PrivateMethod>()) methods_.erase(p->function.get());
  }
}

visit::Flow JsonObjectCastInserter::enter_constructor(Constructor& n) {
  if (!scoped_) return visit::Flow::Descend;
  this_.push_back(classes_.empty() ? This{} : This{classes_.back().name, false});
  push_scope(&n);
  auto add = binder();
  for (const CtorParam& p : n.params) {
    if (const auto* plain = p.get_if<Param>()) {
      pattern_names(plain->pat, add);
    } else {
      const TsParamPropTarget& target = p.as<TsParamProp>().param;
      if (const auto* id = target.get_if<BindingIdent>()) add(id->id.sym, named_type(id->type_ann));
      else pattern_names(*target.as<AssignPat>().left, add);
    }
  }
  if (n.body) open_body(*n.body, &*n.body);
  return visit::Flow::Descend;
}


visit::Flow JsonObjectCastInserter::enter_static_block(StaticBlock& n) {
  if (!scoped_) return visit::Flow::Descend;
  this_.push_back(classes_.empty() ? This{} : This{classes_.back().name, true});
  open_body(n.body, &n);
  return visit::Flow::Descend;
}


visit::Flow JsonObjectCastInserter::enter_getter_prop(GetterProp& n) {
  if (!scoped_) return visit::Flow::Descend;
  this_.push_back(This{});
  push_scope(&n);
  if (n.body) open_body(*n.body, &*n.body);
  return visit::Flow::Descend;
}


visit::Flow JsonObjectCastInserter::enter_setter_prop(SetterProp& n) {
  if (!scoped_) return visit::Flow::Descend;
  this_.push_back(This{});
  push_scope(&n);
  auto add = binder();
  pattern_names(*n.param, add);
  if (n.body) open_body(*n.body, &*n.body);
  return visit::Flow::Descend;
}


visit::Flow JsonObjectCastInserter::enter_decorator(Decorator& n) {
  if (scoped_) {
    this_.push_back(This{});
    outside_members_.push_back(&n);
  }
  return visit::Flow::Descend;
}

void JsonObjectCastInserter::leave_decorator(Decorator& n) {
  if (scoped_ && !outside_members_.empty() && outside_members_.back() == &n) {
    outside_members_.pop_back();
    pop_this();
  }
}

namespace {

// `new ZEKJSONObject(literal)` in place of an object literal cast to the class; other values stay.
void construct_json_object(Expr& n) {
  auto* cast = n.get_if<TsAsExpr>();
  if (!cast || !cast->expr->is<ObjectLit>() || !names_json_object_class(*cast->type_ann)) return;
  SourceSpan span = cast->span;
  Expr literal = take(cast->expr);
  List<ExprOrSpread> args;
  args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(std::move(literal))});
  n = Expr(NewExpr{span, Box<Expr>(Expr(Ident{SourceSpan(), json_object_name(), false})), std::move(args),
                   std::nullopt});
}

void construct_in_args(List<ExprOrSpread>& args) {
  for (ExprOrSpread& arg : args) construct_json_object(*arg.expr);
}

}  // namespace

void JsonObjectTypeRewriter::leave_expr(Expr& n) {
  if (auto* call = n.get_if<CallExpr>()) construct_in_args(call->args);
  else if (auto* made = n.get_if<NewExpr>(); made && made->args) construct_in_args(*made->args);
  else construct_json_object(n);
}

void JsonObjectTypeRewriter::leave_var_declarator(VarDeclarator& n) {
  if (n.init) construct_json_object(**n.init);
}

void JsonObjectTypeRewriter::leave_class_members(List<ClassMember>& n) {
  for (ClassMember& member : n)
    if (auto* p = member.get_if<ClassProp>(); p && p->value) construct_json_object(**p->value);
}

void insert_json_object_casts(List<ModuleItem>& items) {
  JsonObjectCastInserter pass;
  visit::visit_mut_with(items, pass);
}

void construct_json_objects(List<ModuleItem>& items) {
  JsonObjectTypeRewriter pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
