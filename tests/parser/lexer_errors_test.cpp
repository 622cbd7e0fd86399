// Syntax-error kinds: every message text, the debug text, diagnostics parts and equality.
#include <gtest/gtest.h>

#include "common/diagnostics.h"
#include "parser/error.h"
#include "parser/token.h"

namespace zek::parser {
namespace {

using K = SyntaxErrorKind;

// SyntaxError::expected takes the wanted token by address, so this one has static storage and
// outlives each error built from it in the tests below. Two tests use it: the message puts the
// token in quotes, as in "Expected ';', got ')'", while the debug text writes it bare, as in
// Expected(;, ")").
const Token kSemi(TokenKind::Semicolon);

// One row ties together four things that could drift apart: a number written by hand, the enum
// constant, an error object that has been built, and its full text. The number is deliberately not
// computed from the enum, because a value derived from the enum could not reveal that the enum had
// been reordered.
struct MessageCase {
  // Expected numeric value of the kind, and also the row's index in the table. Both are checked,
  // so a row cannot be moved or inserted without renumbering the rows after it.
  int number;
  // Compared with the number through a cast and with what the built error reports, which catches a
  // row whose constant and error were copied from different kinds.
  K kind;
  // Kinds whose text contains data are built through a factory such as expected_digit or
  // with_atom; the others take the plain constructor. A few kinds that can carry data, such as
  // MultipleDefault, UnaryInExp and ExpectedSemiForExprStmt, are built plain here, so their
  // message has to be complete without that data.
  SyntaxError error;
  // The whole text, compared exactly: punctuation, backticks and a missing final full stop all
  // count.
  const char* message;
};

// Walks one table that covers the enum from its first value to its last. Adding a kind means
// adding a row at the same position; changing a text means changing it here as well. The messages
// alone would not be enough to tell kinds apart, since rows 179 to 186 share "The syntax is not
// supported.", which is why the kind is checked separately for each row.
TEST(SyntaxErrorTest, EveryKindHasItsNumberAndMessage) {
  // Rows follow the enum's values, not the digits in the names: TS1093 stands at 148, between
  // TS1185 and TS1196. In row 51 the text is written with ?\? because two question marks followed
  // by a closing parenthesis form a trigraph, which a compiler with trigraphs enabled would turn
  // into a square bracket. Row 174 expects "Unexpected eof" because a labelled error speaks with
  // the message of the error it wraps, and neither the note "here" nor the label's span shows up
  // in it.
  const MessageCase cases[] = {
      {0, K::Eof, SyntaxError(K::Eof), "Unexpected eof"},
      {1, K::DeclNotAllowed, SyntaxError(K::DeclNotAllowed), "Declaration is not allowed"},
      {2, K::PrivateNameInInterface, SyntaxError(K::PrivateNameInInterface), "private names are not allowed in interface"},
      {3, K::InvalidSuperCall, SyntaxError(K::InvalidSuperCall), "Invalid `super()`"},
      {4, K::InvalidSuper, SyntaxError(K::InvalidSuper), "Invalid access to super"},
      {5, K::InvalidSuperPrivateName, SyntaxError(K::InvalidSuperPrivateName), "Index super with private name is not allowed"},
      {6, K::InvalidNewTarget, SyntaxError(K::InvalidNewTarget), "'new.target' is only allowed in the body of a function declaration, function expression, or class."},
      {7, K::InvalidImport, SyntaxError(K::InvalidImport), "Import is not allowed here"},
      {8, K::ArrowNotAllowed, SyntaxError(K::ArrowNotAllowed), "An arrow function is not allowed here"},
      {9, K::ExportNotAllowed, SyntaxError(K::ExportNotAllowed), "`export` is not allowed here"},
      {10, K::GetterSetterCannotBeReadonly, SyntaxError(K::GetterSetterCannotBeReadonly), "A getter or a setter cannot be readonly"},
      {11, K::GetterParam, SyntaxError(K::GetterParam), "A `get` accessor cannot have parameters"},
      {12, K::SetterParam, SyntaxError(K::SetterParam), "A `set` accessor must have exactly one parameter"},
      {13, K::TopLevelAwait, SyntaxError(K::TopLevelAwait), "top level await requires target to es2017 or higher and topLevelAwait:true for ecmascript"},
      {14, K::TopLevelAwaitInScript, SyntaxError(K::TopLevelAwaitInScript), "top level await is only allowed in module"},
      {15, K::LegacyDecimal, SyntaxError(K::LegacyDecimal), "Legacy decimal escape is not permitted in strict mode"},
      {16, K::LegacyOctal, SyntaxError(K::LegacyOctal), "Legacy octal escape is not permitted in strict mode"},
      {17, K::InvalidIdentChar, SyntaxError(K::InvalidIdentChar), "Invalid character in identifier"},
      {18, K::ExpectedDigit, SyntaxError::expected_digit(16), "Expected a hexadecimal digit"},
      {19, K::SetterParamRequired, SyntaxError(K::SetterParamRequired), "Setter should have exactly one parameter"},
      {20, K::RestPatInSetter, SyntaxError(K::RestPatInSetter), "Rest pattern is not allowed in setter"},
      {21, K::UnterminatedBlockComment, SyntaxError(K::UnterminatedBlockComment), "Unterminated block comment"},
      {22, K::UnterminatedStrLit, SyntaxError(K::UnterminatedStrLit), "Unterminated string constant"},
      {23, K::ExpectedUnicodeEscape, SyntaxError(K::ExpectedUnicodeEscape), "Expected unicode escape"},
      {24, K::EscapeInReservedWord, SyntaxError::escape_in_reserved_word(Atom("await")), "Unexpected escape sequence in reserved word: await"},
      {25, K::UnterminatedRegExp, SyntaxError(K::UnterminatedRegExp), "Unterminated regexp literal"},
      {26, K::UnterminatedTpl, SyntaxError(K::UnterminatedTpl), "Unterminated template"},
      {27, K::IdentAfterNum, SyntaxError(K::IdentAfterNum), "Identifier cannot follow number"},
      {28, K::UnexpectedChar, SyntaxError::unexpected_char(U'a'), "Unexpected character 'a'"},
      {29, K::InvalidStrEscape, SyntaxError(K::InvalidStrEscape), "Invalid string escape"},
      {30, K::InvalidUnicodeEscape, SyntaxError(K::InvalidUnicodeEscape), "Invalid unicode escape"},
      {31, K::BadCharacterEscapeSequence, SyntaxError::bad_character_escape_sequence("4 hex characters"), "Bad character escape sequence, expected 4 hex characters"},
      {32, K::NumLitTerminatedWithExp, SyntaxError(K::NumLitTerminatedWithExp), "Expected +, - or decimal digit after e"},
      {33, K::LegacyCommentInModule, SyntaxError(K::LegacyCommentInModule), "Legacy comments cannot be used in module code"},
      {34, K::InvalidIdentInStrict, SyntaxError::invalid_ident_in_strict(Atom("yield")), "`yield` cannot be used as an identifier in strict mode"},
      {35, K::InvalidIdentInAsync, SyntaxError(K::InvalidIdentInAsync), "`await` cannot be used as an identifier in an async context"},
      {36, K::EvalAndArgumentsInStrict, SyntaxError(K::EvalAndArgumentsInStrict), "'eval' and 'arguments' cannot be used as a binding identifier in strict mode"},
      {37, K::ArgumentsInClassField, SyntaxError(K::ArgumentsInClassField), "'arguments' is only allowed in functions and class methods"},
      {38, K::IllegalLanguageModeDirective, SyntaxError(K::IllegalLanguageModeDirective), "Illegal 'use strict' directive in function with non-simple parameter list."},
      {39, K::UnaryInExp, SyntaxError(K::UnaryInExp), "'**' cannot be applied to unary/await expression."},
      {40, K::Hash, SyntaxError(K::Hash), "Unexpected token '#'"},
      {41, K::LineBreakInThrow, SyntaxError(K::LineBreakInThrow), "LineBreak cannot follow 'throw'"},
      {42, K::LineBreakBeforeArrow, SyntaxError(K::LineBreakBeforeArrow), "Unexpected line break between arrow head and arrow"},
      {43, K::Unexpected, SyntaxError::unexpected("}", "an identifier"), "Unexpected token `}`. Expected an identifier"},
      {44, K::UnexpectedTokenWithSuggestions, SyntaxError::unexpected_token_with_suggestions({"a", "b"}), "Unexpected token. Did you mean a or b?"},
      {45, K::ReservedWordInImport, SyntaxError(K::ReservedWordInImport), "cannot import as reserved word"},
      {46, K::AssignProperty, SyntaxError(K::AssignProperty), "assignment property is invalid syntax"},
      {47, K::Expected, SyntaxError::expected(&kSemi, ")"), "Expected ';', got ')'"},
      {48, K::ExpectedSemiForExprStmt, SyntaxError(K::ExpectedSemiForExprStmt), "Expected ';', '}' or <eof>"},
      {49, K::AwaitStar, SyntaxError(K::AwaitStar), "await* has been removed from the async functions proposal. Use Promise.all() instead."},
      {50, K::ReservedWordInObjShorthandOrPat, SyntaxError(K::ReservedWordInObjShorthandOrPat), "Cannot use a reserved word as a shorthand property"},
      {51, K::NullishCoalescingWithLogicalOp, SyntaxError(K::NullishCoalescingWithLogicalOp), "Nullish coalescing operator(?\?) requires parens when mixing with logical operators"},
      {52, K::MultipleDefault, SyntaxError(K::MultipleDefault), "A switch block cannot have multiple defaults"},
      {53, K::CommaAfterRestElement, SyntaxError(K::CommaAfterRestElement), "Trailing comma isn't permitted after a rest element"},
      {54, K::NonLastRestParam, SyntaxError(K::NonLastRestParam), "Rest element must be final element"},
      {55, K::SpreadInParenExpr, SyntaxError(K::SpreadInParenExpr), "Parenthesized expression cannot contain spread operator"},
      {56, K::EmptyParenExpr, SyntaxError(K::EmptyParenExpr), "Parenthesized expression cannot be empty"},
      {57, K::InvalidPat, SyntaxError(K::InvalidPat), "Not a pattern"},
      {58, K::InvalidExpr, SyntaxError(K::InvalidExpr), "Not an expression"},
      {59, K::NotSimpleAssign, SyntaxError(K::NotSimpleAssign), "Cannot assign to this"},
      {60, K::ExpectedIdent, SyntaxError(K::ExpectedIdent), "Expected ident"},
      {61, K::ExpectedSemi, SyntaxError(K::ExpectedSemi), "Expected ';' or line break"},
      {62, K::DuplicateLabel, SyntaxError::with_atom(K::DuplicateLabel, Atom("outer")), "Label outer is already declared"},
      {63, K::AsyncGenerator, SyntaxError(K::AsyncGenerator), "An async function cannot be generator"},
      {64, K::NonTopLevelImportExport, SyntaxError(K::NonTopLevelImportExport), "'import', and 'export' are not permitted here"},
      {65, K::ImportExportInScript, SyntaxError(K::ImportExportInScript), "'import', and 'export' cannot be used outside of module code"},
      {66, K::ImportMetaInScript, SyntaxError(K::ImportMetaInScript), "'import.meta' cannot be used outside of module code."},
      {67, K::PatVarWithoutInit, SyntaxError(K::PatVarWithoutInit), "Destructuring bindings require initializers"},
      {68, K::WithInStrict, SyntaxError(K::WithInStrict), "With statement are not allowed in strict mode"},
      {69, K::ReturnNotAllowed, SyntaxError(K::ReturnNotAllowed), "Return statement is not allowed here"},
      {70, K::TooManyVarInForInHead, SyntaxError(K::TooManyVarInForInHead), "Expected one variable binding"},
      {71, K::VarInitializerInForInHead, SyntaxError(K::VarInitializerInForInHead), "Unexpected initializer in for in/of loop"},
      {72, K::LabelledGeneratorOrAsync, SyntaxError(K::LabelledGeneratorOrAsync), "Generator or async function cannot be labelled"},
      {73, K::LabelledFunctionInStrict, SyntaxError(K::LabelledFunctionInStrict), "Function cannot be labelled in strict mode"},
      {74, K::YieldParamInGen, SyntaxError(K::YieldParamInGen), "'yield' cannot be used as a parameter within generator"},
      {75, K::AwaitParamInAsync, SyntaxError(K::AwaitParamInAsync), "`await` expressions cannot be used in a parameter initializer."},
      {76, K::AwaitForStmt, SyntaxError(K::AwaitForStmt), "for await syntax is valid only for for-of statement"},
      {77, K::AwaitInFunction, SyntaxError(K::AwaitInFunction), "await isn't allowed in non-async function"},
      {78, K::UnterminatedJSXContents, SyntaxError(K::UnterminatedJSXContents), "Unterminated JSX contents"},
      {79, K::EmptyJSXAttr, SyntaxError(K::EmptyJSXAttr), "JSX attributes must only be assigned a non-empty expression"},
      {80, K::InvalidJSXValue, SyntaxError(K::InvalidJSXValue), "JSX value should be either an expression or a quoted JSX text"},
      {81, K::JSXExpectedClosingTagForLtGt, SyntaxError(K::JSXExpectedClosingTagForLtGt), "Expected corresponding JSX closing tag for <>"},
      {82, K::JSXExpectedClosingTag, SyntaxError::with_atom(K::JSXExpectedClosingTag, Atom("div")), "Expected corresponding JSX closing tag for <div>"},
      {83, K::InvalidLeadingDecorator, SyntaxError(K::InvalidLeadingDecorator), "Leading decorators must be attached to a class declaration"},
      {84, K::DecoratorOnExport, SyntaxError(K::DecoratorOnExport), "Using the export keyword between a decorator and a class is not allowed. Please use `export @dec class` instead."},
      {85, K::TsRequiredAfterOptional, SyntaxError(K::TsRequiredAfterOptional), "A required element cannot follow an optional element."},
      {86, K::TsInvalidParamPropPat, SyntaxError(K::TsInvalidParamPropPat), "Typescript parameter property must be an identifier or assignment pattern"},
      {87, K::SpaceBetweenHashAndIdent, SyntaxError(K::SpaceBetweenHashAndIdent), "Unexpected space between # and identifier"},
      {88, K::AsyncConstructor, SyntaxError(K::AsyncConstructor), "Constructor can't be an async function"},
      {89, K::PropertyNamedConstructor, SyntaxError(K::PropertyNamedConstructor), "Classes may not have a non-static field named 'constructor'"},
      {90, K::PrivateConstructor, SyntaxError(K::PrivateConstructor), "Classes can't have a private field named '#constructor'."},
      {91, K::PrivateNameModifier, SyntaxError::with_atom(K::PrivateNameModifier, Atom("public")), "'public' modifier cannot be used with a private identifier"},
      {92, K::ConstructorAccessor, SyntaxError(K::ConstructorAccessor), "Class constructor can't be an accessor."},
      {93, K::ReadOnlyMethod, SyntaxError(K::ReadOnlyMethod), "A method cannot be readonly"},
      {94, K::GeneratorConstructor, SyntaxError(K::GeneratorConstructor), "A constructor cannot be generator"},
      {95, K::DuplicateConstructor, SyntaxError(K::DuplicateConstructor), "A class can only have one constructor"},
      {96, K::TsBindingPatCannotBeOptional, SyntaxError(K::TsBindingPatCannotBeOptional), "A binding pattern parameter cannot be optional in an implementation signature."},
      {97, K::SuperCallOptional, SyntaxError(K::SuperCallOptional), "Super call cannot be optional"},
      {98, K::OptChainCannotFollowConstructorCall, SyntaxError(K::OptChainCannotFollowConstructorCall), "Constructor in/after an optional chaining is not allowed."},
      {99, K::TrailingCommaInsideImport, SyntaxError(K::TrailingCommaInsideImport), "Trailing comma is disallowed inside import(...) arguments"},
      {100, K::ExportDefaultWithOutFrom, SyntaxError(K::ExportDefaultWithOutFrom), "export default statements required from '...';"},
      {101, K::DotsWithoutIdentifier, SyntaxError(K::DotsWithoutIdentifier), "`...` must be followed by an identifier in declaration contexts"},
      {102, K::NumericSeparatorIsAllowedOnlyBetweenTwoDigits, SyntaxError(K::NumericSeparatorIsAllowedOnlyBetweenTwoDigits), "A numeric separator is only allowed between two digits"},
      {103, K::ImportBindingIsString, SyntaxError::with_atom(K::ImportBindingIsString, Atom("x")), "A string literal cannot be used as an imported binding.\n- Did you mean `import { \"x\" as foo }`?"},
      {104, K::ExportBindingIsString, SyntaxError(K::ExportBindingIsString), "A string literal cannot be used as an exported binding without `from`."},
      {105, K::ConstDeclarationsRequireInitialization, SyntaxError(K::ConstDeclarationsRequireInitialization), "'const' declarations must be initialized"},
      {106, K::DuplicatedRegExpFlags, SyntaxError::duplicated_regexp_flags(U'g'), "Duplicated regular expression flag 'g'."},
      {107, K::UnknownRegExpFlags, SyntaxError(K::UnknownRegExpFlags), "Unknown regular expression flags."},
      {108, K::TS1003, SyntaxError(K::TS1003), "Expected an identifier"},
      {109, K::TS1005, SyntaxError(K::TS1005), "Expected a semicolon"},
      {110, K::TS1009, SyntaxError(K::TS1009), "Trailing comma is not allowed"},
      {111, K::TS1014, SyntaxError(K::TS1014), "A rest parameter must be last in a parameter list"},
      {112, K::TS1015, SyntaxError(K::TS1015), "Parameter cannot have question mark and initializer"},
      {113, K::TS1029, SyntaxError::with_atoms(K::TS1029, Atom("public"), Atom("static")), "'public' modifier must precede 'static' modifier."},
      {114, K::TS1030, SyntaxError::with_atom(K::TS1030, Atom("static")), "'static' modifier already seen."},
      {115, K::TS1031, SyntaxError(K::TS1031), "`declare` modifier cannot appear on class elements of this kind"},
      {116, K::TS1038, SyntaxError(K::TS1038), "`declare` modifier not allowed for code already in an ambient context"},
      {117, K::TS1042, SyntaxError(K::TS1042), "`async` modifier cannot be used here"},
      {118, K::TS1047, SyntaxError(K::TS1047), "A rest parameter cannot be optional"},
      {119, K::TS1048, SyntaxError(K::TS1048), "A rest parameter cannot have an initializer"},
      {120, K::TS1056, SyntaxError(K::TS1056), "jsc.target should be es5 or upper to use getter / setter"},
      {121, K::TS1085, SyntaxError(K::TS1085), "Legacy octal literals are not available when targeting ECMAScript 5 and higher"},
      {122, K::TS1089, SyntaxError::with_atom(K::TS1089, Atom("static")), "'static' modifier cannot appear on a constructor declaration"},
      {123, K::TS1092, SyntaxError(K::TS1092), "Type parameters cannot appear on a constructor declaration"},
      {124, K::TS1096, SyntaxError(K::TS1096), "An index signature must have exactly one parameter"},
      {125, K::TS1098, SyntaxError(K::TS1098), "Type parameter list cannot be empty"},
      {126, K::TS1100, SyntaxError(K::TS1100), "Invalid use of 'arguments' in strict mode"},
      {127, K::TS1102, SyntaxError(K::TS1102), "'delete' cannot be called on an identifier in strict mode"},
      {128, K::TS1105, SyntaxError(K::TS1105), "A 'break' statement can only be used within an enclosing iteration or switch statement"},
      {129, K::TS1106, SyntaxError(K::TS1106), "The left-hand side of a `for...of` statement may not be `async`"},
      {130, K::TS1107, SyntaxError(K::TS1107), "Jump target cannot cross function boundary"},
      {131, K::TS1109, SyntaxError(K::TS1109), "Expression expected"},
      {132, K::TS1110, SyntaxError(K::TS1110), "type expected"},
      {133, K::TS1114, SyntaxError(K::TS1114), "Duplicate label"},
      {134, K::TS1115, SyntaxError(K::TS1115), "A 'continue' statement can only jump to a label of an enclosing iteration statement"},
      {135, K::TS1116, SyntaxError(K::TS1116), "A 'break' statement can only jump to a label of an enclosing statement"},
      {136, K::TS1123, SyntaxError(K::TS1123), "Variable declaration list cannot be empty"},
      {137, K::TS1141, SyntaxError(K::TS1141), "literal in an import type should be string literal"},
      {138, K::TS1162, SyntaxError(K::TS1162), "An object member cannot be declared optional"},
      {139, K::TS1164, SyntaxError(K::TS1164), "Computed property names are not allowed in enums"},
      {140, K::TS1171, SyntaxError(K::TS1171), "A comma expression is not allowed in a computed property name"},
      {141, K::TS1172, SyntaxError(K::TS1172), "`extends` clause already seen."},
      {142, K::TS1173, SyntaxError(K::TS1173), "'extends' clause must precede 'implements' clause."},
      {143, K::TS1174, SyntaxError(K::TS1174), "Classes can only extend a single class"},
      {144, K::TS1175, SyntaxError(K::TS1175), "`implements` clause already seen"},
      {145, K::TS1183, SyntaxError(K::TS1183), "An implementation cannot be declared in ambient contexts"},
      {146, K::TS1184, SyntaxError(K::TS1184), "Modifiers cannot appear here"},
      {147, K::TS1185, SyntaxError(K::TS1185), "Merge conflict marker encountered."},
      {148, K::TS1093, SyntaxError(K::TS1093), "Type annotation cannot appear on a constructor declaration"},
      {149, K::TS1196, SyntaxError(K::TS1196), "Catch clause variable cannot have a type annotation"},
      {150, K::TS1242, SyntaxError(K::TS1242), "`abstract` modifier can only appear on a class or method declaration"},
      {151, K::TS1243, SyntaxError::with_atoms(K::TS1243, Atom("async"), Atom("declare")), "'async' modifier cannot be used with 'declare' modifier."},
      {152, K::TS1244, SyntaxError(K::TS1244), "Abstract methods can only appear within an abstract class."},
      {153, K::TS1245, SyntaxError(K::TS1245), "Abstract method cannot have an implementation."},
      {154, K::TS1267, SyntaxError(K::TS1267), "Abstract property cannot have an initializer."},
      {155, K::TS1273, SyntaxError::with_atom(K::TS1273, Atom("public")), "'public' modifier cannot appear on a type parameter"},
      {156, K::TS1274, SyntaxError::with_atom(K::TS1274, Atom("in")), "'in' modifier can only appear on a type parameter of a class, interface or type alias"},
      {157, K::TS1277, SyntaxError::with_atom(K::TS1277, Atom("const")), "'const' modifier can only appear on a type parameter of a function, method or class"},
      {158, K::TS2206, SyntaxError(K::TS2206), "The 'type' modifier cannot be used on a named import when 'import type' is used on its import statement."},
      {159, K::TS2207, SyntaxError(K::TS2207), "The 'type' modifier cannot be used on a named export when 'export type' is used on its export statement."},
      {160, K::TS2369, SyntaxError(K::TS2369), "A parameter property is only allowed in a constructor implementation"},
      {161, K::TS2371, SyntaxError(K::TS2371), "A parameter initializer is only allowed in a function or constructor implementation"},
      {162, K::TS2406, SyntaxError(K::TS2406), "The left-hand side of an assignment expression must be a variable or a property access."},
      {163, K::TS2410, SyntaxError(K::TS2410), "The 'with' statement is not supported. All symbols in a 'with' block will have type 'any'."},
      {164, K::TS2414, SyntaxError(K::TS2414), "Invalid class name"},
      {165, K::TS2427, SyntaxError(K::TS2427), "interface name is invalid"},
      {166, K::TS2452, SyntaxError(K::TS2452), "An enum member cannot have a numeric name"},
      {167, K::TS2483, SyntaxError(K::TS2483), "The left-hand side of a 'for...of' statement cannot use a type annotation"},
      {168, K::TS2491, SyntaxError(K::TS2491), "The left-hand side of a 'for...in' statement cannot be a destructuring pattern"},
      {169, K::TS2499, SyntaxError(K::TS2499), "An interface can only extend an identifier/qualified-name with optional type arguments."},
      {170, K::TS2703, SyntaxError(K::TS2703), "The operand of a delete operator must be a property reference."},
      {171, K::TS4112, SyntaxError(K::TS4112), "This member cannot have an 'override' modifier because its containing class does not extend another class."},
      {172, K::TSTypeAnnotationAfterAssign, SyntaxError(K::TSTypeAnnotationAfterAssign), "Type annotations must come before default assignments"},
      {173, K::TsNonNullAssertionNotAllowed, SyntaxError::with_atom(K::TsNonNullAssertionNotAllowed, Atom("x")), "Typescript non-null assertion operator is not allowed with 'x'"},
      {174, K::WithLabel, SyntaxError::with_label(Error(SourceSpan::from(1, 2), K::Eof), SourceSpan::from(3, 4), "here"), "Unexpected eof"},
      {175, K::ReservedTypeAssertion, SyntaxError(K::ReservedTypeAssertion), "This syntax is reserved in files with the .mts or .cts extension. Use an `as` expression instead."},
      {176, K::ReservedArrowTypeParam, SyntaxError(K::ReservedArrowTypeParam), "This syntax is reserved in files with the .mts or .cts extension. Add a trailing comma, as in `<T,>() => ...`."},
      {177, K::ZEKTaggedTpl, SyntaxError(K::ZEKTaggedTpl), "Tagged Template is not supported."},
      {178, K::ZEKImportDynamic, SyntaxError(K::ZEKImportDynamic), "Dynamic Import is not supported."},
      {179, K::ZEKImportEqualDecl, SyntaxError(K::ZEKImportEqualDecl), "The syntax is not supported."},
      {180, K::ZEKImportWithoutSpecifiers, SyntaxError(K::ZEKImportWithoutSpecifiers), "The syntax is not supported."},
      {181, K::ZEKImportWithType, SyntaxError(K::ZEKImportWithType), "The syntax is not supported."},
      {182, K::ZEKImportDefault, SyntaxError(K::ZEKImportDefault), "The syntax is not supported."},
      {183, K::ZEKImportWithNamespace, SyntaxError(K::ZEKImportWithNamespace), "The syntax is not supported."},
      {184, K::ZEKImportSpecifierIsString, SyntaxError(K::ZEKImportSpecifierIsString), "The syntax is not supported."},
      {185, K::ZEKImportWithAssert, SyntaxError(K::ZEKImportWithAssert), "The syntax is not supported."},
      {186, K::ZEKExport, SyntaxError(K::ZEKExport), "The syntax is not supported."},
      {187, K::ZEKExportDeclare, SyntaxError(K::ZEKExportDeclare), "`export declare` is not supported."},
      {188, K::ZEKExportModule, SyntaxError(K::ZEKExportModule), "`export module` is not supported."},
      {189, K::ZEKExportNamespace, SyntaxError(K::ZEKExportNamespace), "`export namespace` is not supported."},
      {190, K::ZEKExportImport, SyntaxError(K::ZEKExportImport), "`export import` is not supported."},
      {191, K::ZEKExportAssignment, SyntaxError(K::ZEKExportAssignment), "`export assignment` is not supported."},
      {192, K::ZEKExportAsNamespace, SyntaxError(K::ZEKExportAsNamespace), "`export as` is not supported."},
      {193, K::ZEKExportStar, SyntaxError(K::ZEKExportStar), "`export *` is not supported."},
      {194, K::ZEKExportFrom, SyntaxError(K::ZEKExportFrom), "`export from` is not supported."},
      {195, K::ZEKDeclare, SyntaxError(K::ZEKDeclare), "`declare` is not supported."},
      {196, K::ZEKGlobal, SyntaxError(K::ZEKGlobal), "`global` is not supported."},
      {197, K::ZEKSuperClass, SyntaxError(K::ZEKSuperClass), "SuperClass only supports Identifier and CallExpression."},
      {198, K::ZEKDefinite, SyntaxError(K::ZEKDefinite), "Definite Assignment Assertion is not supported."},
      {199, K::ZEKParameterType, SyntaxError(K::ZEKParameterType), "A type annotation is required on a value parameter."},
      {200, K::ZEKConstructor, SyntaxError(K::ZEKConstructor), "Constructor implementation is missing."},
      {201, K::ZEKGetterType, SyntaxError(K::ZEKGetterType), "A type annotation is required on a getter."},
      {202, K::ZEKReturnType, SyntaxError(K::ZEKReturnType), "A type annotation is required on a return."},
      {203, K::ZEKMappedType, SyntaxError(K::ZEKMappedType), "Mapped Type is not supported."},
      {204, K::ZEKIndexSignature, SyntaxError(K::ZEKIndexSignature), "Index Signature is not supported."},
      {205, K::ZEKComputedPropertyName, SyntaxError(K::ZEKComputedPropertyName), "Computed Property name is not supported."},
      {206, K::ZEKConditionalType, SyntaxError(K::ZEKConditionalType), "Conditional Type is not supported."},
      {207, K::ZEKTypePredicate, SyntaxError(K::ZEKTypePredicate), "Type Predicate is not supported."},
      {208, K::ZEKTypeOperator, SyntaxError(K::ZEKTypeOperator), "Type Operator is not supported."},
      {209, K::ZEKTypeQuery, SyntaxError(K::ZEKTypeQuery), "Type Query is not supported."},
      {210, K::ZEKInferType, SyntaxError(K::ZEKInferType), "Inter Type is not supported."},
      {211, K::ZEKIntersectionType, SyntaxError(K::ZEKIntersectionType), "Intersection Type is not supported."},
      {212, K::ZEKTypeParameterDefault, SyntaxError(K::ZEKTypeParameterDefault), "Type Parameter default is not supported."},
      {213, K::ZEKGenericParameterDefault, SyntaxError(K::ZEKGenericParameterDefault), "Generic Parameter default is not supported."},
      {214, K::ZEKGetterOrSetter, SyntaxError(K::ZEKGetterOrSetter), "Getter/Setter is not supported."},
      {215, K::ZEKCallback, SyntaxError(K::ZEKCallback), "ZEKCallback 已过时，详情查看 docs/plugin-errors.md."},
      {216, K::ZEKInstanceof, SyntaxError::with_atom(K::ZEKInstanceof, Atom("Foo")), "`instanceof Foo` is not supported; please use `typeof` instead."},
      {217, K::ZEKModuleDecl, SyntaxError::with_atom(K::ZEKModuleDecl, Atom("namespace")), "`namespace` is not supported."},
  };
  // The rows run from 0 to 217, so the count has to be 218. A kind added to the enum and its count
  // without a row here stops the test at this point, before the loop could report a long run of
  // shifted numbers.
  ASSERT_EQ(std::size(cases), kSyntaxErrorKindCount);
  // Together with the size check, the first two comparisons in the loop show that the table holds
  // each value from 0 up to the count once: the number equals the index, and the enum constant
  // equals the number.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // Adds the row's number to the output of a failure inside this iteration. Without it a failed
    // comparison would name the same source line for whichever of the 218 rows went wrong.
    SCOPED_TRACE(c.number);
    // Guards the table itself. A skipped or repeated number shows up here, as a mistake in the row
    // rather than in the enum.
    EXPECT_EQ(c.number, static_cast<int>(i));
    // Pins the enum's numeric values. Inserting a constant in the middle shifts the ones after it
    // and fails here for each shifted row, even if the names and texts still match.
    EXPECT_EQ(static_cast<int>(c.kind), c.number);
    // Factories such as expected_digit and unexpected_char are given no kind and set it
    // themselves, so this is where a factory that sets a wrong one is noticed. For with_atom and
    // with_atoms it checks that the kind passed in is kept.
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.message(), c.message);
  }
}

