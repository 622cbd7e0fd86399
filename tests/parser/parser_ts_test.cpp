// TypeScript syntax: type source -> tree tables, the dialect's normalisation and widening,
// the "not supported" reports with message and span, interfaces, enums, word declarations
// and the token-context and expression-allowed traces of type parameters and arguments.
#include <gtest/gtest.h>

#include "parser_expr_support.h"

namespace zek::parser::testing {
namespace {

// A type source and the tree expected from it, written in the notation of the `shape` helper.
struct TypeCase {
  const char* src;
  const char* shape;
};

// GoogleTest calls this overload to print a parameter in test output; without it the struct would
// show up as raw bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.src; }

class TypeShapes : public ::testing::TestWithParam<TypeCase> {};

// Checks the tree the type grammar builds. `parse_ts_type` is called directly, so the test turns
// on the `in_type` flag itself before the call.
TEST_P(TypeShapes, ParsesToShape) {
  const TypeCase& c = GetParam();
  // Both switches keep the dialect out of the way: by default a lone `'a'` widens to `string`, and
  // forms such as `keyof T` record an error.
  ParserFixture f(c.src, ParseOptions{.no_early_errors = true, .allow_ts_lit_type = true});
  f.p.set_ctx(f.p.ctx().with(flag::in_type, true));
  auto r = f.p.parse_ts_type();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(shape(**r), c.shape);
  // A parse that stops early can still return a plausible tree, for example `T` out of `T[K]`, so
  // the whole text must have been consumed.
  EXPECT_TRUE(f.at_end()) << "left: " << f.p.current_token_text();
}

// Pairs worth knowing before changing the grammar: after `T extends`, the `extends string` behind
// `infer U` is its constraint, but in `X<infer U extends string ? A : B>` it opens a conditional
// type. `new`, `get` and `readonly` are plain property names when a colon follows. A setter keeps
// its first parameter only, and one `readonly` before a getter is dropped while a second one
// stays. Template text, mapped modifiers and the `as` clause do not appear in the expected shapes.
INSTANTIATE_TEST_SUITE_P(
    Forms, TypeShapes,
    ::testing::Values(
        TypeCase{"string", "string"}, TypeCase{"null", "null"}, TypeCase{"void", "void"},
        TypeCase{"undefined", "undefined"}, TypeCase{"Foo", "Foo"}, TypeCase{"A.B.C<D, E>", "A.B.C<D, E>"},
        TypeCase{"Foo<>", "Foo<>"}, TypeCase{"Foo<A,>", "Foo<A>"}, TypeCase{"T[]", "T[]"},
        TypeCase{"T[][]", "T[][]"}, TypeCase{"T[K]", "T[K]"}, TypeCase{"(string)", "(paren string)"},
        TypeCase{"this", "this"}, TypeCase{"[a: string, b?: number, ...rest: string[]]", "[a: string, b?: number, ...rest: string[]]"},
        TypeCase{"[string?, ...number[]]", "[string?, ...number[]]"}, TypeCase{"[string,]", "[string]"},
        TypeCase{"(a: string) => void", "(fn (a: string) => void)"}, TypeCase{"(a) => void", "(fn (a) => void)"},
        TypeCase{"(...a) => void", "(fn (...a) => void)"}, TypeCase{"() => void", "(fn () => void)"},
        TypeCase{"(a?) => void", "(fn (a?) => void)"}, TypeCase{"<T>(x: T) => T", "(fn (x: T) => T)"},
        TypeCase{"new () => T", "(new () => T)"}, TypeCase{"abstract new () => T", "(abstract new () => T)"},
        TypeCase{"(a | b)", "(paren (| a b))"}, TypeCase{"'a' | 'b'", "(| 'a' 'b')"},
        TypeCase{"-1", "#-1"}, TypeCase{"-1n", "#-1n"}, TypeCase{"`a${string}b`", "`${string}`"},
        TypeCase{"import('m').A<B>", "import('m').A<B>"}, TypeCase{"typeof x", "(typeof x)"},
        TypeCase{"keyof readonly T", "(keyof (readonly T))"}, TypeCase{"A & B", "(& A B)"},
        TypeCase{"T extends U ? X : Y", "(cond T U X Y)"},
        TypeCase{"T extends infer U extends string ? A : B", "(cond T (infer U extends string) A B)"},
        TypeCase{"X<infer U extends string ? A : B>", "X<(cond (infer U) string A B)>"},
        TypeCase{"{ a: number; b?: string }", "{a: number; b?: string}"},
        TypeCase{"{ [K in T]: V }", "(mapped K in T: V)"}, TypeCase{"{ -readonly [K in keyof T]-?: T[K] }", "(mapped K in (keyof T): T[K])"},
        TypeCase{"{ [K in T as N]: V }", "(mapped K in T: V)"}, TypeCase{"{ [k: string]: V }", "{[k: string]: V}"},
        TypeCase{"{ new: number }", "{new: number}"}, TypeCase{"{ new (): T }", "{new (): T}"},
        TypeCase{"{ get x(): number }", "{get x: number}"}, TypeCase{"{ get: number }", "{get: number}"},
        TypeCase{"{ set x(a, b) }", "{set x(a)}"}, TypeCase{"{ get x?(): number }", "{get x?: number}"},
        TypeCase{"{ readonly get x(): number }", "{get x: number}"},
        TypeCase{"{ readonly readonly get x(): number }", "{readonly get x: number}"},
        TypeCase{"{ readonly: string }", "{readonly: string}"}, TypeCase{"{ m<T>(a: T): T }", "{m(a: T): T}"},
        TypeCase{"{ (x: number): string }", "{(x: number): string}"},
        TypeCase{"{ a: number\n b: string }", "{a: number; b: string}"}));

// ---- the dialect's normalisation and widening (default switches)

struct DialectCase {
  const char* src;
  const char* shape;
  // Left as `{}` for the default dialect; a row sets a switch only to show the rule being turned
  // off.
  ParseOptions opts;
};

void PrintTo(const DialectCase& c, std::ostream* os) { *os << c.src; }

class TypeDialect : public ::testing::TestWithParam<DialectCase> {};

// `type_shape` returns the printed tree, or "error: " and the message when the parse fails, so a
// failure shows up as a text mismatch.
TEST_P(TypeDialect, NormalisesAndWidens) {
  const DialectCase& c = GetParam();
  EXPECT_EQ(type_shape(c.src, c.opts), c.shape);
}

// Unions drop duplicates, put `string` and `null` ahead of other types, and collapse to the member
// when one is left: `number | Number` becomes `number`. A lone `'a'` widens to `string`, but
// literals inside a union stay. `1[]` widens to `number[]`, whereas `1[][]` and `1n` do not
// change. Arguments of `ZEKSourceMapPosition` keep their literals, and the exemption ends with
// that list: in the nested row the outer `'b'` still widens. `allow_complex_union_type` keeps
// duplicates.
INSTANTIATE_TEST_SUITE_P(
    Table, TypeDialect,
    ::testing::Values(
        DialectCase{"string | number | string", "(| string number)", {}},
        DialectCase{"number | Number", "number", {}}, DialectCase{"Foo | string", "(| string Foo)", {}},
        DialectCase{"String", "String", {}}, DialectCase{"| string", "string", {}},
        DialectCase{"'a' | 'b'", "(| 'a' 'b')", {}}, DialectCase{"'a'", "string", {}},
        DialectCase{"'a'", "'a'", {.allow_ts_lit_type = true}}, DialectCase{"1[]", "number[]", {}},
        DialectCase{"1[][]", "#1[][]", {}}, DialectCase{"true", "boolean", {}}, DialectCase{"-1", "number", {}},
        DialectCase{"1n", "#1n", {}}, DialectCase{"DravonixX.FooString", "string", {}},
        DialectCase{"string.FooString", "string", {}}, DialectCase{"Other.FooString", "Other.FooString", {}},
        DialectCase{"DravonixX.Foo", "DravonixX.Foo", {}}, DialectCase{"a.string.FooString", "a.string.FooString", {}},
        DialectCase{"string | string", "(| string string)", {.allow_complex_union_type = true}},
        DialectCase{"Foo<'a'>", "Foo<string>", {}}, DialectCase{"ZEKSourceMapPosition<'a', 1>", "ZEKSourceMapPosition<'a', #1>", {}},
        DialectCase{"Foo<ZEKSourceMapPosition<'a'>, 'b'>", "Foo<ZEKSourceMapPosition<'a'>, string>", {}},
        DialectCase{"Array<string | null> | null", "(| null Array<(| string null)>)", {}}));

// ---- "not supported" reports and other recoverable errors

struct ReportCase {
  const char* src;
  const char* message;
  // Half-open offsets into `src`, counted from 0; equal values mean an empty span at that point.
  uint32_t lo, hi;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.src; }

class TypeReports : public ::testing::TestWithParam<ReportCase> {};

// The type must still be returned, with exactly one error. A form that records two errors needs a
// test of its own, as `infer` has below.
TEST_P(TypeReports, RecordsMessageAndSpan) {
  const ReportCase& c = GetParam();
  ParserFixture f(c.src);
  f.p.set_ctx(f.p.ctx().with(flag::in_type, true));
  auto r = f.p.parse_ts_type();
  ASSERT_TRUE(r) << r.error().message();
  auto errs = f.errors();
  ASSERT_EQ(errs.size(), 1u) << f.error_names();
  EXPECT_EQ(errs[0].message(), c.message);
  EXPECT_EQ(errs[0].span(), text_span(c.lo, c.hi));
}

// The span differs by form. A conditional, intersection, query or mapped type is reported over its
// full text, `keyof T` over the word alone (0 to 5), and an index signature over its opening
// bracket (2 to 3). `void.x` gives an empty span at the dot, where the semicolon was expected.
INSTANTIATE_TEST_SUITE_P(
    Table, TypeReports,
    ::testing::Values(ReportCase{"T extends U ? X : Y", "Conditional Type is not supported.", 0, 19},
                      ReportCase{"A & B", "Intersection Type is not supported.", 0, 5},
                      ReportCase{"keyof T", "Type Operator is not supported.", 0, 5},
                      ReportCase{"typeof x", "Type Query is not supported.", 0, 8},
                      ReportCase{"typeof a.__sfc__", "Type Query is not supported.", 0, 16},
                      ReportCase{"typeof import('m')", "Type Query is not supported.", 0, 18},
                      ReportCase{"{ [K in T]: V }", "Mapped Type is not supported.", 0, 15},
                      ReportCase{"{ [key: string]: number }", "Index Signature is not supported.", 2, 3},
                      ReportCase{"void.x", "Expected a semicolon", 4, 4},
                      ReportCase{"public Foo", "A parameter property is only allowed in a constructor implementation", 0, 10},
                      ReportCase{"import(1)", "literal in an import type should be string literal", 7, 8},
                      ReportCase{"{ #x: number }", "private names are not allowed in interface", 2, 4}));

// The `infer` part ends before the conditional type around it does, so its error comes first.
// `infer U` starts after the ten characters of `T extends ` and ends at 17.
TEST(TypeReports, InferIsReportedFromTheWordToTheEndOfTheName) {
  ParserFixture f("T extends infer U ? A : B");
  f.p.set_ctx(f.p.ctx().with(flag::in_type, true));
  ASSERT_TRUE(f.p.parse_ts_type());
  auto errs = f.errors();
  ASSERT_EQ(errs.size(), 2u);
  EXPECT_EQ(errs[0].message(), "Inter Type is not supported.");
  EXPECT_EQ(errs[0].span(), text_span(10, 17));
  EXPECT_EQ(errs[1].message(), "Conditional Type is not supported.");
}

// The exemption holds for the bare names. `typeof a.__sfc__`, where the name is only the last part
// of a path, is still reported in the table above.
TEST(TypeReports, QueriesOfComponentNamesAreAllowed) {
  for (const char* src : {"typeof __sfc__", "typeof __className"}) {
    ParserFixture f(src);
    ASSERT_TRUE(f.p.parse_ts_type());
    EXPECT_EQ(f.error_names(), "") << src;
  }
}

// The two reports hang on different switches: `allow_complex_union_type` admits the intersection,
// `no_early_errors` silences the type operator.
TEST(TypeReports, SwitchesLiftTheReports) {
  ParserFixture a("A & B", ParseOptions{.allow_complex_union_type = true});
  ASSERT_TRUE(a.p.parse_ts_type());
  EXPECT_EQ(a.error_names(), "");
  ParserFixture b("keyof T", ParseOptions{.no_early_errors = true});
  ASSERT_TRUE(b.p.parse_ts_type());
  EXPECT_EQ(b.error_names(), "");
}

// Recovery keeps what was read before the dot, so the result is plain `A`. The error is an empty
// span at offset 2, where the `;` starts.
TEST(TypeReports, MissingNameAfterDotIsRecordedAtTheNextToken) {
  ParserFixture f("A.;");
  auto r = f.p.parse_ts_type();
  ASSERT_TRUE(r);
  EXPECT_EQ(shape(**r), "A");
  auto errs = f.errors();
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs[0].message(), "Expected an identifier");
  EXPECT_EQ(errs[0].span(), text_span(2, 2));
}

// ---- fatal errors of the type grammar

struct FatalCase {
  const char* src;
  const char* message;
};

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.src; }

