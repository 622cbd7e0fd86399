// Expressions: source -> tree shape tables, recoverable errors and fatal errors with their
// messages and spans.
#include <gtest/gtest.h>

#include "parser_expr_support.h"
#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

// One table row: the source text and the exact shape text its tree must print as. Both the
// expression tables and the JSX table use it, so the options a row runs under come from the test
// body, not from the row.
struct ShapeCase {
  const char* src;
  const char* shape;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the struct. With it a failing row is named by its source text instead of a dump of
// the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.src; }

class ExprShapes : public ::testing::TestWithParam<ShapeCase> {};

// Runs with the default options: TypeScript on, JSX off, script code. Calling parse_expr directly
// means a leading `{` is read as an object literal, not a block. Recorded recoverable errors are
// not looked at here, so a row proves the tree and nothing about diagnostics.
TEST_P(ExprShapes, ParsesToShape) {
  const ShapeCase& c = GetParam();
  ParserFixture f(c.src);
  auto r = f.p.parse_expr();
  // The streamed message is evaluated only when the assertion fails, so error() is not touched on
  // a successful result. It must be ASSERT and not EXPECT, because the next line dereferences the
  // tree.
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(shape(**r), c.shape);
  // A parser that stops early can still give a plausible tree: reading just `a` out of `a b` would
  // print as `a`. Checking that no token is left catches that.
  EXPECT_TRUE(f.at_end()) << "left: " << f.p.current_token_text();
}

// Pairs of rows pin precedence from both sides: `a + b * c` and `a * b + c` both keep the product
// as the inner node. `a - b - c` groups to the left, while `a ** b ** c` and `a = b = c` group to
// the right. `(-a) ** b` needs its parentheses; the bare `-a ** b` is a row of the fatal table.
INSTANTIATE_TEST_SUITE_P(
    Operators, ExprShapes,
    ::testing::Values(ShapeCase{"a + b * c", "(+ a (* b c))"}, ShapeCase{"a * b + c", "(+ (* a b) c)"},
                      ShapeCase{"a - b - c", "(- (- a b) c)"}, ShapeCase{"a ** b ** c", "(** a (** b c))"},
                      ShapeCase{"a ** b * c", "(* (** a b) c)"}, ShapeCase{"a == b < c", "(== a (< b c))"},
                      ShapeCase{"a | b ^ c & d", "(| a (^ b (& c d)))"}, ShapeCase{"a || b && c", "(|| a (&& b c))"},
                      ShapeCase{"(-a) ** b", "(** (paren (- a)) b)"}, ShapeCase{"a ** -b", "(** a (- b))"},
                      ShapeCase{"!a", "(! a)"}, ShapeCase{"typeof a.b", "(typeof (. a b))"},
                      ShapeCase{"++a", "(pre++ a)"}, ShapeCase{"a--", "(post-- a)"},
                      ShapeCase{"a, b, c", "(, a b c)"}, ShapeCase{"a = b = c", "(= a (= b c))"},
                      ShapeCase{"a += b", "(+= a b)"}, ShapeCase{"a ? b : c = d", "(? a b (= c d))"},
                      ShapeCase{"a ? b = 1 : c", "(? a (= b 1) c)"}, ShapeCase{"a in b", "(in a b)"},
                      ShapeCase{"a instanceof B", "(instanceof a B)"}, ShapeCase{"a ?? b", "(?? a b)"}));

// `as` sits at the level of the relational operators: `a + b as T` casts the sum, but `a == b as
// T` casts just `b`. After `f<T>` the next token decides: `(` or the end of input keeps the type
// arguments, while in `f<T> + 1` the same text becomes two comparisons with a unary plus as the
// last operand.
INSTANTIATE_TEST_SUITE_P(
    TypeScriptOperators, ExprShapes,
    ::testing::Values(ShapeCase{"a + b as T", "(as (+ a b) T)"}, ShapeCase{"a == b as T", "(== a (as b T))"},
                      ShapeCase{"a < b as T", "(as (< a b) T)"},
                      ShapeCase{"a + b satisfies T", "(+ a (satisfies b T))"},
                      ShapeCase{"x as const", "(as-const x)"}, ShapeCase{"x as A as B", "(as (as x A) B)"},
                      ShapeCase{"a!.b", "(. (! a) b)"}, ShapeCase{"f<T>(x)", "(call f<T> x)"},
                      ShapeCase{"f<T>", "(inst f<T>)"}, ShapeCase{"a < b > c", "(> (< a b) c)"},
                      ShapeCase{"f<T> + 1", "(> (< f T) (+ 1))"}, ShapeCase{"new C<T>(x)", "(new C<T> x)"},
                      ShapeCase{"new C", "(new C noargs)"}, ShapeCase{"async < 1", "(< async 1)"},
                      // A `<` that is no type argument list is offered to several readings
                      // in a row; the ones after the first failure are skipped.
                      ShapeCase{"a < b && c < d", "(&& (< a b) (< c d))"},
                      ShapeCase{"x < y ? f<T>(z) : w < v", "(? (< x y) (call f<T> z) (< w v))"},
                      ShapeCase{"a < b < c", "(< (< a b) c)"}, ShapeCase{"f < g > (h)", "(call f<g> h)"},
                      // A comparison or shift after a type: the type reads "<" and ">" alone,
                      // the operator is the one the source spelled.
                      ShapeCase{"a as any <= b", "(<= (as a any) b)"},
                      ShapeCase{"a as any >= b", "(>= (as a any) b)"},
                      ShapeCase{"a as any < b", "(< (as a any) b)"}, ShapeCase{"a as any > b", "(> (as a any) b)"},
                      ShapeCase{"a as T <= b", "(<= (as a T) b)"}, ShapeCase{"a as T<=b", "(<= (as a T) b)"},
                      ShapeCase{"a as T >= b", "(>= (as a T) b)"}, ShapeCase{"a as T > b", "(> (as a T) b)"},
                      ShapeCase{"a as T<U> >= b", "(>= (as a T<U>) b)"},
                      ShapeCase{"a as T<U><= b", "(<= (as a T<U>) b)"},
                      ShapeCase{"a satisfies T <= b", "(<= (satisfies a T) b)"},
                      ShapeCase{"a satisfies any >= b", "(>= (satisfies a any) b)"},
                      ShapeCase{"a as any << b", "(<< (as a any) b)"}, ShapeCase{"a as T >> b", "(>> (as a T) b)"},
                      ShapeCase{"a as T >>> b", "(>>> (as a T) b)"}));

// `get`, `set` and `async` are modifiers only when a property name or `*` follows, so `{ get }` is
// a shorthand, `{ set: 1 }` a key and `{ async() {} }` a method of that name. In `x = /=/` the
// slash comes where an operand is due, so `/=` has to be read as the start of a regular expression
// and not as an assignment operator. A template's shape lists its expressions and leaves out the
// text chunks.
INSTANTIATE_TEST_SUITE_P(
    Primary, ExprShapes,
    ::testing::Values(ShapeCase{"[1, , 2]", "[1,,2]"}, ShapeCase{"[1, 2,]", "[1,2]"}, ShapeCase{"[ , ]", "[]"},
                      ShapeCase{"this", "this"}, ShapeCase{"null", "null"}, ShapeCase{"'s'", "'s'"},
                      ShapeCase{"/ab+/gi", "/ab+/gi"}, ShapeCase{"x = /=/", "(= x /=/)"},
                      ShapeCase{"`a${b}c${d}`", "(tpl b d)"}, ShapeCase{"#x in y", "(in #x y)"},
                      ShapeCase{"{a, b: 1, c = 2, ...d}", "{a, b: 1, c = 2, ...d}"},
                      ShapeCase{"{'k': 1, 2: 3, [x]: 4}", "{'k': 1, 2: 3, [x]: 4}"},
                      ShapeCase{"{m() {}, get g() {}, set s(v) {}, async *a() {}}", "{m(), get g, set s, a()}"},
                      ShapeCase{"{ get }", "{get}"}, ShapeCase{"{ set: 1 }", "{set: 1}"},
                      ShapeCase{"{ async() {} }", "{async()}"}, ShapeCase{"{ public a: 1 }", "{a: 1}"}));

// An opening parenthesis does not tell an arrow head from a parenthesized expression; what follows
// the closing one does. So `(a, b)` is a sequence and `(a, b) => a` a parameter list. Inside a
// conditional the colon is ambiguous too: `c ? (a) : d` ends the middle branch at it, while in `c
// ? (a): T => a : d` the first colon starts a return type. The arrow body takes in as much as it
// can, hence `({}) + 1` as a whole.
INSTANTIATE_TEST_SUITE_P(
    Arrows, ExprShapes,
    ::testing::Values(ShapeCase{"x => x", "(=> [x] x)"}, ShapeCase{"(a, b) => a", "(=> [a, b] a)"},
                      ShapeCase{"() => 1", "(=> [] 1)"}, ShapeCase{"async x => x", "(async=> [x] x)"},
                      ShapeCase{"async (a) => a", "(async=> [a] a)"}, ShapeCase{"async => 1", "(=> [async] 1)"},
                      ShapeCase{"async()", "(call async)"}, ShapeCase{"async(...a, b,)", "(call async ...a b)"},
                      ShapeCase{"(a, b)", "(paren (, a b))"}, ShapeCase{"(a)", "(paren a)"},
                      ShapeCase{"(a, b,)", "(paren (, a b))"}, ShapeCase{"(a ? b : c)", "(paren (? a b c))"},
                      ShapeCase{"({a = 1}) => a", "(=> [{a = 1}] a)"},
                      ShapeCase{"(a?: number, b = 2) => a", "(=> [a?: number, b = 2] a)"},
                      ShapeCase{"(a): number => a", "(=> [a]: number a)"},
                      ShapeCase{"([a, b], {c}) => 0", "(=> [[a, b], {c}] 0)"},
                      ShapeCase{"(...r: number[]) => r", "(=> [...r: number[]] r)"},
                      ShapeCase{"c ? (a): T => a : d", "(? c (=> [a]: T a) d)"},
                      ShapeCase{"c ? (a) : d", "(? c (paren a) d)"},
                      ShapeCase{"<T>(x: T) => x", "(=> <T> [x: T] x)"},
                      ShapeCase{"async <T>(x: T): T => x", "(async=> <T> [x: T]: T x)"},
                      ShapeCase{"() => ({}) + 1", "(=> [] (+ (paren {}) 1))"}));

// Only the link written with `?.` gets the optional mark: in `a?.b.c` the inner access has it and
// the outer `.c` is a plain member around it. `new` claims the first argument list after its
// callee, so `new new X()()` gives the first pair to the inner `new` and the second to the outer
// one, and `new X().y` reads `y` from the instance.
INSTANTIATE_TEST_SUITE_P(
    Chains, ExprShapes,
    ::testing::Values(ShapeCase{"a.b.c", "(. (. a b) c)"}, ShapeCase{"a[b]", "([] a b)"},
                      ShapeCase{"a?.b.c", "(. (?(. a b)) c)"}, ShapeCase{"a?.[0].d", "(. (?([] a 0)) d)"},
                      ShapeCase{"a?.()()", "(call (?call a))"}, ShapeCase{"a?.b?.c", "(?(. (?(. a b)) c))"},
                      ShapeCase{"a?.b()", "(call (?(. a b)))"}, ShapeCase{"f(a, ...b)", "(call f a ...b)"},
                      ShapeCase{"new a.b()", "(new (. a b))"}, ShapeCase{"new X().y", "(. (new X) y)"},
                      ShapeCase{"new new X()()", "(new (new X))"}, ShapeCase{"a.class.null", "(. (. a class) null)"},
                      ShapeCase{"super.x", "(. super x)"}, ShapeCase{"super(x)", "(call super x)"},
                      ShapeCase{"import(x).then(f)", "(call (. (call import x) then) f)"},
                      ShapeCase{"import.meta", "import.meta"}, ShapeCase{"a.#b", "(. a #b)"},
                      ShapeCase{"f`a${b}`", "(tag f b)"}));

// ---- recoverable errors

struct ErrorCase {
  const char* src;
  // Repeated kinds are kept, as in `[a + b] = c`, which expects InvalidPat twice. An empty string
  // means that nothing may be recorded.
  const char* errors;  // kind names, in order
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.src; }

class ExprRecoverable : public ::testing::TestWithParam<ErrorCase> {};

// Recoverable means that parse_expr still returns a tree while the errors collect in the parser.
// The list is compared as a whole, so an extra, lost or reordered error fails the row.
TEST_P(ExprRecoverable, RecordsErrors) {
  const ErrorCase& c = GetParam();
  // Module code is strict, which rows such as `let` and `eval += 1` depend on. TypeScript stays
  // on, since the designated initializer leaves the other options at their defaults.
  ParserFixture f(c.src, ParseOptions{.module = true});
  auto r = f.p.parse_expr();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(f.error_names(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExprRecoverable,
    ::testing::Values(ErrorCase{"a ?? b || c", "NullishCoalescingWithLogicalOp"},
                      ErrorCase{"a || b ?? c", "NullishCoalescingWithLogicalOp"},
                      ErrorCase{"a ?? b && c", "NullishCoalescingWithLogicalOp"},
                      ErrorCase{"a && b ?? c", "NullishCoalescingWithLogicalOp"}, ErrorCase{"a ?? (b || c)", ""},
                      ErrorCase{"x instanceof String", "ZEKInstanceof"}, ErrorCase{"x instanceof Foo", ""},
                      ErrorCase{"do_not_emit_err instanceof Number", ""},
                      ErrorCase{"delete x", "TS1102, TS2703"}, ErrorCase{"delete (a.b)", ""},
                      ErrorCase{"delete a?.b", ""}, ErrorCase{"delete a?.()", "TS2703"},
                      ErrorCase{"a() += 1", "TS2406"}, ErrorCase{"(a) += 1", ""},
                      ErrorCase{"eval += 1", "TS2406, TS1100"}, ErrorCase{"* 2", "TS1109"},
                      ErrorCase{"[...a, b] = c", "NonLastRestParam"}, ErrorCase{"[...a,] = c", "CommaAfterRestElement"},
                      ErrorCase{"[...a = 1] = c", "TS1048"}, ErrorCase{"[a + b] = c", "InvalidPat, InvalidPat"},
                      ErrorCase{"[f()] = c", "NotSimpleAssign"}, ErrorCase{"({...a, b} = c)", "NonLastRestParam"},
                      ErrorCase{"(...a, b) => 1", "TS1014"}, ErrorCase{"(a, ...b,) => 1", "CommaAfterRestElement"},
                      ErrorCase{"(a.b) => 0", "InvalidPat"}, ErrorCase{"({...a.b}) => 0", "DotsWithoutIdentifier"},
                      ErrorCase{"(eval) => 0", "EvalAndArgumentsInStrict"}, ErrorCase{"({a = 1})", "AssignProperty"},
                      ErrorCase{"(public a) => a", "TS2369"}, ErrorCase{"(...a?) => 1", "TS1047"},
                      ErrorCase{"() => {} + 1", "TS1005"}, ErrorCase{"/a/gg", "DuplicatedRegExpFlags"},
                      ErrorCase{"/a/x", "UnknownRegExpFlags"}, ErrorCase{"/a/xx", "UnknownRegExpFlags"},
                      ErrorCase{"f`x`", "ZEKTaggedTpl"}, ErrorCase{"{ a? }", "TS1162"},
                      ErrorCase{"{ \"a\" }", "TS1005"}, ErrorCase{"{ [a, b]: 1 }", "TS1171"},
                      ErrorCase{"{ if }", "ReservedWordInObjShorthandOrPat"},
                      ErrorCase{"{ public get a() {} }", "TS1042"}, ErrorCase{"{ get a(x) {} }", "GetterParam"},
                      ErrorCase{"{ set a() {} }", "SetterParam"}, ErrorCase{"{ set a(...x) {} }", "RestPatInSetter"},
                      ErrorCase{"new.target", "InvalidNewTarget"}, ErrorCase{"await", "InvalidIdentInAsync"},
                      ErrorCase{"let", "InvalidIdentInStrict"}));

// The text is 11 characters long, so 0 to 11 is the full expression from `a` to `c`, not just the
// `||` where the mix becomes apparent.
TEST(ExprErrors, NullishMixIsReportedOverTheWholeLogicalExpression) {
  ParserFixture f("a ?? b || c");
  ASSERT_TRUE(f.p.parse_expr());
  auto errs = f.errors();
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs[0].span(), text_span(0, 11));
}

// The span runs over all 19 characters, left operand included. The message is searched for the
// type's name only, so its other wording can change freely.
TEST(ExprErrors, InstanceofMessageNamesTheWrapper) {
  ParserFixture f("x instanceof Number");
  ASSERT_TRUE(f.p.parse_expr());
  auto errs = f.errors();
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs[0].span(), text_span(0, 19));
  EXPECT_NE(errs[0].message().find("Number"), std::string::npos);
}

// Calls the unary level directly. The `)` cannot start an operand, yet the result is a success:
// the failure goes into the error list and an invalid node fills the operand's place. A lone `)`
// given to parse_expr is fatal instead, as the fatal table shows.
TEST(ExprErrors, UnaryOperandFailureIsRecordedAndReplaced) {
  ParserFixture f("!)");
  auto r = f.p.parse_unary_expr();
  ASSERT_TRUE(r);
  EXPECT_EQ(shape(**r), "(! <invalid>)");
  EXPECT_EQ(f.error_names(), "TS1109");
}

// One error is expected for each accessor. The row `{ get a(x) {} }` in the recoverable table runs
// without the switch and expects GetterParam alone.
TEST(ExprErrors, GetterAndSetterAreReportedUnderTheDialectSwitch) {
  ParserFixture f("{ get a() { }, set a(v) {} }", ParseOptions{.no_getter_or_setter_prop = true});
  ASSERT_TRUE(f.p.parse_expr());
  EXPECT_EQ(f.error_names(), "ZEKGetterOrSetter, ZEKGetterOrSetter");
}

// Both halves of this text record an error in the recoverable table, ZEKTaggedTpl and
// NullishCoalescingWithLogicalOp. With the option set the same constructs must parse and leave the
// list empty.
TEST(ExprErrors, NoEarlyErrorsDropsRecoverableErrors) {
  ParserFixture f("f`x` + (a ?? b || c)", ParseOptions{.no_early_errors = true});
  ASSERT_TRUE(f.p.parse_expr());
  EXPECT_EQ(f.error_names(), "");
}

// ---- fatal errors

struct FatalCase {
  const char* src;
  const char* message;
  // The range is half-open. For `-a ** b` the values 3 and 5 cover the two characters of `**` at
  // offsets 3 and 4.
  uint32_t lo, hi;  // 0-based offsets
};

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.src; }

