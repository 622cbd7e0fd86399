// Writing a module's items while dropping them (what parse() does with the items the parser
// hands over): the text is the text of the ordinary writer, whatever part of an item the
// writer had to queue for depth, and every node is freed once the module is written.
#include <gtest/gtest.h>

#include <functional>

#include "ast/node_pool.h"
#include "parser/entries.h"
#include "tree_json_support.h"

namespace zek::tree_json_test {
namespace {

Module parsed(const std::string& text, bool tsx = false) {
  SourceFile file(SourceName::anon(), text, SourcePos(1));
  const auto syntax = parser::SourceSyntax::typescript().with_switch(0, tsx).with_switch(1, true);
  std::vector<parser::Error> errors;
  auto r = parser::parse_module_source(file, syntax, 9, nullptr, errors);
  EXPECT_TRUE(r.has_value() && errors.empty()) << text.substr(0, 80);
  return r ? std::move(*r) : Module{S};
}

// `a + (a + (...))`, alternating binary and parenthesised expressions, `depth` deep.
Expr chain(int depth) {
  Expr e = E("leaf");
  for (int i = 0; i < depth; ++i) {
    e = i % 2 ? Expr(ParenExpr{S, Box<Expr>(std::move(e))})
              : Expr(BinExpr{S, BinaryOperator::Add, S, Box<Expr>(std::move(e)), Box<Expr>(E("r"))});
  }
  return e;
}

Module statements(std::function<Stmt(int)> make, int count) {
  Module m{S};
  for (int i = 0; i < count; ++i) m.body.push_back(ModuleItem(make(i)));
  return m;
}

// Functions returning functions: each level a function written in place in its holder's
// object (its boxed body inlined), with a block and a return statement around the next.
std::string nested_functions(int depth) {
  std::string text = "export const f = ";
  for (int i = 0; i < depth; ++i) text += "function (a: number) { return ";
  text += "a";
  for (int i = 0; i < depth; ++i) text += "; }";
  return text + ";\n";
}

TEST(TreeJsonDrop, SameTextAsTheOrdinaryWriterAndNothingLeft) {
  struct Case {
    const char* name;
    std::function<Module()> make;
  } cases[] = {
      {"empty module", [] { return Module{S}; }},
      {"corpus", [] { return parsed(parser_fixture("valid_corpus.ts")); }},
      {"tsx corpus", [] { return parsed(parser_fixture("valid_corpus.tsx"), true); }},
      {"typical module", [] { return parsed(parser_fixture("typical_module.ts")); }},
      // Queued for depth from the first statement on: nothing of it is freed on the way.
      {"one deep chain", [] { return statements([](int) { return Stmt(ExprStmt{S, Box<Expr>(chain(100000))}); }, 1); }},
      // Deep statements between shallow ones: freeing stops at the queued ones and resumes.
      {"deep and shallow statements",
       [] { return statements([](int i) { return Stmt(ExprStmt{S, Box<Expr>(chain(i % 3 ? 2 : i * 17))}); }, 60); }},
      {"nested functions", [] { return parsed(nested_functions(150)); }},
      {"nested blocks", [] {
         Stmt s = EmptyStmt{S};
         for (int i = 0; i < 3000; ++i) {
           List<Stmt> stmts;
           stmts.push_back(IfStmt{S, E("c"), Box<Stmt>(std::move(s))});
           stmts.push_back(EmptyStmt{S});
           s = BlockStmt{S, std::move(stmts)};
         }
         return statements([&s](int) { return std::move(s); }, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected;
    records::serialize_module(c.make(), expected);
    const size_t before = ast::node_pool_bytes_in_use();
    Module m = c.make();
    records::ModuleJsonStream stream("an earlier text", m.span.hi);
    stream.begin(m.span.lo);
    for (ModuleItem& item : m.body) stream.take(std::move(item));
    m.body.clear();
    const std::string text = stream.finish(m);
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
    // Every node is freed: at most the chunk being carved from stays.
    EXPECT_LE(ast::node_pool_bytes_in_use(), before + ast::detail::kChunkBytes);
  }
}

}  // namespace
}  // namespace zek::tree_json_test