class TypeFatal : public ::testing::TestWithParam<FatalCase> {};

// Compares with the "error: " prefix that `type_shape` puts before a fatal message; if the parse
// succeeds by mistake, the printed tree appears in the mismatch.
TEST_P(TypeFatal, Fails) {
  const FatalCase& c = GetParam();
  EXPECT_EQ(type_shape(c.src), std::string("error: ") + c.message);
}

// The way the found token is printed is part of the contract. A missing `=>` shows the optional
// token, `Some(string)` or `None` at the end of input, while a missing comma shows the bare text
// or `<eof>`. In `{ set x() }` a setter without a parameter is not accepted, and the error falls
// on `x`, the token after `set`.
INSTANTIATE_TEST_SUITE_P(
    Table, TypeFatal,
    ::testing::Values(
        FatalCase{"- x", "Unexpected token `x`. Expected numeric literal or bigint literal"},
        FatalCase{"[string?, number]", "A required element cannot follow an optional element."},
        FatalCase{"Foo<A B>", "Expected ',', got 'B'"}, FatalCase{"Foo<A", "Expected ',', got '<eof>'"},
        FatalCase{"new () string", "Expected '=>', got 'Some(string)'"},
        FatalCase{"(a) => ", "Unexpected eof"}, FatalCase{"new ()", "Expected '=>', got 'None'"},
        FatalCase{"T extends U X", "Expected '?', got 'X'"},
        FatalCase{"{ [key]: number }", "Computed Property name is not supported."},
        FatalCase{"{ a: number b: string }", "Expected ';', got 'b'"},
        FatalCase{"{ set x() }", "Expected ';', got 'x'"},
        FatalCase{")", "Unexpected token `)`. Expected an identifier, void, yield, null, await, break, a string literal, "
                       "a numeric literal, true, false, `, -, import, this, typeof, {, [, ("}));