class ExprFatal : public ::testing::TestWithParam<FatalCase> {};

// Fatal means that parse_expr gives back an error and no tree. Message and span are both compared
// exactly, so rewording a message or moving its position needs a change in the table.
TEST_P(ExprFatal, FailsWithMessageAndSpan) {
  const FatalCase& c = GetParam();
  ParserFixture f(c.src);
  auto r = f.p.parse_expr();
  // If the parse succeeds against expectation, the shape shows what was accepted. It is evaluated
  // only in that case, when there is a tree to dereference.
  ASSERT_FALSE(r) << shape(**r);
  EXPECT_EQ(r.error().message(), c.message);
  EXPECT_EQ(r.error().span(), text_span(c.lo, c.hi));
}

// The spans show what each error points at. `(...a);` marks the operand at 4 to 5, not the dots;
// `x + (a) => a` marks the arrow head at 4 to 7; `[1,` has no token left at the end and marks the
// last comma. Rows such as `(a?);` carry a semicolon so that a real token follows the parenthesis,
// which the message then names.
INSTANTIATE_TEST_SUITE_P(
    Table, ExprFatal,
    ::testing::Values(
        FatalCase{"-a ** b", "'**' cannot be applied to unary/await expression.", 3, 5},
        FatalCase{"a ? b )", "Expected ':', got ')'", 6, 7}, FatalCase{"[1 2]", "Expected ',', got 'numeric literal (2, 2)'", 3, 4},
        FatalCase{"[1,", "Expected ']', got '<eof>'", 2, 3}, FatalCase{"();", "Parenthesized expression cannot be empty", 0, 2},
        FatalCase{"(...a);", "Parenthesized expression cannot contain spread operator", 4, 5},
        FatalCase{"(a, ...b);", "Parenthesized expression cannot contain spread operator", 7, 8},
        FatalCase{"(a)\n=> a", "Unexpected line break between arrow head and arrow", 0, 3},
        FatalCase{"x + (a) => a", "An arrow function is not allowed here", 4, 7},
        FatalCase{"(a.b?) => 1", "A binding pattern parameter cannot be optional in an implementation signature.", 1, 4},
        FatalCase{"(a?);", "Expected '=>', got ';'", 4, 5}, FatalCase{"new.foo", "Unexpected token `foo`. Expected target", 4, 7},
        FatalCase{"new a?.b()", "Constructor in/after an optional chaining is not allowed.", 5, 6},
        FatalCase{"import.foo;", "Unexpected token `foo`. Expected meta", 7, 10},
        FatalCase{"super!;", "Typescript non-null assertion operator is not allowed with 'super'", 6, 7},
        FatalCase{"{a,,}", "Unexpected token `,`. Expected identifier, string literal, numeric literal or [ for the computed key", 3, 4},
        FatalCase{"({get x() {}} = c)", "Not a pattern", 2, 12}, FatalCase{")", "Expression expected", 0, 1},
        FatalCase{"<T x", "Expected '>', got 'x'", 3, 4}));

