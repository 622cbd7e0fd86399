/*
 * Checks how object and array literals are rewritten, from small objects that become _zO calls to
 * large literals cut into generated functions. Sources of the needed size are built as strings,
 * parsed and passed to run_huge_literal_splitter, which edits the module in place and returns the
 * entries it could not convert. As full output would be too long to write down, the split tests
 * compare a summary of generated names and entry counts followed by the remaining code. A further
 * test looks for exact pieces of the generated text.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/huge_literals.h"

namespace zek::transforms {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;

// Uses the compact print form, which writes `x=1` without spaces, and cuts trailing newlines so
// that the text can be joined to other strings.
std::string printed(const Module& m) {
  std::string text = print(m, true);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// `{k0: v, k1: v, ...}` with n entries, each value `value` (with "#" replaced by the index).
std::string object_of(size_t n, std::string_view value) {
  std::string out = "{";
  for (size_t i = 0; i < n; ++i) {
    std::string v(value);
    // Just the first # is replaced, so object_of(2, "#") gives `{k0: 0, k1: 1}`. A value without #
    // is the same in each entry.
    if (auto at = v.find('#'); at != v.npos) v.replace(at, 1, std::to_string(i));
    out += (i ? ", k" : "k") + std::to_string(i) + ": " + v;
  }
  return out + "}";
}

std::string array_of(size_t n, std::string_view elem) {
  std::string out = "[";
  for (size_t i = 0; i < n; ++i) out += (i ? ", " : "") + std::string(elem);
  return out + "]";
}

// The names the module's leading generated items declare, then the rest printed.
std::string summary(const Module& m) {
  std::string out;
  size_t i = 0;
  for (; i < m.body.size(); ++i) {
    const auto* s = m.body[i].get_if<Stmt>();
    const auto* d = s ? s->get_if<Decl>() : nullptr;
    std::string name;
    if (const auto* f = d ? d->get_if<FnDecl>() : nullptr) {
      name = f->ident.sym.to_string();
      // The count comes from the function's first statement, which must be a return: object pieces
      // return a call and are counted by arguments, array pieces return an array literal and are
      // counted by elements. A generated variable gets no count.
      const auto& ret = f->function->body->stmts[0].as<ReturnStmt>().arg->get();
      size_t n = 0;
      if (const auto* c = ret->get_if<CallExpr>()) n = c->args.size();
      if (const auto* a = ret->get_if<ArrayLit>()) n = a->elems.size();
      name += "(" + std::to_string(n) + ")";
    } else if (const auto* v = d ? d->get_if<Box<VarDecl>>() : nullptr) {
      name = (*v)->decls[0].name.as<BindingIdent>().id.sym.to_string();
      // Leaving the loop without advancing i makes this declaration the first item of the
      // remainder printed below.
      if (!name.starts_with("__gen_")) break;
    } else {
      break;
    }
    if (!name.starts_with("__gen_")) break;
    out += name + " ";
  }
  // Copies the items from i onward into a module of their own, leaving m unchanged.
  Module rest{SourceSpan(), List<ModuleItem>(m.body.begin() + i, m.body.end()), std::nullopt};
  return out + "| " + printed(rest);
}

// The printed text with line breaks and indentation collapsed into single spaces (the pair
// operator needs the spaced form).
std::string one_line(const Module& m) {
  std::string text = print(m, false), out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      out += text[i];
      continue;
    }
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
    // A newline and the indentation after it become one space, and a newline at the very end
    // becomes nothing. Spaces inside a line are kept.
    if (i + 1 < text.size()) out += ' ';
  }
  return out;
}

// Entries that no pair can hold are left out of the call and each reported, so the chain can
// refuse the compile instead of losing them.
TEST(HugeLiteralSplitter, SmallObjectsBecomeShortConstructorCalls) {
  HygieneHolder h;
  struct Case {
    const char* name;
    const char* src;
    const char* want;
    const char* errors;
  } cases[] = {
      {"empty", "x = {};", "x = _zO();", ""},
      {"key kinds", "x = {[k]: 1, 'b': 2, 3: 4, c, 5n: 6, 0.5: 7, 1e21: 8};",
       "x = _zO(k to 1, 'b' to 2, \"3\" to 4, \"c\" to c, \"5\" to 6, \"0.5\" to 7, \"1000000000000000000000\" to 8);", ""},
      {"spread, methods and accessors are reported", "x = {...a, m() {}, get g() { return 1; }, set s(v) {}, a: 1};",
       "x = _zO(\"a\" to 1);",
       "the spread entry cannot become an entry of _zO @5; the method 'm' cannot become an entry of _zO @11; "
       "the getter 'g' cannot become an entry of _zO @19; the setter 's' cannot become an entry of _zO @42"},
      {"binary values parenthesized", "x = {a: x + y, b: c ? d : e};", "x = _zO(\"a\" to (x + y), \"b\" to c ? d : e);", ""},
      {"nested first", "x = {a: {b: 1}};", "x = _zO(\"a\" to _zO(\"b\" to 1));", ""},
      {"decorator arguments stay literals", "@Opt({a: 1}) class C { m() { return {b: 2}; } }",
       "@Opt({ a: 1 }) class C { m() { return _zO(\"b\" to 2); } }", ""},
  };
  // Keys that are identifiers or numbers turn into quoted strings, with numbers written out in
  // full: 5n becomes "5" and 1e21 a 1 with 21 zeros. A computed key passes its expression through,
  // and a shorthand c becomes `"c" to c`. Inner objects are converted too, but literals in
  // decorator arguments are left as they are.
  for (const auto& c : cases) {
    auto m = parse(c.src);
    std::string errors;
    for (const auto& d : run_huge_literal_splitter(m.body)) {
      if (!errors.empty()) errors += "; ";
      // Positions are counted from the start of the module, so they can be read off the source: in
      // `x = {...a` the spread begins at character 5.
      errors += std::string(d.first_message()) + " @" + std::to_string(d.span.primary_spans().front().lo.value - m.span.lo.value);
    }
    EXPECT_EQ(one_line(m), c.want) << c.name;
    EXPECT_EQ(errors, c.errors) << c.name;
  }
}

// An object splits above 500 entries into pieces of 300, an array above 1000 elements into pieces
// of 1000. So 501 entries give 300 and 201, and 2499 elements give 1000, 1000 and 499. In a
// generated name the first number belongs to the literal and the second to the piece; a lazy
// object's last number follows on from the items generated before it, as in 1_5 after two array
// and three object pieces. Later items stand in front of earlier ones.
TEST(HugeLiteralSplitter, SplitsHugeLiterals) {
  HygieneHolder h;
  struct Case {
    const char* name;
    std::string src;
    std::string want;  // summary: generated items (entries), then the module's items
  } cases[] = {
      {"500 properties stay", "x = " + object_of(500, "1") + ";", "| x=" + printed(parse("x = " + object_of(500, "1") + ";")).substr(2)},
      {"501 properties split", "x = " + object_of(501, "#") + ";",
       "__gen_lazy_obj_0_2 __gen_hugeObject0_1(201) __gen_hugeObject0_0(300) | x=__gen_lazy_obj_0_2;"},
      {"a negated value stays", "x = " + object_of(600, "-1") + ";",
       "| x=" + printed(parse("x = " + object_of(600, "-1") + ";")).substr(2)},
      {"1000 elements stay", "x = " + array_of(1000, "1") + ";", "| x=" + printed(parse("x = " + array_of(1000, "1") + ";")).substr(2)},
      {"1001 elements split", "x = " + array_of(1001, "1") + ";",
       "__gen_hugeArray0_1(1) __gen_hugeArray0_0(1000) | x=__gen_hugeArray0_0()+__gen_hugeArray0_1();"},
      {"underscore names split", "x = " + array_of(2499, "_a") + ";",
       "__gen_hugeArray0_2(499) __gen_hugeArray0_1(1000) __gen_hugeArray0_0(1000) | "
       "x=__gen_hugeArray0_0()+__gen_hugeArray0_1()+__gen_hugeArray0_2();"},
      {"array then object", "a = " + array_of(1500, "1") + "; o = " + object_of(700, "#") + ";",
       "__gen_lazy_obj_1_5 __gen_hugeObject1_2(100) __gen_hugeObject1_1(300) __gen_hugeObject1_0(300) "
       "__gen_hugeArray0_1(500) __gen_hugeArray0_0(1000) | a=__gen_hugeArray0_0()+__gen_hugeArray0_1();o=__gen_lazy_obj_1_5;"},
      {"nested huge arrays, inner first", "x = [" + array_of(1001, "1") + ", " + array_of(1000, "2").substr(1) + ";",
       "__gen_hugeArray1_1(1) __gen_hugeArray1_0(1000) __gen_hugeArray0_1(1) __gen_hugeArray0_0(1000) | "
       "x=__gen_hugeArray1_0()+__gen_hugeArray1_1();"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    run_huge_literal_splitter(m.body);
    // The 600 negated values show that size alone does not decide: that object is over the limit
    // and still keeps its literal form.
    EXPECT_EQ(summary(m), c.want) << c.name;
  }
  // Arrays holding `this` or a plain name stay whole. (A shorthand property never reaches the
  // scan: the object holding it has become a _zO call by then, with the name as its value.)
  for (const char* elem : {"() => this", "x", "{ x }", "f(_a, y)"}) {
    std::string src = "x = " + array_of(2499, "1") + ";";
    // The source ends in `];`, so two characters from the end is just before the bracket. The
    // element under test becomes number 2500 of an array that would otherwise be split.
    src.insert(src.size() - 2, std::string(", ") + elem);
    auto m = parse(src);
    run_huge_literal_splitter(m.body);
    // With nothing generated, the summary starts at the bar, so its first four characters are
    // enough to show that the array stayed whole.
    EXPECT_EQ(summary(m).substr(0, 4), "| x=") << elem;
  }
}

TEST(HugeLiteralSplitter, GeneratedShapes) {
  HygieneHolder h;
  // The object takes literal number 0 and the array number 1. The object's first piece holds k0 to
  // k299, which is why the second is expected to begin at k300, and the array's second piece holds
  // the single element left over.
  auto m = parse("x = " + object_of(501, "'v'") + "; y = " + array_of(1001, "2") + ";");
  run_huge_literal_splitter(m.body);
  std::string text = print(m, false);
  EXPECT_NE(text.find("const __gen_lazy_obj_0_2: ZEKJSONObject = zekObjOf(...(__gen_hugeObject0_0() + __gen_hugeObject0_1()));"),
            std::string::npos)
      << text.substr(0, 400);
  EXPECT_NE(text.find("function __gen_hugeObject0_1(): kotlin.Array<kotlin.Pair<String, any | null>> {\n    return arrayOf(\"k300\" to 'v'"),
            std::string::npos)
      << text.substr(0, 400);
  EXPECT_NE(text.find("function __gen_hugeArray1_1(): ZEKArray<any | null> {\n    return [\n        2\n    ];"),
            std::string::npos);
  // Same input, same output.
  expect_deterministic("x = " + object_of(700, "#") + ";", [](Module& mod) { run_huge_literal_splitter(mod.body); },
                       "huge object");
}

}  // namespace
}  // namespace zek::transforms