// The span starts at the bracket, offset 2, and ends behind the closing one at 7, so it covers
// `[key]` without the colon or the type.
TEST(TypeFatal, ComputedKeySpansFromTheMemberStartToTheKeyEnd) {
  ParserFixture f("{ [key]: number }");
  auto r = f.p.parse_ts_type();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Computed Property name is not supported.");
  EXPECT_EQ(r.error().span(), text_span(2, 7));
}

// `cur()` reads `x` and `bump()` steps past it, leaving the colon as the current token. The
// annotation then finds no type, and the error sits at offset 2, directly behind the colon.
TEST(TypeFatal, EndOfInputIsEofAtTheEndOfTheLastToken) {
  ParserFixture f("x:");
  f.p.cur();
  f.p.bump();
  auto r = f.p.parse_ts_type_ann(true, f.p.cur_pos());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Unexpected eof");
  EXPECT_EQ(r.error().span(), text_span(2, 2));
}

// ---- return types and predicates

TEST(ReturnTypes, PredicateIsBuiltAndReported) {
  struct Case {
    const char* src;
    const char* shape;
    uint32_t lo, hi;
  };
  // The offsets leave out the leading colon and space, so each report starts at 2. `asserts` and
  // `this` count as part of the predicate.
  for (const Case& c : {Case{": x is string", "(is x string)", 2, 13}, Case{": asserts x", "(asserts x)", 2, 11},
                        Case{": asserts x is string", "(asserts x string)", 2, 21},
                        Case{": this is Foo", "(is this Foo)", 2, 13}, Case{": asserts this", "(asserts this)", 2, 14}}) {
    ParserFixture f(c.src);
    auto r = f.p.parse_ts_return_type(TokenKind::Colon);
    ASSERT_TRUE(r) << c.src << ": " << r.error().message();
    EXPECT_EQ(shape(*(*r)->type_ann), c.shape) << c.src;
    // The annotation around the predicate starts at the colon, SourcePos(1), and so is wider than
    // the reported span.
    EXPECT_EQ((*r)->span.lo, SourcePos(1)) << c.src;
    auto errs = f.errors();
    ASSERT_EQ(errs.size(), 1u) << c.src;
    EXPECT_EQ(errs[0].message(), "Type Predicate is not supported.");
    EXPECT_EQ(errs[0].span(), text_span(c.lo, c.hi)) << c.src;
  }
}