// One string holds either outcome, so successes and failures share a table. A row whose result
// starts with "error: " expects the parse to fail.
struct PlainCase {
  const char* src;
  // Some sources behave differently by language: `import(a,)` parses with TypeScript on, while the
  // trailing comma is an error with it off. `{ "a" }` is fatal here with it off, but merely
  // records TS1005 in the recoverable table.
  bool ts;
  const char* result;  // the shape, or "error: " and the message
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.src; }

class ExprEdges : public ::testing::TestWithParam<PlainCase> {};

// Leftover input is not checked, which the first rows need: `a\n++b` yields just `a`, with `++b`
// still unread.
TEST_P(ExprEdges, Result) {
  const PlainCase& c = GetParam();
  EXPECT_EQ(expr_shape(c.src, ParseOptions{.ts = c.ts}), c.result);
}

// A line break before `++` keeps it from being a postfix operator. `async as` is settled by the
// token after it: a type makes it a cast of the name `async`, an arrow makes `as` the parameter of
// an async arrow. For `(a): number;` the return type leads to no arrow, so the result falls back
// to the plain parenthesized `a`.
INSTANTIATE_TEST_SUITE_P(
    Table, ExprEdges,
    ::testing::Values(
        PlainCase{"a\n++b", true, "a"}, PlainCase{"a++ ++", true, "(post++ a)"},
        PlainCase{"yield", true, "yield"}, PlainCase{"this", false, "this"},
        PlainCase{"async as T", true, "(as async T)"}, PlainCase{"async as => 1", true, "(async=> [as] 1)"},
        PlainCase{"(a): number;", true, "(paren a)"},
        PlainCase{"a.# x", true, "error: Unexpected space between # and identifier"},
        PlainCase{"import(a,);", false, "error: Trailing comma is disallowed inside import(...) arguments"},
        PlainCase{"import(a,)", true, "(call import a)"},
        PlainCase{"super.x;", false, "error: Invalid access to super"},
        PlainCase{"a?.`x`", true, "error: Expected ident"},
        PlainCase{"{ a b }", true,
                  "error: Unexpected token `b`. Expected ... , *,  (, [, :, , ?, =, an identifier, public, protected, "
                  "private, readonly, <."},
        PlainCase{"{ \"a\" }", false, "error: Unexpected token `}`. Expected identifier"},
        PlainCase{"{ [a, b]: 1 };", false, "error: Expected ']', got ','"}));

