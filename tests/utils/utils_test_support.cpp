/*
 * Parses source text for the tests and hands back pieces of the tree by value. Expressions and
 * modules go straight to the parser; a single statement, a type or a list of decorators is
 * obtained by parsing a small module around the text and picking the node out of its first item.
 * Failures are recorded as non-fatal gtest failures, so the caller goes on with an empty value.
 */
#include "utils_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "common/source_files.h"
#include "parser/entries.h"

namespace zek::utils_test {

using namespace zek::ast;

namespace {
std::string describe(const std::optional<parser::Error>& fatal, const std::vector<parser::Error>& errors) {
  std::string out;
  auto add = [&](const parser::Error& e) {
    out += ' ';
    out += e.kind().name();
    // The sources are registered from position 1, so subtracting one gives a zero-based offset
    // into the text.
    out += '@' + std::to_string(e.span().lo.value - 1);
  };
  if (fatal) add(*fatal);
  for (const auto& e : errors) add(e);
  return out;
}

parser::SourceSyntax syntax(bool jsx) {
  return parser::SourceSyntax::typescript().with_switch(1, true).with_switch(0, jsx);
}
}  // namespace

Box<Expr> parse_expr(std::string_view src, bool jsx) {
  SourceFile file(SourceName::anon(), std::string(src), SourcePos(1));
  std::vector<parser::Error> errors;
  auto r = parser::parse_expr_source(file, syntax(jsx), 9, nullptr, errors);
  // Errors the parser recovered from count as failure too, even when it returned a tree. r.error()
  // is read only when there is no result.
  if (!r || !errors.empty()) {
    ADD_FAILURE() << "cannot parse expression: " << src << describe(r ? std::nullopt : std::optional(r.error()), errors);
    return Box<Expr>();
  }
  return std::move(*r);
}

Module parse_module(std::string_view src, bool jsx) {
  SourceFile file(SourceName::anon(), std::string(src), SourcePos(1));
  std::vector<parser::Error> errors;
  auto r = parser::parse_module_source(file, syntax(jsx), 9, nullptr, errors);
  if (!r || !errors.empty()) {
    ADD_FAILURE() << "cannot parse module: " << src << describe(r ? std::nullopt : std::optional(r.error()), errors);
    return Module{};
  }
  return std::move(*r);
}

Stmt parse_stmt(std::string_view src, bool jsx) {
  Module m = parse_module(src, jsx);
  if (m.body.empty() || !m.body[0].is<Stmt>()) {
    ADD_FAILURE() << "no statement first in: " << src;
    return Stmt();
  }
  return std::move(m.body[0].as<Stmt>());
}

List<Decorator> parse_decorators(std::string_view decorators) {
  Stmt s = parse_stmt(std::string(decorators) + " class C {}");
  const auto* decl = s.get_if<Decl>();
  const auto* cls = decl ? decl->get_if<ClassDecl>() : nullptr;
  // Each lookup passes null on, so this one test covers both a wrong statement and a wrong
  // declaration.
  if (!cls) {
    ADD_FAILURE() << "no class after: " << decorators;
    return {};
  }
  return cls->class_->decorators;
}

TsType parse_type(std::string_view type) {
  Stmt s = parse_stmt("let x: " + std::string(type) + ";");
  const auto* decl = s.get_if<Decl>();
  const auto* var = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
  if (!var || (*var)->decls.empty()) {
    ADD_FAILURE() << "no declaration for type: " << type;
    return TsType();
  }
  const auto* bind = (*var)->decls[0].name.get_if<BindingIdent>();
  if (!bind || !bind->type_ann) {
    ADD_FAILURE() << "no annotation for type: " << type;
    return TsType();
  }
  // Copies the type out, since the statement that owns it is destroyed on return.
  return *(*bind->type_ann)->type_ann;
}

}  // namespace zek::utils_test