// `asserts` followed by `{` is an ordinary type name before a function body, and `is` on a new
// line does not continue the type. Both must give a type reference and record nothing.
TEST(ReturnTypes, NotAPredicate) {
  for (const char* src : {": asserts {", ": x\nis string"}) {
    ParserFixture f(src);
    auto r = f.p.parse_ts_return_type(TokenKind::Colon);
    ASSERT_TRUE(r) << src;
    EXPECT_TRUE((*r)->type_ann->is<TsTypeRef>()) << src;
    EXPECT_EQ(f.error_names(), "") << src;
  }
}

// This message wraps the found token as `Some(=)`, the same form a missing `=>` uses.
TEST(ReturnTypes, MissingIntroducingTokenShowsTheOptionalToken) {
  ParserFixture f("=");
  auto r = f.p.parse_ts_return_type(TokenKind::Colon);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Expected ':', got 'Some(=)'");
}

// ---- type parameters and arguments

TEST(TypeParams, ModifiersByDeclarationKind) {
  struct Case {
    const char* src;
    // Passed on to the parser: whether this kind of declaration accepts `in`/`out`, and whether it
    // accepts `const`.
    bool in_out, cnst;
    const char* errors;
  };
  // A misplaced modifier is recorded, not fatal: `<in T>` gives TS1274 when `in_out` is false, and
  // `<const T>` gives TS1277 when `cnst` is false. Repeating an allowed one gives TS1030. An empty
  // list passes without an error.
  for (const Case& c : {Case{"<in out T>", true, true, ""}, Case{"<in in T>", true, true, "TS1030"},
                        Case{"<in T>", false, true, "TS1274"}, Case{"<const T>", true, false, "TS1277"},
                        Case{"<public T>", false, true, "TS1273"}, Case{"<T,>", false, false, ""},
                        Case{"<>", false, false, ""}}) {
    ParserFixture f(c.src);
    auto r = f.p.parse_ts_type_params(c.in_out, c.cnst);
    ASSERT_TRUE(r) << c.src << ": " << r.error().message();
    EXPECT_EQ(f.error_names(), c.errors) << c.src;
  }
  // A rejected modifier is still stored on the parameter, so the tree reflects the source even
  // though an error was recorded.
  ParserFixture f("<in T>");
  auto r = f.p.parse_ts_type_params(false, true);
  ASSERT_TRUE(r);
  EXPECT_TRUE((*r)->params[0].is_in);
}

