// Expressions: source in, printed text out, with and without minify.
#include <gtest/gtest.h>

#include <algorithm>

#include "print_support.h"

namespace zek::codegen::testing {
namespace {

// Feeds short programs to the printer and compares the text it returns with fixed strings. Most
// tests hold a table whose rows give the source, the normal print and the minified print, and pass
// it to run_print_cases, with a PrintOptions argument where the syntax or the printer differs from
// the default. The last two tests build their sources in loops instead: one follows source map
// points through short runs of links, the other prints chains of 100,000 links. The tests share no
// state, so their order does not matter.
TEST(PrintExpr, OperatorsAndSpacing) {
  // A space survives in minified text where its loss would form another token: `a - -b` becomes
  // `a- -b`, since `a--b` would read as a decrement, while `a + -b` can close up to `a+-b`. The
  // spaces in `a< !--b` and `a-- >b` keep out `<!--` and `-->`, which scripts read as comment
  // marks. Word operators need a space beside a name but not beside a bracket or quote, hence `a
  // in b` but `[1]in b`.
  static const PrintCase cases[] = {
      {"a - -b;", "a - -b;\n", "a- -b;"},
      {"a + +b;", "a + +b;\n", "a+ +b;"},
      {"a - --b;", "a - --b;\n", "a- --b;"},
      {"a + ++b;", "a + ++b;\n", "a+ ++b;"},
      {"a - b;", "a - b;\n", "a-b;"},
      {"a + -b;", "a + -b;\n", "a+-b;"},
      {"a * -b;", "a * -b;\n", "a*-b;"},
      {"a < !--b;", "a < !--b;\n", "a< !--b;"},
      {"a << !--b;", "a << !--b;\n", "a<< !--b;"},
      {"a <= !--b;", "a <= !--b;\n", "a<=!--b;"},
      {"a-- > b;", "a-- > b;\n", "a-- >b;"},
      {"a-- >>> b;", "a-- >>> b;\n", "a-- >>>b;"},
      {"a++ > b;", "a++ > b;\n", "a++>b;"},
      {"- -x;", "- -x;\n", "- -x;"},
      {"-+x;", "-+x;\n", "-+x;"},
      {"~~x;", "~~x;\n", "~~x;"},
      {"typeof x;", "typeof x;\n", "typeof x;"},
      {"typeof (x);", "typeof (x);\n", "typeof(x);"},
      {"void 0;", "void 0;\n", "void 0;"},
      {"void [];", "void [];\n", "void[];"},
      {"a in b;", "a in b;\n", "a in b;"},
      {"[1] in b;", "[\n    1\n] in b;\n", "[1]in b;"},
      {"({}) in b;", "({}) in b;\n", "({})in b;"},
      {"a[0] in b;", "a[0] in b;\n", "a[0]in b;"},
      {"\"s\" in b;", "\"s\" in b;\n", "\"s\"in b;"},
      {"a in [1];", "a in [\n    1\n];\n", "a in[1];"},
      {"a instanceof B;", "a instanceof B;\n", "a instanceof B;"},
      {"a = b += c;", "a = b += c;\n", "a=b+=c;"},
      {"a ? b : c;", "a ? b : c;\n", "a?b:c;"},
      {"a, b;", "a, b;\n", "a,b;"},
      {"(a, b);", "(a, b);\n", "(a,b);"},
      {"x++; --y;", "x++;\n--y;\n", "x++;--y;"},
  };
  run_print_cases(std::begin(cases), std::end(cases));
}

TEST(PrintExpr, CallsMembersAndNew) {
  // Minify drops the empty `()` of `new A()` but must keep it in `new A().b`, because `new A.b`
  // would construct `A.b`. A plain decimal integer needs a second dot before a member, as the
  // first is read as its decimal point. That depends on the spelling printed, not the one read:
  // `0x10.toString()` needs one dot, but its minified form 16 needs two, while 1_000 needs two and
  // its minified form 1e3 needs one.
  static const PrintCase cases[] = {
      {"f(a, b);", "f(a, b);\n", "f(a,b);"},
      {"f(...xs);", "f(...xs);\n", "f(...xs);"},
      {"new A();", "new A();\n", "new A;"},
      {"new A;", "new A;\n", "new A;"},
      {"new A().b;", "new A().b;\n", "new A().b;"},
      {"new A()();", "new A()();\n", "new A()();"},
      {"new (f());", "new (f());\n", "new(f());"},
      {"new C<T>(x);", "new C<T>(x);\n", "new C<T>(x);"},
      {"f<T>(x);", "f(x);\n", "f(x);"},
      {"1..toString();", "1..toString();\n", "1..toString();"},
      {"1.5.toString();", "1.5.toString();\n", "1.5.toString();"},
      // A number with separators keeps them and still gets its second dot.
      {"1_000 .toString();", "1_000..toString();\n", "1e3.toString();"},
      {"1_0.5 .toString();", "1_0.5.toString();\n", "10.5.toString();"},
      {"0x10.toString();", "0x10.toString();\n", "16..toString();"},
      {"1[0];", "1[0];\n", "1[0];"},
      {"a?.b;", "a?.b;\n", "a?.b;"},
      {"a?.[0];", "a?.[0];\n", "a?.[0];"},
      {"f?.(x);", "f?.(x);\n", "f?.(x);"},
      {"f?.(...xs);", "f?.(...xs);\n", "f?.(...xs);"},
      {"a?.b.c;", "a?.b.c;\n", "a?.b.c;"},
      {"import.meta;", "import.meta;\n", "import.meta;"},
      {"import(x);", "import(x);\n", "import(x);"},
      {"class A extends B { m() { super.x; super[x]; new.target; } constructor() { super(x); } }",
       "class A extends B {\n    m() {\n        super.x;\n        super[x];\n        new.target;\n    }\n"
       "    constructor(){\n        super(x);\n    }\n}\n",
       "class A extends B{m(){super.x;super[x];new.target;}constructor(){super(x);}}"},
  };
  run_print_cases(std::begin(cases), std::end(cases));
}

TEST(PrintExpr, FunctionsArrowsAndTemplates) {
  // Minify drops the parentheses of an arrow's parameter when it is a lone plain name. A return
  // type, type parameters, a pattern or a second parameter each make them necessary, so those rows
  // keep them.
  static const PrintCase cases[] = {
      {"(x) => x;", "(x)=>x;\n", "x=>x;"},
      {"(a, b) => a;", "(a, b)=>a;\n", "(a,b)=>a;"},
      {"async (x) => x;", "async (x)=>x;\n", "async x=>x;"},
      {"async (a, b) => a;", "async (a, b)=>a;\n", "async(a,b)=>a;"},
      {"(x): T => x;", "(x): T =>x;\n", "(x):T=>x;"},
      {"<T,>(x) => x;", "<T>(x)=>x;\n", "<T>(x)=>x;"},
      {"([a]) => a;", "([a])=>a;\n", "([a])=>a;"},
      {"(x) => { return x; };", "(x)=>{\n    return x;\n};\n", "x=>{return x;};"},
      {"(function (a) {});", "(function(a) {});\n", "(function(a){});"},
      {"(function* g(a) {});", "(function* g(a) {});\n", "(function* g(a){});"},
      {"(async function f(a) {});", "(async function f(a) {});\n", "(async function f(a){});"},
      {"`a${b}c`;", "`a${b}c`;\n", "`a${b}c`;"},
      {"function* g() { yield; yield x; yield [1]; yield -1; yield* x; }",
       "function* g() {\n    yield;\n    yield x;\n    yield [\n        1\n    ];\n    yield -1;\n    yield* x;\n}\n",
       "function*g(){yield;yield x;yield[1];yield-1;yield*x;}"},
      {"async function f() { await x; await (x); }", "async function f() {\n    await x;\n    await (x);\n}\n",
       "async function f(){await x;await (x);}"},
  };
  run_print_cases(std::begin(cases), std::end(cases));
}

TEST(PrintExpr, TaggedTemplatesKeepTheirRawText) {
  PrintOptions js;
  // A tag function can read the raw text of its template, so `\n` and `\x41` must come out as the
  // same escapes and not as the characters they denote.
  js.syntax = parser::SourceSyntax::plain();
  static const PrintCase cases[] = {
      {"tag`a\\n${b}\\x41`;", "tag`a\\n${b}\\x41`;\n", "tag`a\\n${b}\\x41`;"},
      {"new A()`x`;", "new A()`x`;\n", "new A()`x`;"},
  };
  run_print_cases(std::begin(cases), std::end(cases), js);
}

TEST(PrintExpr, TypeScriptExpressions) {
  // Type syntax stays in the output here, in contrast to the call `f<T>(x)` above, which the
  // default printer writes as `f(x)`.
  static const PrintCase cases[] = {
      {"x as const;", "x as const;\n", "x as const;"},
      {"x as T;", "x as T;\n", "x as T;"},
      {"x satisfies T;", "x satisfies T;\n", "x satisfies T;"},
      {"x!;", "x!;\n", "x!;"},
      {"f<T>;", "f<T>;\n", "f<T>;"},
  };
  run_print_cases(std::begin(cases), std::end(cases));
}

TEST(PrintExpr, LiteralsAndObjects) {
  // The normal print keeps a literal's source spelling; minify picks a shorter one. The 14 digits
  // of 12345678901234 become 13 characters in hex, and `'it\'s'` changes its quotes to lose the
  // escape. In `[a, ,]` the comma after the hole must stay: a single trailing comma adds no
  // element, so `[a,]` would have length 1 instead of 2.
  static const PrintCase cases[] = {
      {"[1, 2];", "[\n    1,\n    2\n];\n", "[1,2];"},
      {"[];", "[];\n", "[];"},
      {"[a, , b];", "[\n    a,\n    ,\n    b\n];\n", "[a,,b];"},
      {"[a, ,];", "[\n    a,\n    , \n];\n", "[a,,];"},
      {"({ a: 1, b });", "({\n    a: 1,\n    b\n});\n", "({a:1,b});"},
      {"({});", "({});\n", "({});"},
      {"({ get x() { return 1; }, set x(v) {} });",
       "({\n    get x () {\n        return 1;\n    },\n    set x (v){}\n});\n", "({get x(){return 1;},set x(v){}});"},
      {"({ get x(): number { return 1; } });", "({\n    get x (): number {\n        return 1;\n    }\n});\n",
       "({get x():number{return 1;}});"},
      {"({ async *m() {} });", "({\n    async *m () {}\n});\n", "({async *m(){}});"},
      {"({ [k]: v, ...o });", "({\n    [k]: v,\n    ...o\n});\n", "({[k]:v,...o});"},
      {"/ab+c/gi;", "/ab+c/gi;\n", "/ab+c/gi;"},
      {"1_000;", "1_000;\n", "1e3;"},
      {"0.5;", "0.5;\n", ".5;"},
      {"12345678901234;", "12345678901234;\n", "0xb3a73ce2ff2;"},
      {"10000000000000000n;", "10000000000000000n;\n", "0x2386f26fc10000n;"},
      {"'it\\'s';", "'it\\'s';\n", "\"it's\";"},
      {"true; null;", "true;\nnull;\n", "true;null;"},
  };
  run_print_cases(std::begin(cases), std::end(cases));
}

// An assignment whose target is a pattern prints the pattern whole, in every position.
TEST(PrintExpr, AssignmentsToPatterns) {
  // An array pattern stays on one line while an array literal puts each element on its own line,
  // so `[a, b] = [b, a]` shows both layouts in one statement.
  static const PrintCase cases[] = {
      {"[a, b] = [b, a];", "[a, b] = [\n    b,\n    a\n];\n", "[a,b]=[b,a];"},
      {"([a, b] = [b, a]);", "([a, b] = [\n    b,\n    a\n]);\n", "([a,b]=[b,a]);"},
      {"x = [a, b] = c;", "x = [a, b] = c;\n", "x=[a,b]=c;"},
      {"[a, ...b] = c;", "[a, ...b] = c;\n", "[a,...b]=c;"},
      {"[a = 1, [b]] = c;", "[a = 1, [b]] = c;\n", "[a=1,[b]]=c;"},
      {"({ a: b, c: [d] } = e);", "({ a: b , c: [d]  } = e);\n", "({a:b,c:[d]}=e);"},
      {"f([a, b] = c);", "f([a, b] = c);\n", "f([a,b]=c);"},
      {"for ([a, b] of c);", "for ([a, b] of c);\n", "for([a,b]of c);"},
  };
  run_print_cases(std::begin(cases), std::end(cases));
}

TEST(PrintExpr, ArkTsCallTypeArguments) {
  PrintOptions ark;
  // This printer keeps the type arguments of a call, which the default one drops.
  ark.printer = Printer::ArkTs;
  static const PrintCase cases[] = {
      {"f<number>(x);", "f<number>(x);\n", "f<number>(x);"},
      {"f?.(x);", "f?.(x);\n", "f?.(x);"},
      {"new C<T>(x);", "new C<T>(x);\n", "new C<T>(x);"},
  };
  run_print_cases(std::begin(cases), std::end(cases), ark);
}

// Runs of every length up to well past what a print keeps in its frame, of member accesses,
// calls, indexing, operators and non-null marks on a name or `this`, with and without a comment
// store: each prints as its source, and every point lands where its position is in the source.
TEST(PrintExpr, RunsOfEveryLengthKeepTheirTextAndPoints) {
  const std::vector<std::vector<std::string>> link_sets = {
      {".b", "(x)", "[0]", "()", "!", ".c"},
      {".b", "(x)", ".c", "[0]", "()", " + y", ".d", "!", ".e(f.g, this.h)"},
  };
  for (const auto& links : link_sets) {
  for (const char* root : {"a", "this"}) {
    for (size_t length = 1; length <= 20; ++length) {
      for (size_t first = 0; first < links.size(); ++first) {
        std::string expr = root;
        // The modulo lets a run start at any link and wrap around. In the first set, first = 5 and
        // length = 3 take `.c`, `.b` and `(x)`, giving `a.c.b(x)`. The links are written in the
        // printer's own spacing, so the source is also the expected text.
        for (size_t i = 0; i < length; ++i) expr += links[(first + i) % links.size()];
        // A comment after the statement keeps the store holding it while the run prints, so
        // the run takes the printer's general steps: the same points come out (and the
        // comment's).
        std::vector<SourceMapEntry> without_comment;
        // The print without a comment must come first, since it fills without_comment for the
        // second pass to compare with.
        for (const bool comment : {false, true}) {
          const std::string src = "k = " + expr + (comment ? "; // c\n" : ";\n");
          PrintOptions opts;
          opts.source_map = true;
          const Printed p = print_source(src, opts);
          ASSERT_EQ(p.parse_errors, "") << src;
          EXPECT_EQ(p.text, src);
          ASSERT_FALSE(p.entries.empty()) << src;
          // Because the text equals the source, position minus offset must be the same for each
          // point. The signed 64-bit casts keep the subtraction from wrapping.
          const int64_t base = int64_t(p.entries[0].pos) - int64_t(p.entries[0].offset);
          for (const SourceMapEntry& e : p.entries) {
            EXPECT_EQ(int64_t(e.pos) - int64_t(e.offset), base) << src << " at " << e.offset;
          }
          if (comment) {
            // The same points, then the comment's own two.
            ASSERT_EQ(p.entries.size(), without_comment.size() + 2) << src;
            // The size check above guarantees that p.entries is long enough for this
            // three-iterator std::equal.
            EXPECT_TRUE(std::equal(without_comment.begin(), without_comment.end(), p.entries.begin())) << src;
          } else {
            without_comment = p.entries;
          }
        }
      }
    }
  }
  }
}

// Left-nested runs of operators, member accesses, calls and assertions, and right-nested runs
// of "**", print in a loop: a run of 100,000 does not overflow the stack.
TEST(PrintExpr, LongLeftNestedChainsPrintWithoutDeepRecursion) {
  // Each link must be legal after itself and already in printed form. With `++ + x` the chain
  // reads `a++ + x++ + x`, so postfix and binary operators alternate.
  for (const char* link : {" + x", ".b", "()", "!", "?.b", "[0]", " as T", "?.()", "++ + x", " ** x", "`x`"}) {
    std::string src = "a";
    for (int i = 0; i < 100000; ++i) src += link;
    src += ";";
    ParsedSource parsed = parse_source(src);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's larger frames make the parser refuse the deepest runs.
    if (!parsed.module) continue;
#endif
    ASSERT_TRUE(parsed.module) << link << ": " << parsed.errors;
    std::string printed = print_parsed(parsed).text;
    EXPECT_EQ(printed.size(), src.size() + 1) << link;
    // Comparing inside EXPECT_TRUE keeps a failure message down to the link; EXPECT_EQ would print
    // both strings, about 400,000 characters each for ` + x`.
    EXPECT_TRUE(printed == src + "\n") << link;
  }
}

}  // namespace
}  // namespace zek::codegen::testing