// The radix picks the word in the message. Radix 16 is already covered by row 18 of the table, so
// this adds 2, 8 and 10; what other radixes give is not fixed by these tests.
TEST(SyntaxErrorTest, DigitMessagesByRadix) {
  EXPECT_EQ(SyntaxError::expected_digit(2).message(), "Expected a binary digit");
  EXPECT_EQ(SyntaxError::expected_digit(8).message(), "Expected an octal digit");
  EXPECT_EQ(SyntaxError::expected_digit(10).message(), "Expected a decimal digit");
}

// Characters are shown between single quotes, so those that would be invisible or would confuse
// the quoting are escaped. The expected strings are escaped a second time for C++: '\\t' in the
// source stands for a backslash and the letter t in the message, not for a tab.
TEST(SyntaxErrorTest, QuotedCharacters) {
  EXPECT_EQ(SyntaxError::unexpected_char(U'\t').message(), "Unexpected character '\\t'");
  // A bare quote would give ''' and hide where the character begins and ends, so the message puts
  // a backslash before it.
  EXPECT_EQ(SyntaxError::unexpected_char(U'\'').message(), "Unexpected character '\\''");
  // Four backslashes in the source are two in the message: the escape and the character itself.
  EXPECT_EQ(SyntaxError::unexpected_char(U'\\').message(), "Unexpected character '\\\\'");
  EXPECT_EQ(SyntaxError::unexpected_char(0x01).message(), "Unexpected character '\\u{1}'");
  // DEL lies above the printable ASCII range but is still a control character, so a test for
  // values below 0x20 would miss it. The case also fixes lower-case hex digits: 7f, not 7F.
  EXPECT_EQ(SyntaxError::unexpected_char(0x7F).message(), "Unexpected character '\\u{7f}'");
  // Printable characters outside ASCII are not escaped but written as UTF-8. Code point 0xA9 needs
  // two bytes: its upper bits go into 0xC2 and its lower six bits into 0xA9. Writing the code
  // point as a single byte would leave invalid UTF-8 in the message.
  EXPECT_EQ(SyntaxError::unexpected_char(0xA9).message(), "Unexpected character '\xC2\xA9'");
}