// Constraint and default are kept separately. Two names without a comma between them are fatal,
// unlike a wrong modifier.
TEST(TypeParams, ConstraintDefaultAndMissingComma) {
  ParserFixture f("<T extends U = V>");
  auto r = f.p.parse_ts_type_params(false, true);
  ASSERT_TRUE(r);
  const TsTypeParam& tp = (*r)->params[0];
  EXPECT_EQ(shape(**tp.constraint), "U");
  EXPECT_EQ(shape(**tp.default_), "V");
  ParserFixture g("<T U>");
  auto e = g.p.parse_ts_type_params(false, true);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().message(), "Expected ',', got 'U'");
}

// The list is parsed with the lexer's token contexts set aside, and both the context stack and the
// parser context must be back to their former values afterwards.
TEST(TypeParams, ListRunsWithoutTokenContextsAndRestoresThem) {
  ParserFixture f("<T>");
  // The `<` is read before the stack is edited, so the two entries pushed by hand are in place
  // when the list parse begins.
  f.p.cur();
  auto& stack = f.p.lexer.state().context;
  stack.push_back(TokenContext{TokenContextKind::ParenExpr});
  stack.push_back(TokenContext{TokenContextKind::BraceExpr});
  // `stack` refers to the live lexer state, so the comparison needs a copy taken before the call.
  std::vector<TokenContext> before = stack;
  LexerContext ctx_before = f.p.ctx();
  ASSERT_TRUE(f.p.parse_ts_type_params(false, true));
  EXPECT_EQ(f.p.lexer.state().context, before);
  EXPECT_EQ(f.p.ctx(), ctx_before);
}