// Where the failing step is the operand itself: the operator levels above would turn an
// error at the end of input into Eof, and one before a `*` into a recovered operand.
TEST(ExprEdges, OperandParsersReportTheirOwnErrors) {
  ParserFixture f("(a: number)");
  // The type annotation can belong only to an arrow parameter, so a missing `=>` is an error
  // instead of a fallback to a parenthesized expression. The same message serves for an absent
  // arrow and for one on the next line, and the span covers the whole 11-character head.
  auto r = f.p.parse_paren_expr_or_arrow(true, std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Unexpected line break between arrow head and arrow");
  EXPECT_EQ(r.error().span(), text_span(0, 11));
  ParserFixture g("{ get *g() {} }");
  auto o = g.p.parse_object_lit();
  ASSERT_FALSE(o);
  EXPECT_EQ(o.error().message(),
            "Unexpected token `*`. Expected identifier, string literal, numeric literal or [ for the computed key");
}

// What the caller sees is a labelled error, not the bare failure of the operand. The label is read
// from the kind through static_text().
TEST(ExprErrors, SpreadOperandFailureIsLabelled) {
  ParserFixture f("f(...)");
  auto r = f.p.parse_expr();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind().kind(), SyntaxErrorKind::WithLabel);
  EXPECT_EQ(r.error().kind().static_text(), "An expression should follow '...'");
}

