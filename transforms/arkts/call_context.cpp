#include "transforms/arkts/functions.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

// Whether `name` is `arguments`, which reads the call's own arguments: compared as an atom, for
// every name a function's walk meets.
bool is_arguments(const Atom& name) {
  static const Atom arguments("arguments");
  return name == arguments;
}

}  // namespace

void CallContextUses::enter(Atom own_name) {
  if (!own_name.empty()) ++named_;
  frames_.push_back(Frame{std::move(own_name), {}});
}

CallContextUses::Uses CallContextUses::leave() {
  Frame f = std::move(frames_.back());
  frames_.pop_back();
  if (!f.name.empty()) --named_;
  return f.uses;
}

void CallContextUses::mark_name(const Atom& name) {
  // The innermost function of that name is the one the name refers to.
  for (size_t i = frames_.size(); i-- > 0;) {
    if (frames_[i].name == name) {
      frames_[i].uses.own_name = true;
      return;
    }
  }
}

void CallContextWalk::enter_expr(Expr& n) {
  switch (n.kind()) {
    case Expr::Kind::This: uses_.saw_context(); return;
    case Expr::Kind::MetaProp:
      if (n.as<MetaPropExpr>().kind == MetaPropName::NewTarget) uses_.saw_context();
      return;
    case Expr::Kind::Ident: {
      const Ident& id = n.as<Ident>();
      if (is_arguments(id.sym)) uses_.saw_context();
      uses_.saw_name(id.sym);
      return;
    }
    default: return;
  }
}

visit::Flow CallContextWalk::enter_prop(Prop& n) {
  // {name} reads the name.
  if (const auto* id = n.get_if<Ident>()) {
    if (is_arguments(id->sym)) uses_.saw_context();
    uses_.saw_name(id->sym);
  }
  return visit::Flow::Descend;
}

bool CallContextWalk::arrow_keeps_meaning(const Function& f, const CallContextUses::Uses& uses) {
  if (f.is_generator || uses.context) return false;
  // A `this` parameter types the function's own `this`; an arrow cannot declare one.
  for (const Param& p : f.params)
    if (const auto* id = p.pat.get_if<BindingIdent>(); id && id->id.sym.str() == "this") return false;
  return true;
}

ArrowExpr function_to_arrow(Function&& f) {
  List<Pat> params;
  params.reserve(f.params.size());
  for (Param& p : f.params) params.push_back(std::move(p.pat));
  BlockStmt body = f.body ? std::move(*f.body) : BlockStmt{SourceSpan(), {}};
  return ArrowExpr{f.span,
                   std::move(params),
                   Box<ArrowBody>(ArrowBody(std::move(body))),
                   f.is_async,
                   f.is_generator,
                   f.is_throws,
                   std::move(f.type_params),
                   std::move(f.return_type)};
}

}  // namespace zek::arkts