TEST(TypeParams, DeepTokenContextStackIsRestoredWhole) {
  // More entries than the saved stack keeps without an allocation.
  for (size_t extra : {7u, 8u, 20u}) {
    ParserFixture f("<T>");
    f.p.cur();
    auto& stack = f.p.lexer.state().context;
    // The entries alternate in kind and carry different positions (1, 2, 3 and so on), so a lost,
    // swapped or defaulted entry makes the comparison fail.
    for (size_t i = 0; i < extra; ++i)
      stack.push_back(TokenContext{i % 2 ? TokenContextKind::ParenExpr : TokenContextKind::BraceExpr, i % 3 == 0,
                                   SourcePos(static_cast<uint32_t>(i + 1))});
    std::vector<TokenContext> before = stack;
    ASSERT_TRUE(f.p.parse_ts_type_params(false, true)) << extra;
    EXPECT_EQ(f.p.lexer.state().context, before) << extra;
  }
}

// `B` without a comma ends the list with an error. The restore has to happen on that early return
// too, or whatever is parsed next would run with the wrong token contexts.
TEST(TypeArgs, FailureRestoresTokenContextsAndContext) {
  ParserFixture f("<A B>");
  f.p.cur();
  auto& stack = f.p.lexer.state().context;
  stack.push_back(TokenContext{TokenContextKind::ParenExpr});
  std::vector<TokenContext> before = stack;
  LexerContext ctx_before = f.p.ctx();
  auto r = f.p.parse_ts_type_args();
  ASSERT_FALSE(r);
  EXPECT_EQ(f.p.lexer.state().context, before);
  EXPECT_EQ(f.p.ctx(), ctx_before);
}

TEST(TypeArgs, TokenAfterTheListIsReadWithoutExpressionAllowed) {
  // `/` right after the list divides instead of starting a regular expression.
  ParserFixture f("f<T> / 2 / 1");
  // If the slash were read where an expression may start, `/ 2 /` would become a regular
  // expression. The expected tree is two divisions grouped from the left.
  auto r = f.p.parse_expr();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(shape(**r), "(/ (/ (inst f<T>) 2) 1)");
}

// What follows `>` decides. A line break, `=` or `;` keeps the type arguments, while `-` can begin
// an operand, so `f<T> - 1` falls back to two comparisons with a negated 1 on the right.
TEST(TypeArgs, InstantiationExpressionsByFollowingToken) {
  EXPECT_EQ(expr_shape("f<T>\nfoo()"), "(inst f<T>)");
  EXPECT_EQ(expr_shape("f<T> = x"), "(= (expr (inst f<T>)) x)");
  EXPECT_EQ(expr_shape("f<T> - 1"), "(> (< f T) (- 1))");
  EXPECT_EQ(expr_shape("f<T>;"), "(inst f<T>)");
}

// ---- modifiers