// Labels can wrap errors that are themselves labelled, so finding the message has to go on until
// it meets an error that is not a label. Here that takes two steps, from outer through mid to
// inner. Stopping after one step would end at another label instead of Eof, and the notes "a" and
// "b" must not appear in the text.
TEST(SyntaxErrorTest, NestedLabelsReachTheInnermostMessage) {
  Error inner(SourceSpan::from(1, 2), K::Eof);
  Error mid(SourceSpan::from(3, 4), SyntaxError::with_label(inner, SourceSpan::from(5, 6), "a"));
  SyntaxError outer = SyntaxError::with_label(mid, SourceSpan::from(7, 8), "b");
  EXPECT_EQ(outer.message(), "Unexpected eof");
}

// Turns errors into diagnostics and checks where each span ends up: as the primary span that marks
// the error, or as a secondary label with a text. Three sources are covered: a wrapping label, a
// kind that carries an extra span, and a kind with neither. The variable d is assigned again for
// each case, so the labels of one case do not carry over to the next.
TEST(SyntaxErrorTest, Diagnostics) {
  // Three different spans are used so that a mix-up is visible: 10 to 12 for the wrapping error, 1
  // to 2 for the wrapped one and 5 to 6 for the note.
  Error label(SourceSpan::from(10, 12), SyntaxError::with_label(Error(SourceSpan::from(1, 2), K::Eof),
                                                                 SourceSpan::from(5, 6), "note"));
  // The error is moved into the conversion, so label must not be read after this line; the checks
  // below look at the diagnostic alone.
  Diagnostic d = std::move(label).into_diagnostic();
  EXPECT_EQ(d.level, DiagnosticLevel::Error);
  EXPECT_EQ(d.first_message(), "Unexpected eof");
  // The wrapped error supplies the primary span, just as it supplies the message. The wrapper's
  // own span, 10 to 12, does not appear here, so code that wraps an error should not rely on that
  // span to show a position.
  EXPECT_EQ(d.span.primary_spans(), std::vector<SourceSpan>{SourceSpan::from(1, 2)});
  // An ASSERT, because the next line reads labels()[0], which must not happen on an empty list.
  // The same guard stands before the later reads.
  ASSERT_EQ(d.span.labels().size(), 1u);
  // The span and note given to with_label become one secondary label next to the primary span.
  EXPECT_EQ(d.span.labels()[0], std::make_pair(SourceSpan::from(5, 6), std::string("note")));

  // Nothing is wrapped here, so the error's own span, 20 to 30, stays primary. The span passed to
  // multiple_default, 3 to 9, marks the earlier default case and becomes a label with a fixed
  // text.
  d = Error(SourceSpan::from(20, 30), SyntaxError::multiple_default(SourceSpan::from(3, 9))).into_diagnostic();
  EXPECT_EQ(d.span.primary_spans(), std::vector<SourceSpan>{SourceSpan::from(20, 30)});
  ASSERT_EQ(d.span.labels().size(), 1u);
  EXPECT_EQ(d.span.labels()[0],
            std::make_pair(SourceSpan::from(3, 9), std::string("previous default case is declared at here")));

  // The label's span may lie inside the primary one: 1 to 3 is the expression, 1 to 5 the whole
  // error. Both start at the same position and must still be kept apart as primary span and label.
  d = Error(SourceSpan::from(1, 5), SyntaxError::expected_semi_for_expr_stmt(SourceSpan::from(1, 3))).into_diagnostic();
  ASSERT_EQ(d.span.labels().size(), 1u);
  EXPECT_EQ(d.span.labels()[0].second, "This is the expression part of an expression statement");

  // A kind without data adds nothing to the diagnostic, neither labels nor children. The span is
  // also empty, from 1 to 1, as it can be for an error at the end of the input.
  d = Error(SourceSpan::from(1, 1), K::Eof).into_diagnostic();
  EXPECT_TRUE(d.span.labels().empty());
  EXPECT_TRUE(d.children.empty());
}

