#pragma once
// The bundle pass's option readers over small sources: the value of the first `const` in the
// source goes to a reader, and the module becomes what it gave: `class Out { members }` and
// `const entries = [pairs]` (each left out when empty), printed as TypeScript.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/components/refusals.h"
#include "transforms/components/shapes.h"
#include "transforms/toolkit/build.h"

namespace zek::kotlin_pass_test {

struct ReaderOut {
  ast::List<ast::ClassMember> members;
  ast::List<ast::ExprOrSpread> entries;
  ast::List<ast::Stmt> stmts;
};

using Reader = std::function<void(ast::Expr& value, ReaderOut& out, components::Refusals& refusals)>;

inline ast::Expr* first_const_value(ast::Module& m) {
  for (ast::ModuleItem& item : m.body) {
    auto* stmt = item.get_if<ast::Stmt>();
    auto* decl = stmt ? stmt->get_if<ast::Decl>() : nullptr;
    auto* var = decl ? decl->get_if<ast::Box<ast::VarDecl>>() : nullptr;
    if (var && !(*var)->decls.empty() && (*var)->decls[0].init) return &*(*var)->decls[0].init.value();
  }
  return nullptr;
}

// A property's getter and setter follow it as methods of their own, so that the printed class
// shows them.
inline ast::List<ast::ClassMember> expand_accessors(ast::List<ast::ClassMember> members) {
  ast::List<ast::ClassMember> out;
  for (ast::ClassMember& m : members) {
    auto* p = m.get_if<ast::ClassProp>();
    if (!p || (!p->getter && !p->setter)) {
      out.push_back(std::move(m));
      continue;
    }
    auto getter = std::move(p->getter);
    auto setter = std::move(p->setter);
    p->getter.reset();
    p->setter.reset();
    out.push_back(std::move(m));
    if (getter) out.push_back(ast::ClassMember(std::move(*getter)));
    if (setter) out.push_back(ast::ClassMember(std::move(*setter)));
  }
  return out;
}

inline void replace_with(ast::Module& m, ReaderOut& out) {
  m.body.clear();
  out.members = expand_accessors(std::move(out.members));
  if (!out.members.empty()) {
    ast::Class cls = components::class_shape();
    cls.body = std::move(out.members);
    m.body.push_back(components::decl_item(ast::Decl(components::class_decl(components::name_ident("Out"), std::move(cls)))));
  }
  if (!out.entries.empty()) {
    ast::List<ast::Opt<ast::ExprOrSpread>> elems;
    for (ast::ExprOrSpread& e : out.entries) elems.push_back(std::move(e));
    m.body.push_back(tk::item(tk::var_decl({.span = SourceSpan(),
                                             .kind = ast::VarDeclKind::Const,
                                             .name = tk::binding(components::name_ident("entries")),
                                             .init = ast::Box<ast::Expr>(ast::ArrayLit{SourceSpan(), std::move(elems)})})));
  }
  for (ast::Stmt& s : out.stmts) m.body.push_back(ast::ModuleItem(std::move(s)));
}

// A refusal fails the case.
inline Pass reader_pass(Reader reader) {
  return [reader = std::move(reader)](ast::Module& m) {
    ast::Expr* value = first_const_value(m);
    ASSERT_NE(value, nullptr);
    components::Refusals refusals;
    ReaderOut out;
    reader(*value, out, refusals);
    if (auto first = refusals.first()) ADD_FAILURE() << "refused: " << first->first_message();
    replace_with(m, out);
  };
}

// The first refusal's text, or "" when there is none.
inline std::string reader_refusal(std::string_view src, const Reader& reader) {
  pass_test::HygieneHolder hygiene;
  ast::Module m = pass_test::parse(src);
  ast::Expr* value = first_const_value(m);
  if (!value) return "no value";
  components::Refusals refusals;
  ReaderOut out;
  reader(*value, out, refusals);
  auto first = refusals.first();
  return first ? std::string(first->first_message()) : std::string();
}

}  // namespace zek::kotlin_pass_test