TEST(Modifiers, FollowingTokenDecides) {
  struct Case {
    const char* src;
    bool taken;
  };
  // The word counts as a modifier only if a member name follows on the same line: an identifier,
  // `[`, a private name or a string. A line break or a colon leaves it as a name.
  for (const Case& c : {Case{"public foo", true}, Case{"public\nfoo", false}, Case{"public: x", false},
                        Case{"public [x]", true}, Case{"public #x", true}, Case{"public 'a'", true}}) {
    ParserFixture f(c.src);
    // Two layers come back: the outer one fails on a parse error, the inner one is empty when no
    // modifier was taken.
    auto m = f.p.parse_ts_modifier({"public", "private"}, false);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->has_value(), c.taken) << c.src;
    // A refused word must stay the current token so that it can still be read as a name; an
    // accepted one has been consumed.
    EXPECT_EQ(f.p.is_word_atom("public"), !c.taken) << c.src;
  }
  // `static {` opens a static block, so with the last argument set the word is left alone.
  ParserFixture s("static {");
  auto m = s.p.parse_ts_modifier({"static"}, true);
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->has_value());
  // With TypeScript off, the same text that is accepted above yields no modifier.
  ParserFixture plain("public foo", ParseOptions{.ts = false});
  auto n = plain.p.parse_ts_modifier({"public"}, false);
  ASSERT_TRUE(n);
  EXPECT_FALSE(n->has_value());
  // At the end of input the call fails outright instead of reporting that no modifier was found.
  ParserFixture eof("");
  auto e = eof.p.parse_ts_modifier({"public"}, false);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().message(), "Unexpected eof");
}

// ---- interfaces and enums

TEST(Interfaces, HeritageBodyAndReservedNames) {
  ParserFixture f("interface A<T> extends B, C.D<E> { a: T; m(): void }");
  f.p.cur();
  f.p.bump();
  auto r = f.p.parse_ts_interface_decl(SourcePos(1));
  ASSERT_TRUE(r) << r.error().message();
  const TsInterfaceDecl& d = **r;
  EXPECT_EQ(d.id.sym.str(), "A");
  ASSERT_EQ(d.extends.size(), 2u);
  // A heritage entry is held as an expression, so `C.D` is a member access, with its type
  // arguments stored beside it.
  EXPECT_EQ(shape(*d.extends[1].expr), "(. C D)");
  ASSERT_TRUE(d.extends[1].type_args);
  EXPECT_EQ(d.body.body.size(), 2u);
  EXPECT_EQ(d.span, text_span(0, 52));
  EXPECT_EQ(f.error_names(), "");

  // A built-in type name as the interface name is recorded as TS2427, and the declaration is still
  // returned.
  ParserFixture g("interface number {}");
  g.p.cur();
  g.p.bump();
  ASSERT_TRUE(g.p.parse_ts_interface_decl(SourcePos(1)));
  EXPECT_EQ(g.error_names(), "TS2427");

  // A second `extends` clause is parsed past, but its entries are not added: just `B` remains,
  // with TS1172 recorded.
  ParserFixture h("interface A extends B extends C {}");
  h.p.cur();
  h.p.bump();
  auto hr = h.p.parse_ts_interface_decl(SourcePos(1));
  ASSERT_TRUE(hr);
  EXPECT_EQ((*hr)->extends.size(), 1u);
  EXPECT_EQ(h.error_names(), "TS1172");

  // `B!` is an expression but not a plain name path, so it is recorded as TS2499 and parsing goes
  // on to the body.
  ParserFixture n("interface A extends B! {}");
  n.p.cur();
  n.p.bump();
  auto nr = n.p.parse_ts_interface_decl(SourcePos(1));
  ASSERT_TRUE(nr) << nr.error().message();
  EXPECT_EQ(n.error_names(), "TS2499");

  // The brace directly after `extends` is taken as the body, leaving an empty heritage list.
  ParserFixture e("interface A extends {}");
  e.p.cur();
  e.p.bump();
  auto er = e.p.parse_ts_interface_decl(SourcePos(1));
  ASSERT_TRUE(er);
  EXPECT_TRUE((*er)->extends.empty());
}

struct EnumCase {
  const char* src;
  const char* members;  // names joined with ",", "=" marks an initialiser
  // Names of the recorded errors in order, joined with ", "; an empty text means none.
  const char* errors;
};

void PrintTo(const EnumCase& c, std::ostream* os) { *os << c.src; }

class Enums : public ::testing::TestWithParam<EnumCase> {};