// ---- spans and flags

TEST(ExprTrees, RestElementSpanExcludesTheDots) {
  ParserFixture f("[a, ...b] = c");
  auto r = f.p.parse_expr();
  ASSERT_TRUE(r);
  // The `=` turns the array literal already read into a pattern, so the left side of the
  // assignment holds a boxed Pat here and not an expression.
  const auto& pat = *(*r)->as<AssignExpr>().left.as<Box<Pat>>();
  const auto& rest = pat.as<ArrayPat>().elems[1]->as<RestPat>();
  // In `[a, ...b]` the dots take offsets 4 to 7 and `b` takes 7 to 8. The two spans touch without
  // overlapping, so code that needs the full rest element has to join them.
  EXPECT_EQ(rest.span, text_span(7, 8));
  EXPECT_EQ(rest.dot3_token, text_span(4, 7));
}

// The token `?.` covers offsets 1 to 3, but the stored span ends at 2, before the dot. The
// expression's own span still covers all four characters.
TEST(ExprTrees, OptionalChainMarksOnlyTheQuestionMark) {
  ParserFixture f("a?.b");
  auto r = f.p.parse_expr();
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)->as<OptChainExpr>().question_dot_token, text_span(1, 2));
  EXPECT_EQ((*r)->as<OptChainExpr>().span, text_span(0, 4));
}

