#pragma once
// Shared steps of the base-transform tests: parsing a source text into a module (TypeScript
// with JSX), printing a module, and printing every identifier of a tree in walk order as
// `name#ctxt`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/nodes.h"
#include "codegen/js/emitter.h"
#include "common/hygiene.h"
#include "common/source_files.h"
#include "parser/entries.h"
#include "visit/visitors.h"

namespace zek::base_test {

using namespace zek::ast;

// Recoverable errors fail the test unless `allow_recoverable` is set (the dialect reports some
// TypeScript forms, such as infer types, as recoverable errors).
inline Module parse_module(const std::string& text, bool typescript = true, bool allow_recoverable = false) {
  static SourceFileMap map;
  auto file = map.new_source_file(SourceName::anon(), text);
  if (!file) ADD_FAILURE() << "source map refused the text";
  std::vector<parser::Error> errors;
  parser::SourceSyntax syntax =
      (typescript ? parser::SourceSyntax::typescript() : parser::SourceSyntax::plain()).with_switch(0, true);
  auto m = parser::parse_module_source(**file, syntax, 9, nullptr, errors);
  if (!m) {
    ADD_FAILURE() << "syntax error in: " << text;
    return Module{};
  }
  if (!errors.empty() && !allow_recoverable) ADD_FAILURE() << "recoverable syntax error in: " << text;
  return std::move(*m);
}

inline Script parse_script(const std::string& text) {
  static SourceFileMap map;
  auto file = map.new_source_file(SourceName::anon(), text);
  std::vector<parser::Error> errors;
  auto s = parser::parse_script_source(**file, parser::SourceSyntax::plain(), 9, nullptr, errors);
  if (!s || !errors.empty()) {
    ADD_FAILURE() << "syntax error in: " << text;
    return Script{};
  }
  return std::move(*s);
}

// The module printed by the JavaScript printer, one line per statement, joined with spaces.
inline std::string print_js(const Module& m) {
  std::string out;
  auto r = codegen::print_js_module(m, out, nullptr, nullptr, nullptr, codegen::EmitterConfig{});
  if (!r) return "<print error: " + std::string(r.error().message) + ">";
  std::string joined;
  for (char ch : out) {
    if (ch == '\n') {
      if (!joined.empty() && joined.back() != ' ') joined += ' ';
    } else if (ch != ' ' || (!joined.empty() && joined.back() != ' ')) {
      joined += ch;
    }
  }
  while (!joined.empty() && joined.back() == ' ') joined.pop_back();
  return joined;
}

// Every identifier the default read walk reaches, as `name#ctxt`, space-separated.
class IdentPrinter : public visit::Visit {
 public:
  std::string out;
  void visit_ident(const Ident& n) override {
    if (!out.empty()) out += ' ';
    out += n.sym.str();
    out += '#';
    out += std::to_string(n.span.ctxt.id);
  }
};

template <typename N>
std::string idents_of(const N& node) {
  IdentPrinter p;
  visit::visit_with(node, p);
  return p.out;
}

}  // namespace zek::base_test