// Equality has to look at everything an error holds: the span with its context number, the kind,
// the kind's data and, for labels, the wrapped error. Each unequal pair differs in a single
// respect, so a comparison that leaves out that part fails on its own line.
TEST(SyntaxErrorTest, EqualityComparesSpansWithContextsAndData) {
  // The third argument is the context number, printed as ctxt in the debug text. Errors a and b
  // agree in positions and kind and differ in this number alone, so comparing just the positions
  // would call them equal.
  Error a(SourceSpan::from(1, 2, 0), K::Eof);
  Error b(SourceSpan::from(1, 2, 1), K::Eof);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == Error(SourceSpan::from(1, 2, 0), K::Eof));
  // Same kind, different data: a comparison of kinds alone would accept this pair. The next line
  // does the same for data held as an atom.
  EXPECT_FALSE(SyntaxError::expected_digit(8) == SyntaxError::expected_digit(16));
  EXPECT_FALSE(SyntaxError::with_atom(K::TS1030, Atom("a")) == SyntaxError::with_atom(K::TS1030, Atom("b")));
  EXPECT_FALSE(SyntaxError(K::Eof) == SyntaxError(K::DeclNotAllowed));
  // A copy must compare equal to its source, and the source must remain usable: a is compared here
  // and wrapped in a label further down.
  Error copy = a;
  EXPECT_TRUE(copy == a);
  // Both labels have the same outer span, label span and note. What differs lies one level down,
  // in the context numbers of a and b, so the comparison has to descend into the wrapped error.
  Error lab(SourceSpan::from(1, 2), SyntaxError::with_label(a, SourceSpan::from(3, 4), "x"));
  Error lab2(SourceSpan::from(1, 2), SyntaxError::with_label(b, SourceSpan::from(3, 4), "x"));
  EXPECT_FALSE(lab == lab2);
  // Copying a labelled error must keep the wrapped error equal too, whether the copy shares it or
  // holds its own.
  EXPECT_TRUE(Error(lab) == lab);
}

