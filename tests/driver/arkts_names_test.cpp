// With a source map asked for, the ArkTS chain's last walk (the parentheses') notes the names
// the map is given: the table holds what a walk of the finished tree reads, on shapes whose
// names the parenthesis walk steps over without a method of its own and on every module the
// chain tests and the benchmarks compile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench/kotlin_module.h"
#include "bench/small_mix.h"
#include "driver/targets/arkts/arkts_passes.h"
#include "tests/support/pass_harness.h"
#include "transforms/base/fixer.h"
#include "utils/module_idents.h"
#include "utils/noted_names.h"

namespace zek::driver {
namespace driver_arkts_names_test {

using Entries = std::vector<std::pair<SourcePos, Atom>>;

struct Noted {
  bool ran = false;
  bool noted = false;
  std::string error;  // where the chain refused
  Entries got;   // the chain's table
  Entries want;  // a walk of the tree the chain left
};

// The fixer alone over the module as parsed, for shapes the chain refuses to write.
Noted fix_noting(const std::string& src) {
  Noted out;
  pass_test::run_in_hygiene_scope([&] {
    ast::Module m = pass_test::parse_module(src, pass_test::Road{.loose = true});
    utils::NamesByPos table;
    out.ran = true;
    out.noted = transforms::NamingFixer(ast::TargetLanguage::ArkTS, table).fix_noting(m);
    out.got = table.entries();
    utils::ModuleIdentCollector walked;
    walked.collect(m);
    out.want = walked.names_by_pos.entries();
  });
  return out;
}

Noted run_noting(const std::string& src) {
  Noted out;
  pass_test::run_in_hygiene_scope([&] {
    ast::Module m = pass_test::parse_module(src, pass_test::Road{.loose = true});
    arkts::ArkTsPassOptions o;
    o.unresolved_mark = HygieneMark::fresh();
    utils::NamesByPos table;
    utils::NotedNames names{&table};
    auto r = run_arkts_passes(m, o, {}, &names);
    out.ran = r.has_value();
    if (!r) out.error = r.error().render();
    out.noted = names.noted;
    out.got = table.entries();
    utils::ModuleIdentCollector walked;
    walked.collect(m);
    out.want = walked.names_by_pos.entries();
    // Names made without a place in a file are at none a point of a map is at.
    std::erase_if(out.want, [](const auto& entry) { return entry.first.is_dummy() || entry.first.is_reserved(); });
  });
  return out;
}

TEST(ArkTsNotedNames, ShapesTheParenthesisWalkStepsOver) {
  struct Row {
    const char* what;
    const char* src;
    bool written = true;  // whether the chain writes it (else the fixer alone is run)
  };
  const Row rows[] = {
      {"names in types are left out, their expressions kept",
       "interface I { m(x: number): string }\ntype A = Array<I>;\nexport let i: A | null = null;\n"
       "export const n = f<Map<string, I>>(i as unknown as number);\nexport class C<T> implements J<T> {}"},
      {"declarations dead code removes leave no names",
       "function unused(q: number) { return q; }\nconst gone = 1;\nexport const kept = used(2);"},
      {"parenthesized expressions, the source's and those the walk adds",
       "export const a = (b + c) * d;\nexport const e = (function named() { return g; })();\n"
       "export const h = (k as number).toFixed(1);\nexport const s = (x, y);"},
      {"member keys, private names and super reads",
       "export class P extends Q { #hid = 1; m() { return this.#hid + o.key + super.base + a?.b?.c; } "
       "n() { return #hid in this; } }"},
      {"object keys and shorthand properties", "export const o = { plain: 1, 'str': 2, short, m() { return 1; } };"},
      {"destructured declarations and their defaults",
       "export function f(src: any, arr: number[]) { const { a, b = dflt, c: { d } } = src; const [e = 1, ...rest] = arr; "
       "return a + b + d + e + rest.length; }",
       false},
      {"declared names and plain parameters",
       "export function total(xs: number[], step: number): number { let sum = 0, other = step; "
       "for (const x of xs) { sum += x; } return sum + other; }"},
      {"labels, imports and exports",
       "import def, { q as r, s } from './q';\nexport { r as t };\n"
       "export function w(n: number) { outer: for (;;) { if (n) break outer; } return def(s); }"},
      {"calls, new, templates and tagged templates",
       "export const v = new Maker(arg).run(...spread)`tpl ${inner}`;\nexport const u = `x${y}z`;"},
  };
  for (const Row& row : rows) {
    const Noted n = row.written ? run_noting(row.src) : fix_noting(row.src);
    ASSERT_TRUE(n.ran) << row.what << ": " << n.error;
    EXPECT_TRUE(n.noted) << row.what;
    EXPECT_FALSE(n.want.empty()) << row.what;
    EXPECT_EQ(n.got, n.want) << row.what;
  }
}

// Where the table would hold what the walk's order leaves, the road is told to read the names
// itself.
TEST(ArkTsNotedNames, TwoNamesAtOnePlaceAreNotNoted) {
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("g(a, b);");
    auto& call = m.body[0].as<ast::Stmt>().as<ast::ExprStmt>().expr->as<ast::CallExpr>();
    call.args[1].expr->as<ast::Ident>().span = call.args[0].expr->as<ast::Ident>().span;
    utils::NamesByPos table;
    transforms::NamingFixer fixer(ast::TargetLanguage::ArkTS, table);
    EXPECT_FALSE(fixer.fix_noting(m));
  });
}

TEST(ArkTsNotedNames, EveryChainInputNotesWhatAWalkReads) {
  // The chain fixtures of every road and the source-map fixtures, whole, then modules of the
  // parser's and the loader's fixtures, an example and the benchmarks'.
  std::vector<std::string> sources;
  auto read = [&](const std::filesystem::path& path) {
    std::ifstream in(path);
    sources.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_FALSE(sources.back().empty()) << path;
  };
  const std::filesystem::path fixtures(ZEK_FIXTURES_DIR);
  for (const char* dir : {"chains", "kotlin_source_map"})
    for (const auto& entry : std::filesystem::directory_iterator(fixtures / dir))
      if (entry.path().extension() == ".zek") read(entry.path());
  for (const char* path :
       {"parser/typical_module.ts", "parser/valid_corpus.ts", "loader/load/root/passes.zek", "../../examples/counter.zek"})
    read(fixtures / path);
  sources.push_back(kotlin_module(20'000));
  for (std::string& s : small_mix_sources()) sources.push_back(std::move(s));
  for (const std::string& src : sources) {
    const Noted n = run_noting(src);
    if (!n.ran) continue;
    EXPECT_TRUE(n.noted) << src.substr(0, 80);
    if (n.noted) {
      EXPECT_EQ(n.got, n.want) << src.substr(0, 80);
    }
  }
}

}  // namespace driver_arkts_names_test
}  // namespace zek::driver