// The parameter list opens at offset 3. Starting the span there would cut `<T>` off the arrow, so
// it has to start at 0.
TEST(ExprTrees, GenericArrowSpanStartsAtTheTypeParameters) {
  ParserFixture f("<T>(x: T) => x");
  auto r = f.p.parse_expr();
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)->as<ArrowExpr>().span, text_span(0, 14));
}

// One expression splits the template into two chunks, `a` and `c`, so there is one more chunk than
// there are expressions. The tail flag belongs to the last chunk alone, and the raw text leaves
// out the backtick and the `${`.
TEST(ExprTrees, TemplateChunksAndTail) {
  ParserFixture f("`a${b}c`");
  auto r = f.p.parse_expr();
  ASSERT_TRUE(r);
  const Tpl& t = (*r)->as<Tpl>();
  ASSERT_EQ(t.quasis.size(), 2u);
  EXPECT_FALSE(t.quasis[0].tail);
  EXPECT_TRUE(t.quasis[1].tail);
  EXPECT_EQ(t.quasis[0].raw.str(), "a");
}

// Through the module entry, which runs deep input on a stack sized for the nesting limit.
TEST(ExprTrees, DeepNestingIsASyntaxErrorNotACrash) {
  // Each opener nests through a different construct, so a depth check lost on one route shows up
  // under its own name. The `x = ` in front puts the text in expression position, where `{a:`
  // opens an object and not a block.
  for (const char* open : {"(", "[", "{a:", "-", "!", "a?b:", "`${", "f(", "x=>", "new "}) {
    std::string src = "x = ";
    for (int i = 0; i < 20000; ++i) src += open;
    src += "x";
    ParsedModule m = parse_module(src);
    // The limit may surface as the fatal error or as a recorded one, since some levels, such as
    // the unary operand, record a failure and go on. The messages of both are therefore joined
    // before the search.
    std::string all = m.fatal ? m.fatal->message() : "";
    for (const Error& e : m.errors) all += " " + e.message();
    EXPECT_TRUE(!m.ok() || !m.errors.empty()) << open;
    // Ties the test to the wording: the depth error must contain "nest". Without this check any
    // other syntax error, such as the missing closing brackets, would satisfy the line above.
    EXPECT_NE(all.find("nest"), std::string::npos) << open << ": " << all;
  }
  // Nested JSX fails too; the retry of a failed element reading reports its own error.
  std::string jsx = "x = ";
  // Each repetition adds two levels, an element and the expression container inside it.
  for (int i = 0; i < 20000; ++i) jsx += "<a>{";
  EXPECT_FALSE(parse_module(jsx + "x", tsx_syntax()).ok());
}