// Fixes the one-line debug text exactly, down to spaces and commas. The first two cases check the
// complete text with its outer Error and Span parts; the rest go through kind_text, which removes
// that frame so that each expectation shows just the kind.
TEST(SyntaxErrorTest, DebugText) {
  const struct {
    Error error;
    const char* text;
  } cases[] = {
      {Error(SourceSpan::from(0, 0), K::Eof), "Error { error: (Span { lo: BytePos(0), hi: BytePos(0), ctxt: #0 }, Eof) }"},
      {Error(SourceSpan::from(1, 2), SyntaxError::expected_digit(16)),
       "Error { error: (Span { lo: BytePos(1), hi: BytePos(2), ctxt: #0 }, ExpectedDigit { radix: 16 }) }"},
  };
  for (const auto& c : cases) EXPECT_EQ(debug_text(c.error), c.text);

  // Wraps the kind in an error at span 0 to 0, so that the text before it is the same for each
  // call, and cuts out what lies between that text and the closing ") }". For Eof the full text
  // ends in "Eof) }", and dropping the last 3 characters leaves "Eof".
  auto kind_text = [](const SyntaxError& k) {
    std::string s = debug_text(Error(SourceSpan::from(0, 0), k));
    const std::string prefix = "Error { error: (Span { lo: BytePos(0), hi: BytePos(0), ctxt: #0 }, ";
    // Has to be an EXPECT: the ASSERT macros return without a value and cannot be used in a lambda
    // that returns a string. If the prefix changes, this failure is the one to read first, because
    // the cut below then falls in the wrong place and the later mismatches follow from it.
    EXPECT_EQ(s.substr(0, prefix.size()), prefix);
    return s.substr(prefix.size(), s.size() - prefix.size() - 3);
  };
  // Kinds with named fields print as Name { field: value }, kinds with unnamed data as
  // Name(value), as the duplicated flag below shows, and kinds without data as the bare name.
  EXPECT_EQ(kind_text(SyntaxError::unexpected_char(U'a')), "UnexpectedChar { c: 'a' }");
  // Characters are printed in single quotes, so a single quote is escaped and a double quote, in
  // the next case, is not. The backslash before the double quote there belongs to the C++ literal
  // and is not part of the expected text.
  EXPECT_EQ(kind_text(SyntaxError::unexpected_char(U'\'')), "UnexpectedChar { c: '\\'' }");
  EXPECT_EQ(kind_text(SyntaxError::unexpected_char(U'"')), "UnexpectedChar { c: '\"' }");
  EXPECT_EQ(kind_text(SyntaxError::duplicated_regexp_flags(U'g')), "DuplicatedRegExpFlags('g')");
  // The text of an atom includes a type part: inline for "outer", static for "public" and
  // "static". A change in how Atom sorts words into these groups therefore changes the expected
  // strings here, although the error code is untouched.
  EXPECT_EQ(kind_text(SyntaxError::with_atom(K::DuplicateLabel, Atom("outer"))), "DuplicateLabel(Atom('outer' type=inline))");
  EXPECT_EQ(kind_text(SyntaxError::with_atoms(K::TS1029, Atom("public"), Atom("static"))),
            "TS1029(Atom('public' type=static), Atom('static' type=static))");
  // Strings in a list are put in double quotes and separated by a comma and a space, unlike the
  // message of the same kind, which joins them as "a or b".
  EXPECT_EQ(kind_text(SyntaxError::unexpected_token_with_suggestions({"a", "b"})),
            "UnexpectedTokenWithSuggestions { candidate_list: [\"a\", \"b\"] }");
  // An empty list must print as a bare pair of brackets, with no space or separator between them.
  EXPECT_EQ(kind_text(SyntaxError::unexpected_token_with_suggestions({})), "UnexpectedTokenWithSuggestions { candidate_list: [] }");
  // The expression's text and its span show up in the debug text, whereas the message in row 39 of
  // the table does not mention them. A nested span is printed in the same full form as the error's
  // own.
  EXPECT_EQ(kind_text(SyntaxError::unary_in_exp("-x", SourceSpan::from(1, 3))),
            "UnaryInExp { left: \"-x\", left_span: Span { lo: BytePos(1), hi: BytePos(3), ctxt: #0 } }");
  EXPECT_EQ(kind_text(SyntaxError::expected(&kSemi, ")")), "Expected(;, \")\")");
  EXPECT_EQ(kind_text(SyntaxError(K::ZEKConditionalType)), "ZEKConditionalType");
  // The wrapped error is printed in full, with its own frame and span, where message() would give
  // just the innermost text. Its ") }" stays in the result, because kind_text cuts 3 characters
  // from the very end and those belong to the outer error.
  EXPECT_EQ(kind_text(SyntaxError::with_label(Error(SourceSpan::from(1, 2), K::Eof), SourceSpan::from(3, 4), "n")),
            "WithLabel { inner: Error { error: (Span { lo: BytePos(1), hi: BytePos(2), ctxt: #0 }, Eof) }, "
            "span: Span { lo: BytePos(3), hi: BytePos(4), ctxt: #0 }, note: \"n\" }");
}

// The second argument of debug_text switches to a form with one field per line. The checks look
// for two fragments instead of the whole text, so the depth of the indentation is left open; on
// failure the full text is printed to show what came out.
TEST(SyntaxErrorTest, AlternateDebugTextSpreadsOverLines) {
  std::string s = debug_text(Error(SourceSpan::from(0, 0), SyntaxError::expected_digit(2)), true);
  EXPECT_NE(s.find("ExpectedDigit {\n"), std::string::npos) << s;
  // Each field line ends with a comma, even after the last field. The one-line form has none
  // there: it prints { radix: 16 }.
  EXPECT_NE(s.find("radix: 2,\n"), std::string::npos) << s;
}

}  // namespace
}  // namespace zek::parser
