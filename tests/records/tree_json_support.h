#pragma once
// Small builders and golden-text shorthands shared by the syntax-tree JSON tests.
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "ast/nodes.h"
#include "records/tree_json/tree_json.h"

namespace zek::tree_json_test {

using namespace zek::ast;

inline const SourceSpan S = SourceSpan::from(1, 2);

inline Ident I(const char* name, bool optional = false) { return Ident{S, Atom(name), optional}; }
inline BindingIdent B(const char* name) { return BindingIdent{I(name), std::nullopt}; }
inline Str St(const char* value) { return Str{S, Atom(value), SharedText(std::string("'") + value + "'")}; }
inline Number Num(double v) { return Number{S, v, std::nullopt}; }
inline Expr E(const char* name) { return Ident(I(name)); }
inline BlockStmt Block() { return BlockStmt{S, {}}; }
inline Box<Function> Fn() { return Box<Function>(Function{{}, {}, S, Block(), false, false, false, {}, {}}); }
inline Box<TsType> Kw(TsKeywordKind k) { return Box<TsType>(TsType(TsKeywordType{S, k})); }
inline Box<TsTypeAnn> Ann(TsKeywordKind k) { return Box<TsTypeAnn>(TsTypeAnn{S, Kw(k)}); }

// The text of a parser fixture file.
inline std::string parser_fixture(const char* name) {
  std::ifstream in(std::string(ZEK_FIXTURES_DIR) + "/parser/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

template <typename T>
std::string json(const T& node) {
  std::string out;
  records::serialize_node(node, out);
  return out;
}

// Expands the shorthands of a golden text:
//   $S      the span {"start":1,"end":2,"ctxt":0} (the span S of the builders)
//   $0      the empty span
//   @name   the Identifier object I(name)
//   %name   the StringLiteral object St(name)
inline std::string golden(std::string_view g) {
  static const std::string span = R"({"start":1,"end":2,"ctxt":0})";
  static const std::string empty = R"({"start":0,"end":0,"ctxt":0})";
  std::string out;
  for (size_t i = 0; i < g.size(); ++i) {
    char c = g[i];
    if (c == '$' && i + 1 < g.size() && (g[i + 1] == 'S' || g[i + 1] == '0')) {
      out += g[++i] == 'S' ? span : empty;
    } else if (c == '@' || c == '%') {
      size_t j = i + 1;
      while (j < g.size() && (isalnum(static_cast<unsigned char>(g[j])) || g[j] == '_')) ++j;
      std::string name(g.substr(i + 1, j - i - 1));
      if (c == '@') out += R"({"type":"Identifier","span":)" + span + R"(,"value":")" + name + R"(","optional":false})";
      else out += R"({"type":"StringLiteral","span":)" + span + R"(,"value":")" + name + R"(","raw":"')" + name + R"('"})";
      i = j - 1;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace zek::tree_json_test