// ---- JSX

class JsxShapes : public ::testing::TestWithParam<ShapeCase> {};

// TypeScript stays on beside JSX, which the generic arrow and the `<C<T> prop />` rows need.
// Unlike the expression tables, this test does not check that the input was used up.
TEST_P(JsxShapes, ParsesToShape) {
  const ShapeCase& c = GetParam();
  ParserFixture f(c.src, ParseOptions{.jsx = true});
  auto r = f.p.parse_expr();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(shape(**r), c.shape);
}

// A spread counts as an attribute, so `b`, `c`, `d` and `{...z}` make 4. An empty `{}` counts as a
// child, and `text<b/>{c}` makes 3. The comma in `<T,>` is what marks a type parameter list where
// `<T>` would open an element.
INSTANTIATE_TEST_SUITE_P(
    Table, JsxShapes,
    ::testing::Values(ShapeCase{"<a b=\"x\" c={y} d {...z} />", "(jsx a attrs=4 children=0)"},
                      ShapeCase{"<a>{}</a>", "(jsx a attrs=0 children=1)"},
                      ShapeCase{"<a.b.c></a.b.c>", "(jsx a.b.c attrs=0 children=0)"},
                      ShapeCase{"<x:y></x:y>", "(jsx x:y attrs=0 children=0)"},
                      ShapeCase{"<></>", "(fragment children=0)"},
                      ShapeCase{"<a>text<b/>{c}</a>", "(jsx a attrs=0 children=3)"},
                      ShapeCase{"<T,>(x: T) => x", "(=> <T> [x: T] x)"},
                      ShapeCase{"<C<T> prop />", "(jsx C attrs=1 children=0 <T>)"}));

