// The hoisting run of the scope resolver (see hoister.h). It never enters expressions:
// functions, arrows, classes and object literals inside expressions, and the bodies of
// nested functions, hoist in their own runs.
#include "transforms/base/hoister.h"

#include <utility>

#include "transforms/base/restore.h"

namespace zek::transforms {

namespace {

bool is_fn_or_var(const Stmt& s) {
  const Decl* d = s.get_if<Decl>();
  if (!d) return false;
  if (d->is<FnDecl>()) return true;
  if (const auto* v = d->get_if<Box<VarDecl>>()) return (*v)->kind == VarDeclKind::Var;
  return false;
}

bool is_fn_or_var(const ModuleItem& item) {
  if (const Stmt* s = item.get_if<Stmt>()) return is_fn_or_var(*s);
  const auto& md = item.as<ModuleDecl>();
  if (const auto* e = md.get_if<ExportDecl>()) {
    if (e->decl.is<FnDecl>()) return true;
    if (const auto* v = e->decl.get_if<Box<VarDecl>>()) return (*v)->kind == VarDeclKind::Var;
  }
  return false;
}

// Whether a run has anything to do for the statement: expression, jump, empty and debugger
// statements hold no declaration and no nested statement. Most statements of a body are such.
bool may_declare(const Stmt& s) {
  switch (s.kind()) {
    case StmtKind::Expr:
    case StmtKind::Return:
    case StmtKind::Throw:
    case StmtKind::Break:
    case StmtKind::Continue:
    case StmtKind::Empty:
    case StmtKind::Debugger:
    case StmtKind::ZekDecoratorExpr: return false;
    default: return true;
  }
}

}  // namespace

void DeclarationHoister::declare_with(Ident& id, DeclarationKind kind, bool type_context) {
  bool saved = resolver_.in_type_context();
  resolver_.set_in_type_context(type_context);
  resolver_.declare(id, kind);
  resolver_.set_in_type_context(saved);
  note_settled(id);
}

void DeclarationHoister::hoist_stmts(List<Stmt>& stmts) {
  EnterScope scope(*this, {&stmts, nullptr});
  hoist_list(stmts);
}

void DeclarationHoister::hoist_list(List<Stmt>& stmts) {
  bool others = false;
  for (Stmt& s : stmts) {
    if (is_fn_or_var(s)) hoist_stmt(s);
    else others |= may_declare(s);
  }
  if (!others) return;
  for (Stmt& s : stmts)
    if (may_declare(s) && !is_fn_or_var(s)) hoist_stmt(s);
}

void DeclarationHoister::hoist_module_items(List<ModuleItem>& items) {
  for (int pass = 0; pass < 2; ++pass) {
    for (ModuleItem& item : items) {
      if (is_fn_or_var(item) != (pass == 0)) continue;
      if (Stmt* s = item.get_if<Stmt>()) hoist_stmt(*s);
      else hoist_module_decl(item.as<ModuleDecl>());
    }
  }
}

// A nested list searched once to no effect stays so (contexts, once given, stay), and a run
// outside a catch body keeps no state that a search of it could change: the list is passed
// over. A run inside a catch body searches it again, since it notes the names it meets.
void DeclarationHoister::hoist_nested(List<Stmt>& stmts) {
  Restore r(in_block_, true);
  if (!in_catch_body_ && resolver_.settled_lists_.contains(&stmts)) return;
  const int before = unsettled_;
  Restore lexical(lexical_left_, 0);
  hoist_list(stmts);
  if (unsettled_ == before) {
    resolver_.settled_lists_.insert(&stmts);
    if (lexical_left_ == 0) resolver_.quiet_lists_.insert(&stmts);
  }
}

void DeclarationHoister::hoist_stmt(Stmt& s) {
  switch (s.kind()) {
    case StmtKind::Block: {
      List<Stmt>& stmts = s.as<BlockStmt>().stmts;
      EnterScope scope(*this, {&stmts, nullptr});
      hoist_nested(stmts);
      break;
    }
    case StmtKind::Switch: {
      SwitchStmt& sw = s.as<SwitchStmt>();
      EnterScope scope(*this, {nullptr, &sw});
      for (SwitchCase& c : sw.cases) hoist_nested(c.cons);
      break;
    }
    case StmtKind::Try: {
      TryStmt& t = *s.as<Box<TryStmt>>();
      {
        EnterScope scope(*this, {&t.block.stmts, nullptr});
        hoist_nested(t.block.stmts);
      }
      if (t.handler) hoist_catch(*t.handler);
      if (t.finalizer) {
        EnterScope scope(*this, {&t.finalizer->stmts, nullptr});
        hoist_nested(t.finalizer->stmts);
      }
      break;
    }
    case StmtKind::If: {
      IfStmt& i = s.as<IfStmt>();
      hoist_stmt(*i.cons);
      if (i.alt) hoist_stmt(**i.alt);
      break;
    }
    case StmtKind::With: hoist_stmt(*s.as<WithStmt>().body); break;
    case StmtKind::Labeled: hoist_stmt(*s.as<LabeledStmt>().body); break;
    case StmtKind::While: hoist_stmt(*s.as<WhileStmt>().body); break;
    case StmtKind::DoWhile: hoist_stmt(*s.as<DoWhileStmt>().body); break;
    case StmtKind::For: {
      ForStmt& f = s.as<ForStmt>();
      if (f.init) {
        if (auto* v = f.init->get_if<Box<VarDecl>>(); v && (*v)->kind == VarDeclKind::Var) {
          Restore r(hoisting_kind_, DeclarationKind::Var);
          for (VarDeclarator& d : (*v)->decls) hoist_pat(d.name);
        }
      }
      hoist_stmt(*f.body);
      break;
    }
    case StmtKind::ForIn:
    case StmtKind::ForOf: {
      ForHead& left = s.is<ForInStmt>() ? s.as<ForInStmt>().left : s.as<ForOfStmt>().left;
      if (auto* v = left.get_if<Box<VarDecl>>(); v && (*v)->kind == VarDeclKind::Var) {
        Restore r(hoisting_kind_, DeclarationKind::Var);
        for (VarDeclarator& d : (*v)->decls) hoist_pat(d.name);
      }
      hoist_stmt(s.is<ForInStmt>() ? *s.as<ForInStmt>().body : *s.as<ForOfStmt>().body);
      break;
    }
    case StmtKind::Decl: hoist_decl(s.as<Decl>()); break;
    default: break;
  }
}

void DeclarationHoister::hoist_var_decl(VarDecl& v) {
  DeclarationKind kind;
  if (v.kind == VarDeclKind::Var) {
    kind = DeclarationKind::Var;
  } else {
    if (in_block_) {
      ++lexical_left_;
      return;
    }
    kind = DeclarationKind::Lexical;
  }
  Restore r(hoisting_kind_, kind);
  for (VarDeclarator& d : v.decls) hoist_pat(d.name);
}

void DeclarationHoister::hoist_decl(Decl& d) {
  const bool ts = resolver_.typescript();
  switch (d.kind()) {
    case DeclKind::Class: {
      if (in_block_) {
        ++lexical_left_;
        break;
      }
      Ident& id = d.as<ClassDecl>().ident;
      resolver_.declare(id, DeclarationKind::Lexical);
      if (ts) resolver_.record_type(id.sym);
      break;
    }
    case DeclKind::Fn: hoist_function_decl(d.as<FnDecl>().ident); break;
    case DeclKind::Var: hoist_var_decl(*d.as<Box<VarDecl>>()); break;
    // Type-level declarations are block scoped: a nested block's own run declares them.
    case DeclKind::TsInterface:
      if (in_block_) ++lexical_left_;
      else if (ts) declare_with(d.as<Box<TsInterfaceDecl>>()->id, DeclarationKind::Lexical, true);
      break;
    case DeclKind::TsTypeAlias:
      if (in_block_) ++lexical_left_;
      else if (ts) declare_with(d.as<Box<TsTypeAliasDecl>>()->id, DeclarationKind::Lexical, true);
      break;
    case DeclKind::TsEnum:
      if (in_block_) ++lexical_left_;
      else if (ts) declare_with(d.as<Box<TsEnumDecl>>()->id, DeclarationKind::Lexical, false);
      break;
    case DeclKind::TsModule: {
      TsModuleDecl& m = *d.as<Box<TsModuleDecl>>();
      if (in_block_) ++lexical_left_;
      else if (ts && !m.global)
        if (Ident* id = m.id.get_if<Ident>()) declare_with(*id, DeclarationKind::Lexical, false);
      break;
    }
  }
}

void DeclarationHoister::hoist_pat(Pat& p) {
  switch (p.kind()) {
    case PatKind::Ident: add_binding(p.as<BindingIdent>().id); break;
    case PatKind::Array:
      for (auto& e : p.as<ArrayPat>().elems)
        if (e) hoist_pat(*e);
      break;
    case PatKind::Object:
      for (ObjectPatItem& item : p.as<ObjectPat>().props) {
        switch (item.kind()) {
          case ObjectPatItemKind::KeyValue: hoist_pat(*item.as<KeyValuePatProp>().value); break;
          case ObjectPatItemKind::Assign: add_binding(item.as<AssignPatProp>().key); break;
          case ObjectPatItemKind::Rest: hoist_pat(*item.as<RestPat>().arg); break;
        }
      }
      break;
    case PatKind::Rest: hoist_pat(*p.as<RestPat>().arg); break;
    case PatKind::Assign: hoist_pat(*p.as<AssignPat>().left); break;
    default: break;
  }
}

void DeclarationHoister::hoist_catch(CatchClause& c) {
  ++unsettled_;  // its names depend on the run's catch state: never passed over
  if (!catch_) catch_.emplace();
  ScopeNames<bool> saved_body = std::exchange(catch_->body, {});
  const bool saved_in_catch = in_catch_body_;
  ScopeNames<bool> saved_params = catch_->params;
  if (c.param) {
    auto& names = resolver_.binding_names_;
    names.clear();
    collect_binding_names(*c.param, names);
    for (auto& [name, ctxt] : names) catch_->params.insert(name);
    names.clear();
  }
  {
    Restore b(in_block_, true);
    in_catch_body_ = true;
    hoist_stmts(c.body.stmts);  // the body is a block scope on the path
  }
  in_catch_body_ = false;
  if (c.param) hoist_pat(*c.param);
  catch_->params = std::move(saved_params);
  in_catch_body_ = saved_in_catch;
  catch_->body = std::move(saved_body);
}

void DeclarationHoister::hoist_function_decl(Ident& name) {
  declare_function(name);
  note_settled(name);
}

void DeclarationHoister::declare_function(Ident& name) {
  if (is_catch_param(name.sym)) return;
  if (!in_block_) {
    resolver_.declare(name, DeclarationKind::Function);
    return;
  }
  if (resolver_.strict_mode()) return;
  // Sloppy code: a function in a block is also bound in the enclosing function, unless a
  // lexical binding or parameter of that name is visible from here: one in a block scope
  // this run passes through (not open yet, so only its statements tell), or in an open scope.
  if (lexical_on_path(name.sym)) return;
  const DeclarationKind* kind = resolver_.visible_value_kind(name.sym);
  if (!kind || *kind >= DeclarationKind::Var) resolver_.declare(name, DeclarationKind::Function);
}

namespace {

bool binds(const Pat& p, const Atom& name, std::vector<std::pair<Atom, HygieneContext>>& names) {
  names.clear();
  collect_binding_names(p, names);
  for (const auto& [n, ctxt] : names)
    if (n == name) return true;
  return false;
}

// Whether the list declares `name` with let, const or class at its top.
bool declares_lexical(const List<Stmt>& stmts, const Atom& name,
                      std::vector<std::pair<Atom, HygieneContext>>& names) {
  for (const Stmt& s : stmts) {
    const Decl* d = s.get_if<Decl>();
    if (!d) continue;
    if (const ClassDecl* c = d->get_if<ClassDecl>()) {
      if (c->ident.sym == name) return true;
    } else if (const auto* v = d->get_if<Box<VarDecl>>(); v && (*v)->kind != VarDeclKind::Var) {
      for (const VarDeclarator& decl : (*v)->decls)
        if (binds(decl.name, name, names)) return true;
    }
  }
  return false;
}

}  // namespace

bool DeclarationHoister::lexical_on_path(const Atom& name) const {
  // The pattern buffer is free here: no caller holds names in it while a function is hoisted.
  auto& names = resolver_.binding_names_;
  bool found = false;
  for (const Enclosing& e : path_) {
    if (e.list) found = declares_lexical(*e.list, name, names);
    else
      for (const SwitchCase& c : e.cases->cases)
        if ((found = declares_lexical(c.cons, name, names))) break;
    if (found) break;
  }
  names.clear();
  return found;
}

void DeclarationHoister::add_binding(Ident& id) {
  bind(id);
  note_settled(id);
}

void DeclarationHoister::bind(Ident& id) {
  if (in_catch_body_) {
    // Inside a catch body, so the catch names are made.
    if (resolver_.lookup_mark(id.sym, true) && catch_->params.contains(id.sym)) return;
    catch_->body.insert(id.sym);
  } else if (is_catch_param(id.sym) && !catch_->body.contains(id.sym)) {
    return;
  }
  resolver_.declare(id, hoisting_kind_);
}

void DeclarationHoister::hoist_module_decl(ModuleDecl& d) {
  switch (d.kind()) {
    case ModuleDeclKind::Import:
      for (ImportSpec& spec : d.as<ImportDecl>().specifiers) {
        Ident& local = spec.visit([](auto& s) -> Ident& { return s.local; });
        resolver_.declare(local, DeclarationKind::Lexical);
        if (resolver_.typescript()) resolver_.record_type(local.sym);
      }
      break;
    case ModuleDeclKind::ExportDecl: hoist_decl(d.as<ExportDecl>().decl); break;
    case ModuleDeclKind::ExportDefaultDecl: {
      DefaultExportDecl& dd = d.as<ExportDefaultDecl>().decl;
      if (ClassExpr* c = dd.get_if<ClassExpr>()) {
        if (c->ident) resolver_.declare(*c->ident, DeclarationKind::Lexical);
        Restore r(in_block_, true);
        for (auto* members : {&c->class_->body, &c->class_->companion})
          for (ClassMember& m : *members)
            if (StaticBlock* sb = m.get_if<StaticBlock>()) hoist_stmts(sb->body.stmts);
      } else if (FnExpr* f = dd.get_if<FnExpr>()) {
        if (f->ident) resolver_.declare(*f->ident, DeclarationKind::Var);
      }
      break;
    }
    default: break;
  }
}

}  // namespace zek::transforms
