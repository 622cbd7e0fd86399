#include "transforms/arkts/functions.h"

#include <string>

#include <absl/container/flat_hash_set.h>

namespace zek::arkts {

using namespace zek::ast;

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
    case Expr::Kind::This: uses_.saw_this(); return;
    case Expr::Kind::MetaProp:
      if (n.as<MetaPropExpr>().kind == MetaPropName::NewTarget) uses_.saw_new_target();
      return;
    case Expr::Kind::Ident: {
      const Ident& id = n.as<Ident>();
      if (is_arguments(id.sym)) uses_.saw_arguments();
      uses_.saw_name(id.sym);
      return;
    }
    default: return;
  }
}

visit::Flow CallContextWalk::enter_prop(Prop& n) {
  // {name} reads the name.
  if (const auto* id = n.get_if<Ident>()) {
    if (is_arguments(id->sym)) uses_.saw_arguments();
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

bool CallContextWalk::arrow_with_rest_keeps_meaning(const Function& f, const CallContextUses::Uses& uses) {
  return uses.arguments && !uses.this_ && !uses.new_target && !uses.own_name && !f.is_generator && f.params.empty();
}

namespace {

// Every name the walk meets, read or declared; and, with `rest` set, each read of
// `arguments` outside the functions and members inside (which have their own) made a read of
// `rest`.
class ArgumentsToRest : public visit::SkipTypes<visit::VisitMut> {
 public:
  absl::flat_hash_set<Atom> names;
  Atom rest;
  int own_ = 0;  // functions and members with `arguments` of their own around the walk

  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, Ident>();
  void enter_expr(Expr& n) override {
    Ident* id = n.get_if<Ident>();
    if (id && !rest.empty() && own_ == 0 && id->sym.str() == "arguments") id->sym = rest;
  }
  visit::Flow enter_ident(Ident& n) override {
    if (rest.empty()) names.insert(n.sym);
    return visit::Flow::Descend;
  }
  visit::Flow enter_prop(Prop& n) override {
    // {arguments} reads the name: it becomes {arguments: rest}.
    auto* id = n.get_if<Ident>();
    if (!id || rest.empty() || own_ != 0 || id->sym.str() != "arguments") return visit::Flow::Descend;
    Ident key = *id;
    Ident value{id->span, rest, false};
    n = Prop(KeyValueProp{PropKey(std::move(key)), Box<Expr>(Expr(std::move(value)))});
    return visit::Flow::Skip;
  }
  visit::Flow enter_function(Function&) override { return own(); }
  void leave_function(Function&) override { --own_; }
  visit::Flow enter_constructor(Constructor&) override { return own(); }
  void leave_constructor(Constructor&) override { --own_; }
  visit::Flow enter_getter_prop(GetterProp&) override { return own(); }
  void leave_getter_prop(GetterProp&) override { --own_; }
  visit::Flow enter_setter_prop(SetterProp&) override { return own(); }
  void leave_setter_prop(SetterProp&) override { --own_; }

 private:
  visit::Flow own() {
    ++own_;
    return visit::Flow::Descend;
  }
};

}  // namespace

ArrowExpr function_to_arrow_with_rest(Function&& f) {
  ArgumentsToRest walk;
  if (f.body) visit::visit_mut_with(*f.body, walk);
  // The rest parameter may shadow nothing the body reads and clash with nothing it declares.
  std::string name = "args";
  for (int i = 1; walk.names.contains(Atom(name)); ++i) name = "args" + std::to_string(i);
  walk.rest = Atom(name);
  walk.names.clear();
  if (f.body) visit::visit_mut_with(*f.body, walk);
  ArrowExpr arrow = function_to_arrow(std::move(f));
  // `arguments` holds values of any type, as the rest parameter does.
  Box<TsType> any(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsAnyKeyword}));
  Box<TsTypeAnn> type(TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsArrayType{SourceSpan(), std::move(any)}))});
  arrow.params.push_back(Pat(RestPat{SourceSpan(), SourceSpan(),
                                     Box<Pat>(Pat(BindingIdent{Ident{SourceSpan(), walk.rest, false}, std::nullopt})),
                                     std::move(type)}));
  return arrow;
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