// The element parser itself; at the start of an assignment expression a failed element is
// parsed a second time with the tag start's token contexts removed, which reports a
// different error (the test below the table).
PResult<Box<Expr>> parse_element(ParserFixture& f) { return f.p.parse_jsx_element_at(f.p.cur_pos()); }

// The error carries the full dotted name of the opening tag, the one that was expected. Its span
// covers the closing tag, offsets 5 to 11.
TEST(JsxErrors, ClosingTagMustMatch) {
  ParserFixture f("<a.b></a.c>", ParseOptions{.jsx = true});
  auto r = parse_element(f);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind().kind(), SyntaxErrorKind::JSXExpectedClosingTag);
  EXPECT_EQ(r.error().kind().atom().str(), "a.b");
  EXPECT_EQ(r.error().span(), text_span(5, 11));
}

// Empty braces are refused as an attribute value, with the span on the two braces, though
// `<a>{}</a>` accepts them as a child.
TEST(JsxErrors, EmptyAttributeValue) {
  ParserFixture f("<a b={} />", ParseOptions{.jsx = true});
  auto r = parse_element(f);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind().kind(), SyntaxErrorKind::EmptyJSXAttr);
  EXPECT_EQ(r.error().span(), text_span(5, 7));
}

// A fragment has no name to report, so a named closing tag after `<>` gets a kind of its own. The
// reverse, `</>` after `<a>`, uses the ordinary kind and carries the name `a`.
TEST(JsxErrors, FragmentAndElementMismatch) {
  ParserFixture f("<>text</a>", ParseOptions{.jsx = true});
  auto r = parse_element(f);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind().kind(), SyntaxErrorKind::JSXExpectedClosingTagForLtGt);
  ParserFixture g("<a></>", ParseOptions{.jsx = true});
  auto e = parse_element(g);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().kind().kind(), SyntaxErrorKind::JSXExpectedClosingTag);
  EXPECT_EQ(e.error().kind().atom().str(), "a");
}

// Goes through parse_expr, where a failed element gets a second reading. Only the failure is
// asserted, because that reading may report a different error; what matters is that it does not
// end up accepting the text.
TEST(JsxErrors, FailedElementInExpressionPositionStillFails) {
  for (const char* src : {"<a b={} />", "<a b=1 />", "<>text</a>"}) {
    ParserFixture f(src, ParseOptions{.jsx = true});
    EXPECT_FALSE(f.p.parse_expr()) << src;
  }
}

// The reading that succeeds must keep the errors it recorded, and the exact comparison also
// demands that the error appears once, not once per attempt.
TEST(JsxErrors, DialectErrorsInsideAnAdoptedReadingAreKept) {
  ParserFixture f("<div>{a ?? b || c}</div>", ParseOptions{.jsx = true});
  auto r = f.p.parse_expr();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(f.error_names(), "NullishCoalescingWithLogicalOp");
}

// The type arguments before the template take a different path from the plain f`x` row, and the
// tagged template error must be recorded there too. The shape ends after `f<T>` because the
// template has no expressions.
TEST(JsxErrors, TypedTaggedTemplateKeepsItsDialectError) {
  ParserFixture f("f<T>`x`");
  auto r = f.p.parse_expr();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(shape(**r), "(tag f<T>)");
  EXPECT_EQ(f.error_names(), "ZEKTaggedTpl");
}

TEST(JsxErrors, NestedFailedReadingsAreNotRetriedAtEveryLevel) {
  // Each level tries a JSX element and a generic arrow; without remembering the failed
  // arrow attempts the work doubles with every level.
  std::string src;
  // At 60 levels, doubling would mean about 2^60 attempts, so a lost memory of failed arrows shows
  // up as a test that does not finish. The text never closes its parentheses, which makes failure
  // the expected result.
  for (int i = 0; i < 60; ++i) src += "<T>(";
  src += "x";
  ParserFixture f(src, ParseOptions{.jsx = true});
  EXPECT_FALSE(f.p.parse_expr());
}

// `async <` may open a generic async arrow, an attempt that breaks down at `1`. Whatever that
// attempt recorded has to be dropped before the text is read as a comparison, in contrast to the
// adopted readings above, whose errors stay.
TEST(JsxErrors, FailedSpeculationLeavesNoErrors) {
  ParserFixture f("async < 1");
  auto r = f.p.parse_expr();
  ASSERT_TRUE(r);
  EXPECT_EQ(f.error_names(), "");
}

}  // namespace
}  // namespace zek::parser::testing