// Flattens the members into one string so that a row shows both which members survive a repair and
// which have an initialiser.
TEST_P(Enums, MembersAndRepairs) {
  const EnumCase& c = GetParam();
  ParserFixture f(c.src);
  f.p.cur();
  f.p.bump();  // enum
  auto r = f.p.parse_ts_enum_decl(SourcePos(1), false);
  ASSERT_TRUE(r) << r.error().message();
  std::string members;
  for (const TsEnumMember& m : (*r)->members) {
    if (!members.empty()) members += ",";
    // Identifier names are printed bare and string names in quotes, which shows that numeric names
    // have been turned into strings.
    members += m.id.is<Ident>() ? std::string(m.id.as<Ident>().sym.str()) : "'" + std::string(m.id.as<Str>().value.str()) + "'";
    if (m.init) members += "=";
  }
  EXPECT_EQ(members, c.members);
  EXPECT_EQ(f.error_names(), c.errors);
}

// Numeric names are recorded as TS2452 and replaced by their decimal value: `0x10` becomes '16',
// `1.50` becomes '1.5', and `1e21` is written out in full digits. A missing comma depends on what
// precedes it: in `A B` the second member is lost with TS1005, but after an initialiser, `A = 1
// B`, both are kept.
INSTANTIATE_TEST_SUITE_P(
    Table, Enums,
    ::testing::Values(EnumCase{"enum E {}", "", ""}, EnumCase{"enum E { A, }", "A", ""},
                      EnumCase{"enum E { A = 1, B }", "A=,B", ""}, EnumCase{"enum E { \"a-b\" = 1 }", "'a-b'=", ""},
                      EnumCase{"enum E { 1 = 2 }", "'1'=", "TS2452"}, EnumCase{"enum E { 0x10, 1.50, 1e21 }", "'16','1.5','1000000000000000000000'", "TS2452, TS2452, TS2452"},
                      EnumCase{"enum E { [x] = 1 }", "''=", "TS1164"}, EnumCase{"enum E { A B }", "A", "TS1005"},
                      EnumCase{"enum E { A = 1 B }", "A=,B", "Expected"}));

// The string's value is the converted number, but its raw text keeps the spelling from the source,
// wrapped in double quotes.
TEST(EnumErrors, NumericNameKeepsItsSourceAsQuotedRaw) {
  ParserFixture f("enum E { 0x10 }");
  f.p.cur();
  f.p.bump();
  auto r = f.p.parse_ts_enum_decl(SourcePos(1), false);
  ASSERT_TRUE(r);
  const Str& s = (*r)->members[0].id.as<Str>();
  EXPECT_EQ(s.raw->str(), "\"0x10\"");
}

// Two errors arise here: the missing comma is recorded first, naming `EOF` as the found token, and
// then the call itself fails with "Unexpected eof".
TEST(EnumErrors, UnterminatedEnumRecordsEofComma) {
  for (const char* src : {"enum E { A = 1", "enum E { A"}) {
    ParserFixture f(src);
    f.p.cur();
  f.p.bump();
    auto r = f.p.parse_ts_enum_decl(SourcePos(1), false);
    ASSERT_FALSE(r) << src;
    EXPECT_EQ(r.error().message(), "Unexpected eof") << src;
    auto errs = f.errors();
    ASSERT_EQ(errs.size(), 1u) << src;
    EXPECT_EQ(errs[0].message(), "Expected ',', got 'EOF'") << src;
  }
}

// ---- import-equals

TEST(ImportEquals, IsBuiltAndReported) {
  ParserFixture f("import fs = require(\"fs\");");
  f.p.cur();
  f.p.bump();
  auto r = f.p.parse_ts_import_equals_decl(SourcePos(1), false, false);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_TRUE((*r)->module_ref.is<TsExternalModuleRef>());
  auto errs = f.errors();
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs[0].message(), "The syntax is not supported.");
  EXPECT_EQ(errs[0].span(), text_span(0, 26));

  ParserFixture g("import A = B.C;");
  g.p.cur();
  g.p.bump();
  // The second argument marks the declaration as exported and must come back in `is_export`.
  auto gr = g.p.parse_ts_import_equals_decl(SourcePos(1), true, false);
  ASSERT_TRUE(gr);
  EXPECT_TRUE((*gr)->module_ref.is<TsEntityName>());
  EXPECT_TRUE((*gr)->is_export);
}

}  // namespace
}  // namespace zek::parser::testing
