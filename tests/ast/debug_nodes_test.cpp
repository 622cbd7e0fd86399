// Debug text of the syntax tree: representative nodes of every family in both forms, and the
// printed name, field order and variant names of every node type.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "ast/debug.h"
#include "ast/reflect.h"

using namespace zek::ast;
using zek::Atom;
using zek::SharedText;

namespace ast_debug_nodes_test {

// Checks the debug text of syntax-tree nodes in two ways. The goldens pair nodes built by hand
// with the plain text expected of them and, for some, the alternate text spread over many lines;
// one test prints each node and compares. The second half walks the node types through reflection,
// turns each into one line of printed field or variant names, and matches these lines against a
// table in both directions. Small helpers build spans and identifiers for the nodes and the
// matching expected text, so both sides of a golden must be given the same positions.
SourceSpan sp(uint32_t lo, uint32_t hi) { return SourceSpan::from(lo, hi); }
// The name must be short enough for an atom stored inline and must not be one of the static atoms,
// because ID() writes "type=inline" into the expected text. A word such as "this" would print as
// "type=static" and fail the comparison although the node is right.
Ident id(const char* name, uint32_t lo, uint32_t hi) { return Ident{sp(lo, hi), Atom(name), false}; }

// Expected-text helpers: the span and identifier texts, which every golden repeats.
std::string SP(uint32_t lo, uint32_t hi) {
  // The context is written as a fixed "#0" because sp() passes none. SP(0, 5) gives "Span { lo:
  // BytePos(0), hi: BytePos(5), ctxt: #0 }", the plain form only; the alternate goldens spell out
  // their spans, since there the indentation depends on the depth.
  return "Span { lo: BytePos(" + std::to_string(lo) + "), hi: BytePos(" + std::to_string(hi) + "), ctxt: #0 }";
}
// This is the record's own text without a variant name around it. Where the identifier sits in an
// enum such as Expr or PropKey, the caller adds "Ident(" and ")" itself; where a field holds an
// Ident directly, as in FnDecl, the text is used as it stands.
std::string ID(const char* name, uint32_t lo, uint32_t hi) {
  return "Ident { span: " + SP(lo, hi) + ", sym: Atom('" + name + "' type=inline), optional: false }";
}

// Alternate forms of the goldens below.
const char* const kModule = R"txt(ModuleDecl(
    ExportAll(
        ExportAll {
            span: Span {
                lo: BytePos(
                    0,
                ),
                hi: BytePos(
                    16,
                ),
                ctxt: #0,
            },
            src: Str {
                span: Span {
                    lo: BytePos(
                        14,
                    ),
                    hi: BytePos(
                        17,
                    ),
                    ctxt: #0,
                },
                value: Atom('m' type=inline),
                raw: Some(
                    "\"m\"",
                ),
            },
            type_only: false,
            asserts: None,
        },
    ),
))txt";

// Two kinds of emptiness appear here and must stay apart. The three absent parts of the loop head
// print as None, while the block's statement list is present without elements and prints as [] on
// one line, even in the form that breaks other lists over several lines.
const char* const kStatement = R"txt(For(
    ForStmt {
        span: Span {
            lo: BytePos(
                0,
            ),
            hi: BytePos(
                11,
            ),
            ctxt: #0,
        },
        init: None,
        test: None,
        update: None,
        body: Block(
            BlockStmt {
                span: Span {
                    lo: BytePos(
                        9,
                    ),
                    hi: BytePos(
                        11,
                    ),
                    ctxt: #0,
                },
                stmts: [],
            },
        ),
    },
))txt";

// The declaration kind prints as quoted source text, unlike the bare names of other fieldless
// enums. The number shows its value as 1.0, with a digit after the point, while the raw text keeps
// the "1" that was given for it.
const char* const kDeclaration = R"txt(Var(
    VarDecl {
        span: Span {
            lo: BytePos(
                0,
            ),
            hi: BytePos(
                12,
            ),
            ctxt: #0,
        },
        kind: "const",
        declare: false,
        decls: [
            VarDeclarator {
                span: Span {
                    lo: BytePos(
                        6,
                    ),
                    hi: BytePos(
                        11,
                    ),
                    ctxt: #0,
                },
                name: Ident(
                    BindingIdent {
                        id: Ident {
                            span: Span {
                                lo: BytePos(
                                    6,
                                ),
                                hi: BytePos(
                                    7,
                                ),
                                ctxt: #0,
                            },
                            sym: Atom('x' type=inline),
                            optional: false,
                        },
                        type_ann: None,
                    },
                ),
                init: Some(
                    Lit(
                        Num(
                            Number {
                                span: Span {
                                    lo: BytePos(
                                        10,
                                    ),
                                    hi: BytePos(
                                        11,
                                    ),
                                    ctxt: #0,
                                },
                                value: 1.0,
                                raw: Some(
                                    "1",
                                ),
                            },
                        ),
                    ),
                ),
                definite: false,
                is_lazy: false,
            },
        ],
    },
))txt";

// The operator prints as its quoted source text, and its own span follows it before the operands.
// Each operand shows Ident twice: the outer one is the variant of Expr, the inner one the record
// it holds. The boxes around the operands leave no trace in the text.
const char* const kExpression = R"txt(Bin(
    BinExpr {
        span: Span {
            lo: BytePos(
                0,
            ),
            hi: BytePos(
                5,
            ),
            ctxt: #0,
        },
        op: "+",
        op_span: Span {
            lo: BytePos(
                2,
            ),
            hi: BytePos(
                3,
            ),
            ctxt: #0,
        },
        left: Ident(
            Ident {
                span: Span {
                    lo: BytePos(
                        0,
                    ),
                    hi: BytePos(
                        1,
                    ),
                    ctxt: #0,
                },
                sym: Atom('a' type=inline),
                optional: false,
            },
        ),
        right: Ident(
            Ident {
                span: Span {
                    lo: BytePos(
                        4,
                    ),
                    hi: BytePos(
                        5,
                    ),
                    ctxt: #0,
                },
                sym: Atom('b' type=inline),
                optional: false,
            },
        ),
    },
))txt";

// The same double quote is written in two ways. An atom's text goes out raw between single quotes,
// so the value reads a"b, while the raw text is printed as a quoted string and has its inner
// double quote escaped.
const char* const kString = R"txt(Str(
    Str {
        span: Span {
            lo: BytePos(
                0,
            ),
            hi: BytePos(
                5,
            ),
            ctxt: #0,
        },
        value: Atom('a"b' type=inline),
        raw: Some(
            "'a\"b'",
        ),
    },
))txt";

// The missing class name and super class print as None, the lists without elements as []. The
// field holding the class is printed as "class", and its box is not shown. An empty member appears
// as the variant Empty around the record EmptyStmt, so the two names differ.
const char* const kClass = R"txt(Class(
    ClassExpr {
        ident: None,
        class: Class {
            span: Span {
                lo: BytePos(
                    0,
                ),
                hi: BytePos(
                    10,
                ),
                ctxt: #0,
            },
            decorators: [],
            body: [
                Empty(
                    EmptyStmt {
                        span: Span {
                            lo: BytePos(
                                7,
                            ),
                            hi: BytePos(
                                8,
                            ),
                            ctxt: #0,
                        },
                    },
                ),
            ],
            companion: [],
            super_class: None,
            is_abstract: false,
            type_params: None,
            super_type_params: None,
            implements: [],
        },
    },
))txt";

// The function's parameters and decorators come before its span, so a span is not the first field
// of every record. The identifier is held directly by FnDecl and therefore has no variant name
// around it, while the optional body gets a Some around its BlockStmt.
const char* const kFunction = R"txt(Fn(
    FnDecl {
        ident: Ident {
            span: Span {
                lo: BytePos(
                    9,
                ),
                hi: BytePos(
                    10,
                ),
                ctxt: #0,
            },
            sym: Atom('f' type=inline),
            optional: false,
        },
        declare: false,
        function: Function {
            params: [],
            decorators: [],
            span: Span {
                lo: BytePos(
                    0,
                ),
                hi: BytePos(
                    15,
                ),
                ctxt: #0,
            },
            body: Some(
                BlockStmt {
                    span: Span {
                        lo: BytePos(
                            13,
                        ),
                        hi: BytePos(
                            15,
                        ),
                        ctxt: #0,
                    },
                    stmts: [],
                },
            ),
            is_generator: false,
            is_async: false,
            is_throws: false,
            type_params: None,
            return_type: None,
        },
    },
))txt";

// The elements are optional patterns, so each present one is wrapped in Some and sits one level
// deeper, while the hole is a bare None on a line of its own. The inner optional type annotations
// print None in the same way but belong to the records, not to the list.
const char* const kPattern = R"txt(Array(
    ArrayPat {
        span: Span {
            lo: BytePos(
                0,
            ),
            hi: BytePos(
                11,
            ),
            ctxt: #0,
        },
        elems: [
            Some(
                Ident(
                    BindingIdent {
                        id: Ident {
                            span: Span {
                                lo: BytePos(
                                    1,
                                ),
                                hi: BytePos(
                                    2,
                                ),
                                ctxt: #0,
                            },
                            sym: Atom('a' type=inline),
                            optional: false,
                        },
                        type_ann: None,
                    },
                ),
            ),
            None,
            Some(
                Rest(
                    RestPat {
                        span: Span {
                            lo: BytePos(
                                6,
                            ),
                            hi: BytePos(
                                10,
                            ),
                            ctxt: #0,
                        },
                        dot3_token: Span {
                            lo: BytePos(
                                6,
                            ),
                            hi: BytePos(
                                9,
                            ),
                            ctxt: #0,
                        },
                        arg: Ident(
                            BindingIdent {
                                id: Ident {
                                    span: Span {
                                        lo: BytePos(
                                            9,
                                        ),
                                        hi: BytePos(
                                            10,
                                        ),
                                        ctxt: #0,
                                    },
                                    sym: Atom('r' type=inline),
                                    optional: false,
                                },
                                type_ann: None,
                            },
                        ),
                        type_ann: None,
                    },
                ),
            ),
        ],
        optional: false,
        type_ann: None,
    },
))txt";

// A key-value property has no span of its own, so its text starts with the key. The key's variant
// is called Num while the record in it is called Number; printing either name in both places would
// break this golden.
const char* const kProperty = R"txt(KeyValue(
    KeyValueProp {
        key: Num(
            Number {
                span: Span {
                    lo: BytePos(
                        0,
                    ),
                    hi: BytePos(
                        1,
                    ),
                    ctxt: #0,
                },
                value: 1.0,
                raw: Some(
                    "1",
                ),
            },
        ),
        value: Ident(
            Ident {
                span: Span {
                    lo: BytePos(
                        3,
                    ),
                    hi: BytePos(
                        4,
                    ),
                    ctxt: #0,
                },
                sym: Atom('v' type=inline),
                optional: false,
            },
        ),
    },
))txt";

// Two enums are nested here, so two variant names come before the record:
// TsUnionOrIntersectionType from TsType, then TsUnionType from the inner enum. The list elements
// are boxed types, yet they print just as unboxed ones would.
const char* const kTsType = R"txt(TsUnionOrIntersectionType(
    TsUnionType(
        TsUnionType {
            span: Span {
                lo: BytePos(
                    0,
                ),
                hi: BytePos(
                    13,
                ),
                ctxt: #0,
            },
            types: [
                TsKeywordType(
                    TsKeywordType {
                        span: Span {
                            lo: BytePos(
                                0,
                            ),
                            hi: BytePos(
                                6,
                            ),
                            ctxt: #0,
                        },
                        kind: TsStringKeyword,
                    },
                ),
                TsKeywordType(
                    TsKeywordType {
                        span: Span {
                            lo: BytePos(
                                9,
                            ),
                            hi: BytePos(
                                13,
                            ),
                            ctxt: #0,
                        },
                        kind: TsNullKeyword,
                    },
                ),
            ],
        },
    ),
))txt";

// The two identifiers differ in shape. The outer id is an IdentOrStr, so it prints as a variant
// around the record; the inner namespace takes a plain Ident and prints the record alone. The
// outer body is optional and wrapped in Some, the inner one is required and has no such wrapper.
const char* const kTsDeclaration = R"txt(TsModule(
    TsModuleDecl {
        span: Span {
            lo: BytePos(
                0,
            ),
            hi: BytePos(
                16,
            ),
            ctxt: #0,
        },
        declare: false,
        global: false,
        id: Ident(
            Ident {
                span: Span {
                    lo: BytePos(
                        10,
                    ),
                    hi: BytePos(
                        11,
                    ),
                    ctxt: #0,
                },
                sym: Atom('A' type=inline),
                optional: false,
            },
        ),
        body: Some(
            TsNamespaceDecl(
                TsNamespaceDecl {
                    span: Span {
                        lo: BytePos(
                            12,
                        ),
                        hi: BytePos(
                            16,
                        ),
                        ctxt: #0,
                    },
                    declare: false,
                    global: false,
                    id: Ident {
                        span: Span {
                            lo: BytePos(
                                12,
                            ),
                            hi: BytePos(
                                13,
                            ),
                            ctxt: #0,
                        },
                        sym: Atom('B' type=inline),
                        optional: false,
                    },
                    body: TsModuleBlock(
                        TsModuleBlock {
                            span: Span {
                                lo: BytePos(
                                    14,
                                ),
                                hi: BytePos(
                                    16,
                                ),
                                ctxt: #0,
                            },
                            body: [],
                        },
                    ),
                },
            ),
        ),
    },
))txt";

// In the opening element the name is printed before the span, while the element itself starts with
// its span. A self-closing element is told by self_closing being true together with a closing of
// None; the children are an empty list, not an absent one.
const char* const kJsx = R"txt(JSXElement(
    JSXElement {
        span: Span {
            lo: BytePos(
                0,
            ),
            hi: BytePos(
                7,
            ),
            ctxt: #0,
        },
        opening: JSXOpeningElement {
            name: Ident(
                Ident {
                    span: Span {
                        lo: BytePos(
                            1,
                        ),
                        hi: BytePos(
                            4,
                        ),
                        ctxt: #0,
                    },
                    sym: Atom('div' type=inline),
                    optional: false,
                },
            ),
            span: Span {
                lo: BytePos(
                    0,
                ),
                hi: BytePos(
                    7,
                ),
                ctxt: #0,
            },
            attrs: [],
            self_closing: true,
            type_args: None,
        },
        children: [],
        closing: None,
    },
))txt";

// Turns a node of one type into a printing function, so nodes of unrelated types can stand in one
// vector of goldens. The node is moved into shared storage that the function keeps alive;
// std::function needs a copyable target, and copying the golden then copies a pointer instead of
// the whole tree. Both forms are printed from the same node.
template <typename T>
std::function<std::string(bool)> printer(T node) {
  auto shared = std::make_shared<T>(std::move(node));
  return [shared](bool alternate) { return debug_text(*shared, alternate); };
}

// One node together with the texts expected of it. The family is a label that shows up in a
// failure message, so it should tell the entries apart. Node and expected texts are kept side by
// side because the positions and names in them have to agree.
struct Golden {
  const char* family;
  std::function<std::string(bool)> print;
  std::string plain;
  std::string alternate;  // empty: the plain form only
};

// A literal in its expression variant.
Expr lit(Lit l) { return Expr(std::move(l)); }

// Builds the entries anew on each call. The spans are chosen by hand as if a short source text had
// been parsed, but nothing is parsed here. The plain texts are put together from SP() and ID() and
// literals; in those literals a quote inside a printed string needs two rounds of escaping, one
// for the debug text and one for C++.
std::vector<Golden> goldens() {
  std::vector<Golden> g;
  // ModuleItem and ModuleDecl are both enums, so two variant names precede the record. The source
  // string's value is m without quotes, while its raw text holds them: three characters, matching
  // the span 14 to 17. In the expected text each of those quotes is escaped by the debug form and
  // then again for C++.
  g.push_back({"module item: export all",
               printer(ModuleItem(ModuleDecl(ExportAll{
                   sp(0, 16), Box<Str>(Str{sp(14, 17), Atom("m"), SharedText("\"m\"")}), false, std::nullopt}))),
               "ModuleDecl(ExportAll(ExportAll { span: " + SP(0, 16) + ", src: Str { span: " + SP(14, 17) +
                   ", value: Atom('m' type=inline), raw: Some(\"\\\"m\\\"\") }, type_only: false, asserts: None }))",
               kModule});
  // The variant is called Namespace but the record in it ImportStarAsSpecifier, so the text shows
  // both names. The positions fit import * as ns from "m": the specifier covers 7 to 14, and its
  // local name the last two characters of that. The string has no raw text here, to show the None
  // case.
  g.push_back({"module declaration: namespace import",
               printer(ModuleDecl(ImportDecl{sp(0, 23),
                                             {ImportSpec(ImportStarAsSpecifier{sp(7, 14), id("ns", 12, 14)})},
                                             Box<Str>(Str{sp(20, 23), Atom("m"), std::nullopt}),
                                             false,
                                             std::nullopt})),
               "Import(ImportDecl { span: " + SP(0, 23) + ", specifiers: [Namespace(ImportStarAsSpecifier { span: " +
                   SP(7, 14) + ", local: " + ID("ns", 12, 14) + " })], src: Str { span: " + SP(20, 23) +
                   ", value: Atom('m' type=inline), raw: None }, type_only: false, asserts: None })",
               ""});
  // The positions fit for (;;) {}, eleven characters with the body at 9 to 11. The three missing
  // head parts are given as separate nullopt values, so a printer that skipped absent fields
  // instead of writing None would be caught here.
  g.push_back(
      {"statement: for without head",
       printer(Stmt(ForStmt{sp(0, 11), std::nullopt, std::nullopt, std::nullopt, Box<Stmt>(BlockStmt{sp(9, 11), {}})})),
       "For(ForStmt { span: " + SP(0, 11) +
           ", init: None, test: None, update: None, body: Block(BlockStmt { span: " + SP(9, 11) + ", stmts: [] }) })",
       kStatement});
  {
    // The positions fit const x = 1; with the declarator from 6 to 11, leaving out the semicolon
    // that the declaration's own span includes. The initializer goes through lit(), which wraps
    // the number as Expr around Lit; that is why the expected text reads Some(Lit(Num(Number.
    VarDeclarator d{sp(6, 11), Pat(BindingIdent{id("x", 6, 7), std::nullopt}),
                    Box<Expr>(lit(Number{sp(10, 11), 1.0, SharedText("1")})), false, false};
    g.push_back({"declaration: const",
                 printer(Decl(Box<VarDecl>(VarDecl{sp(0, 12), VarDeclKind::Const, false, {std::move(d)}}))),
                 "Var(VarDecl { span: " + SP(0, 12) +
                     ", kind: \"const\", declare: false, decls: [VarDeclarator { span: " + SP(6, 11) +
                     ", name: Ident(BindingIdent { id: " + ID("x", 6, 7) +
                     ", type_ann: None }), init: Some(Lit(Num(Number { span: " + SP(10, 11) +
                     ", value: 1.0, raw: Some(\"1\") }))), definite: false, is_lazy: false }] })",
                 kDeclaration});
  }
  // The positions fit a + b. The operator's span, 2 to 3, has a field of its own and is printed
  // between op and left; the operands touch neither it nor each other, so swapped fields would
  // show up as wrong numbers.
  g.push_back({"expression: binary",
               printer(Expr(BinExpr{sp(0, 5), BinaryOperator::Add, sp(2, 3), Box<Expr>(id("a", 0, 1)),
                                    Box<Expr>(id("b", 4, 5))})),
               "Bin(BinExpr { span: " + SP(0, 5) + ", op: \"+\", op_span: " + SP(2, 3) + ", left: Ident(" +
                   ID("a", 0, 1) + "), right: Ident(" + ID("b", 4, 5) + ") })",
               kExpression});
  // The object is always a Super record, held directly, so it prints without a variant name. The
  // property is a SuperKey, an enum that can also hold a computed name, so the identifier gets its
  // Ident( around it.
  g.push_back({"expression: super property",
               printer(Expr(SuperPropExpr{sp(0, 7), Super{sp(0, 5)}, SuperKey(id("x", 6, 7))})),
               "SuperProp(SuperPropExpr { span: " + SP(0, 7) + ", obj: Super { span: " + SP(0, 5) + " }, prop: Ident(" +
                   ID("x", 6, 7) + ") })",
               ""});
  // The positions fit a?.b: the token covers 1 to 3, and the member expression inside has the same
  // span as the whole chain. The base is a boxed OptChainTarget, whose variant is named Member,
  // not MemberExpr; the box itself is not printed.
  g.push_back({"expression: optional member",
               printer(Expr(OptChainExpr{
                   sp(0, 4), sp(1, 3),
                   Box<OptChainTarget>(MemberExpr{sp(0, 4), Box<Expr>(id("a", 0, 1)), MemberKey(id("b", 3, 4))})})),
               "OptChain(OptChainExpr { span: " + SP(0, 4) + ", question_dot_token: " + SP(1, 3) +
                   ", base: Member(MemberExpr { span: " + SP(0, 4) + ", obj: Ident(" + ID("a", 0, 1) +
                   "), prop: Ident(" + ID("b", 3, 4) + ") }) })",
               ""});
  // The positions fit new import.meta, with the callee from 4 to 15. The arguments are absent, not
  // empty: an empty list that is present would print as Some([]). The meta property's kind prints
  // as quoted source text with the dot in it.
  g.push_back({"expression: new without arguments and meta property",
               printer(Expr(NewExpr{sp(0, 15), Box<Expr>(MetaPropExpr{sp(4, 15), MetaPropName::ImportMeta}),
                                    std::nullopt, std::nullopt})),
               "New(NewExpr { span: " + SP(0, 15) + ", callee: MetaProp(MetaPropExpr { span: " + SP(4, 15) +
                   ", kind: \"import.meta\" }), args: None, type_args: None })",
               ""});
  // The record is the same IfStmt that the statement form uses. Only the variant name tells them
  // apart: ZekIfExpr when it is held by Expr, If when it is held by Stmt. The record's own name
  // stays IfStmt in both, so the text must not be expected to say an expression name twice.
  g.push_back(
      {"expression: dialect if",
       printer(Expr(IfStmt{sp(0, 9), Box<Expr>(ThisExpr{sp(3, 7)}), Box<Stmt>(EmptyStmt{sp(8, 9)}), std::nullopt})),
       "ZekIfExpr(IfStmt { span: " + SP(0, 9) + ", test: This(ThisExpr { span: " + SP(3, 7) +
           " }), cons: Empty(EmptyStmt { span: " + SP(8, 9) + " }), alt: None })",
       ""});
  // The double quote inside the string is the point of this entry. The atom writes it raw, the raw
  // text writes it escaped, so a printer that used one way for both would fail on one of the two
  // fields.
  g.push_back({"literal: string", printer(Lit(Str{sp(0, 5), Atom("a\"b"), SharedText("'a\"b'")})),
               "Str(Str { span: " + SP(0, 5) + ", value: Atom('a\"b' type=inline), raw: Some(\"'a\\\"b'\") })",
               kString});
  // Variant and record share a name here, which is why Bool appears twice: once for the enum Lit
  // and once for the struct. The value is printed as the word true.
  g.push_back({"literal: boolean", printer(Lit(Bool{sp(0, 4), true})),
               "Bool(Bool { span: " + SP(0, 4) + ", value: true })", ""});
  g.push_back({"literal: null", printer(Lit(Null{sp(0, 4)})), "Null(Null { span: " + SP(0, 4) + " })", ""});
  // This value lies at the edge of the plain number notation: 0.0001 still prints with all its
  // digits, 1e-5 already takes the exponent form and gets no digit after a point. The raw text is
  // left out, so the printed value can come from the double alone.
  g.push_back({"literal: number without raw text", printer(Lit(Number{sp(0, 5), 1e-5, std::nullopt})),
               "Num(Number { span: " + SP(0, 5) + ", value: 1e-5, raw: None })", ""});
  {
    // from_u64 takes a magnitude, so the sign is set afterwards. The printed value, -42, comes
    // from the sign and the digits, not from the raw text, which says 42n here; the two differ on
    // purpose in this node and both must show as they are.
    zek::BigIntValue v = zek::BigIntValue::from_u64(42);
    v.sign = zek::BigIntSign::Minus;
    g.push_back({"literal: big integer", printer(Lit(BigInt{sp(0, 4), Box<zek::BigIntValue>(v), SharedText("42n")})),
                 "BigInt(BigInt { span: " + SP(0, 4) + ", value: -42, raw: Some(\"42n\") })", ""});
  }
  // Pattern and flags are shared texts, not atoms, so both print as quoted strings with escapes:
  // the inner double quote gets a backslash, where an atom would show it bare. There is no variant
  // or wrapper around either field, since neither is optional.
  g.push_back({"literal: regular expression", printer(Lit(Regex{sp(0, 8), SharedText("a\"b"), SharedText("gi")})),
               "Regex(Regex { span: " + SP(0, 8) + ", exp: \"a\\\"b\", flags: \"gi\" })", ""});
  // The line feed is escaped as a backslash and an n in both fields, so the text stays on one
  // line. In an atom it would be written raw. The raw text is a required field here and prints
  // without the Some that it has in Str or Number.
  g.push_back({"literal: JSX text", printer(Lit(JSXText{sp(0, 3), SharedText("a\nb"), SharedText("a\nb")})),
               "JSXText(JSXText { span: " + SP(0, 3) + ", value: \"a\\nb\", raw: \"a\\nb\" })", ""});
  {
    // Only the span and one member are set. The other fields print whatever a default Class holds:
    // empty lists, None and false. A new field in Class therefore changes this text, and the
    // alternate one in kClass, as soon as it is printed.
    Class c;
    c.span = sp(0, 10);
    c.body.push_back(ClassMember(EmptyStmt{sp(7, 8)}));
    g.push_back({"class: anonymous class expression", printer(Expr(ClassExpr{std::nullopt, Box<Class>(std::move(c))})),
                 "Class(ClassExpr { ident: None, class: Class { span: " + SP(0, 10) +
                     ", decorators: [], body: [Empty(EmptyStmt { span: " + SP(7, 8) +
                     " })], companion: [], super_class: None, is_abstract: false, type_params: None, "
                     "super_type_params: None, implements: [] } })",
                 kClass});
  }
  {
    // Shows the two ways in which small enums print inside a record: the kind is a bare Getter,
    // while the accessibility is optional and reads Some(Protected). Neither is in quotes. The
    // three boolean fields at the end and is_static keep their defaults.
    ClassMethod m;
    m.span = sp(0, 9);
    m.key = PropKey(id("m", 4, 5));
    // Naming the span is needed because it is not the first field of Function: parameters and
    // decorators come before it. The fields not named take their defaults, so the body is absent
    // and prints as None, as for a method that is declared without one.
    m.function = Box<Function>(Function{.span = sp(0, 9)});
    m.kind = MethodKind::Getter;
    m.accessibility = AccessModifier::Protected;
    g.push_back({"class member: getter method", printer(ClassMember(std::move(m))),
                 "Method(ClassMethod { span: " + SP(0, 9) + ", key: Ident(" + ID("m", 4, 5) +
                     "), function: Function { params: [], decorators: [], span: " + SP(0, 9) +
                     ", body: None, is_generator: false, is_async: false, is_throws: false, type_params: None, "
                     "return_type: None }, kind: Getter, is_static: false, accessibility: Some(Protected), "
                     "is_abstract: false, is_optional: false, is_override: false })",
                 ""});
  }
  // The positions fit function f() {}, with the name at 9 to 10 and the body at 13 to 15.
  // Designated initializers must follow the order in which the struct declares its fields, so span
  // has to stay before body.
  g.push_back({"function: declaration",
               printer(Decl(FnDecl{id("f", 9, 10), false,
                                   Box<Function>(Function{.span = sp(0, 15), .body = BlockStmt{sp(13, 15), {}}})})),
               "Fn(FnDecl { ident: " + ID("f", 9, 10) +
                   ", declare: false, function: Function { params: [], decorators: [], span: " + SP(0, 15) +
                   ", body: Some(BlockStmt { span: " + SP(13, 15) +
                   ", stmts: [] }), is_generator: false, is_async: false, is_throws: false, type_params: None, "
                   "return_type: None } })",
               kFunction});
  {
    // The positions fit [a, , ...r]. The list is filled step by step so that the second entry can
    // be an absent pattern. The printed result is Some, None, Some: the hole keeps its place, and
    // dropping it would move the rest pattern to index 1.
    List<Opt<Pat>> elems;
    elems.push_back(Pat(BindingIdent{id("a", 1, 2), std::nullopt}));
    elems.push_back(std::nullopt);
    elems.push_back(
        Pat(RestPat{sp(6, 10), sp(6, 9), Box<Pat>(BindingIdent{id("r", 9, 10), std::nullopt}), std::nullopt}));
    g.push_back({"pattern: array with a hole and a rest",
                 printer(Pat(ArrayPat{sp(0, 11), std::move(elems), false, std::nullopt})),
                 "Array(ArrayPat { span: " + SP(0, 11) + ", elems: [Some(Ident(BindingIdent { id: " + ID("a", 1, 2) +
                     ", type_ann: None })), None, Some(Rest(RestPat { span: " + SP(6, 10) +
                     ", dot3_token: " + SP(6, 9) + ", arg: Ident(BindingIdent { id: " + ID("r", 9, 10) +
                     ", type_ann: None }), type_ann: None }))], optional: false, type_ann: None })",
                 kPattern});
  }
  // The positions fit 1: v. The numeric key keeps both its value and its raw text, printed as 1.0
  // and "1". PropKey calls this variant Num, and the property as a whole has no span to print.
  g.push_back({"property: numeric key",
               printer(Prop(KeyValueProp{PropKey(Number{sp(0, 1), 1.0, SharedText("1")}), Box<Expr>(id("v", 3, 4))})),
               "KeyValue(KeyValueProp { key: Num(Number { span: " + SP(0, 1) +
                   ", value: 1.0, raw: Some(\"1\") }), value: Ident(" + ID("v", 3, 4) + ") })",
               kProperty});
  {
    // The positions fit string | null. The list holds boxes, so each type is boxed before it goes
    // in. The expected text writes its spans out in full instead of calling SP(), so a mistake in
    // that helper could not hide in this entry.
    List<Box<TsType>> types;
    types.push_back(Box<TsType>(TsKeywordType{sp(0, 6), TsKeywordKind::TsStringKeyword}));
    types.push_back(Box<TsType>(TsKeywordType{sp(9, 13), TsKeywordKind::TsNullKeyword}));
    g.push_back({"TypeScript type: union",
                 printer(TsType(TsUnionOrIntersectionType(TsUnionType{sp(0, 13), std::move(types)}))),
                 "TsUnionOrIntersectionType(TsUnionType(TsUnionType { span: Span { lo: BytePos(0), hi: BytePos(13), "
                 "ctxt: #0 }, types: [TsKeywordType(TsKeywordType { span: Span { lo: BytePos(0), hi: BytePos(6), ctxt: "
                 "#0 }, kind: TsStringKeyword }), TsKeywordType(TsKeywordType { span: Span { lo: BytePos(9), hi: "
                 "BytePos(13), ctxt: #0 }, kind: TsNullKeyword })] }))",
                 kTsType});
  }
  // The operator prints as quoted source text, "keyof", while the keyword kinds of TypeScript
  // types print as bare names. The operand shows the variant and the record under one name,
  // TsTypeRef, and its type name is an enum too, hence the Ident( around the identifier.
  g.push_back(
      {"TypeScript type: type operator",
       printer(TsType(TsTypeOperator{sp(0, 7), TsTypeOperatorOp::KeyOf,
                                     Box<TsType>(TsTypeRef{sp(6, 7), TsEntityName(id("T", 6, 7)), std::nullopt})})),
       "TsTypeOperator(TsTypeOperator { span: " + SP(0, 7) + ", op: \"keyof\", type_ann: TsTypeRef(TsTypeRef { span: " +
           SP(6, 7) + ", type_name: Ident(" + ID("T", 6, 7) + "), type_params: None }) })",
       ""});
  // The span is the last field of this record, both in the initializer and in the text, and the
  // parameters come first. Of the two booleans in a row the first is readonly; giving them
  // different values makes a swap of the two visible.
  g.push_back(
      {"TypeScript type member: index signature",
       printer(TsInterfaceMember(TsIndexSignature{{}, std::nullopt, true, false, sp(0, 2)})),
       "TsIndexSignature(TsIndexSignature { params: [], type_ann: None, readonly: true, is_static: false, span: " +
           SP(0, 2) + " })",
       ""});
  // The positions fit namespace A.B {}. The dotted name becomes two levels: the inner namespace
  // starts at B and runs from 12 to 16, and the block belongs to it. The inner body is a boxed
  // TsNamespaceContent because that enum can hold a further namespace, and so would contain itself
  // without the box.
  g.push_back({"TypeScript declaration: nested namespace",
               printer(Decl(Box<TsModuleDecl>(TsModuleDecl{
                   sp(0, 16), false, false, IdentOrStr(id("A", 10, 11)),
                   TsNamespaceContent(TsNamespaceDecl{sp(12, 16), false, false, id("B", 12, 13),
                                                      Box<TsNamespaceContent>(TsModuleBlock{sp(14, 16), {}})})}))),
               "TsModule(TsModuleDecl { span: " + SP(0, 16) + ", declare: false, global: false, id: Ident(" +
                   ID("A", 10, 11) + "), body: Some(TsNamespaceDecl(TsNamespaceDecl { span: " + SP(12, 16) +
                   ", declare: false, global: false, id: " + ID("B", 12, 13) +
                   ", body: TsModuleBlock(TsModuleBlock { span: " + SP(14, 16) + ", body: [] }) })) })",
               kTsDeclaration});
  // The positions fit interface I {}, with the body at 12 to 14. The declare flag is set although
  // such a text has no declare in it; what matters is that a true value is printed after the id.
  // The list of extended types and the body's member list are both empty and print as [].
  g.push_back({"TypeScript declaration: interface",
               printer(Decl(Box<TsInterfaceDecl>(TsInterfaceDecl{
                   sp(0, 14), id("I", 10, 11), true, std::nullopt, {}, TsInterfaceBody{sp(12, 14), {}}}))),
               "TsInterface(TsInterfaceDecl { span: " + SP(0, 14) + ", id: " + ID("I", 10, 11) +
                   ", declare: true, type_params: None, extends: [], body: TsInterfaceBody { span: " + SP(12, 14) +
                   ", body: [] } })",
               ""});
  // The positions fit <div /> with the tag name at 1 to 4. The opening element has the same span
  // as the whole, since nothing follows it. In its initializer the name comes first and the span
  // second, the order in which they are printed.
  g.push_back({"JSX: self-closing element",
               printer(Expr(Box<JSXElement>(
                   JSXElement{sp(0, 7),
                              JSXOpeningElement{JSXTagName(id("div", 1, 4)), sp(0, 7), {}, true, std::nullopt},
                              {},
                              std::nullopt}))),
               "JSXElement(JSXElement { span: " + SP(0, 7) + ", opening: JSXOpeningElement { name: Ident(" +
                   ID("div", 1, 4) + "), span: " + SP(0, 7) +
                   ", attrs: [], self_closing: true, type_args: None }, children: [], closing: None })",
               kJsx});
  // The positions fit x={1}. JSXAttr is printed as a plain struct, so its text starts with the
  // record name and no variant. The value passes through an optional and three enums before the
  // number is reached, which gives the long run of closing brackets at the end.
  g.push_back({"JSX: attribute holding a number container",
               printer(JSXAttr{sp(0, 5), JSXAttrKey(id("x", 0, 1)),
                               JSXAttrVal(JSXExprContainer{
                                   sp(2, 5), JSXExprBody(Box<Expr>(lit(Number{sp(3, 4), 1.0, SharedText("1")})))})}),
               "JSXAttr { span: " + SP(0, 5) + ", name: Ident(" + ID("x", 0, 1) +
                   "), value: Some(JSXExprContainer(JSXExprContainer { span: " + SP(2, 5) +
                   ", expr: Expr(Lit(Num(Number { span: " + SP(3, 4) + ", value: 1.0, raw: Some(\"1\") }))) })) }",
               ""});
  return g;
}


// EXPECT is used so that one wrong golden does not stop the rest: each mismatch is reported under
// its family. The plain and the alternate form are checked on the same node, one after the other,
// so printing must not change the node.
TEST(DebugNodes, RepresentativeNodeOfEachFamily) {
  for (const Golden& g : goldens()) {
    EXPECT_EQ(g.print(false), g.plain) << g.family;
    if (!g.alternate.empty()) {
      EXPECT_EQ(g.print(true), g.alternate) << g.family;
    }
  }
}


// Gives the record type behind an enum payload. A payload held directly is its own record, so this
// general case passes the type through; the case for boxes below takes the box off. The printed
// name has to be looked up on the record.
template <typename T>
struct Unboxed {
  using type = T;
};
// Takes off one box, not several. For Box<VarDecl> the result is VarDecl, so the variant is listed
// as Var(VarDecl) and reads the same whether or not its payload is held through a box. Moving a
// large payload into a box therefore needs no change in the table.
template <typename T>
struct Unboxed<Box<T>> {
  using type = T;
};

// The first argument is there for its type alone: it lets the compiler deduce the payload types.
// The list must start with void, a slot that stands for no variant, and the deduction leaves it
// out. The names are counted without that slot, so names[0] belongs to the first real payload, and
// there must be a name for each one.
template <typename... Ts>
std::string variants(TypeList<void, Ts...>, const std::string_view* names) {
  std::string s;
  // Counts along with the payload types. The fold joins its steps with commas, which run from left
  // to right, so the name at i and the type of the same step stay paired. For IdentOrStr the steps
  // add "Ident(Ident)" and then " Str(Str)"; the space is left out at i = 0.
  size_t i = 0;
  ((s += (i ? " " : "") + std::string(names[i]) + "(" + std::string(NodeTraits<typename Unboxed<Ts>::type>::name) + ")",
    ++i),
   ...);
  return s;
}

// What the debug text shows of a node type: a struct's printed field names in order, an
// enum's printed variant names with the printed name of the record each one holds.
std::map<std::string, std::string> printed_layouts() {
  // Keyed by the printed name, not by the C++ type. If two node types printed the same name, the
  // later one visited would replace the earlier, and only its layout would be compared. The map is
  // ordered, so leftovers are reported by name in a steady order.
  std::map<std::string, std::string> out;
  // The visitor gets a tag that carries the node type, not a node, so the type is read from the
  // tag. if constexpr is needed below: a struct has no Payloads and an enum takes the other path,
  // so the unused branch must not be compiled for the type.
  for_each_node_type([&](auto tag) {
    using T = typename decltype(tag)::type;
    std::string s;
    if constexpr (NodeTraits<T>::is_struct) {
      // for_each_field walks a real object, so a default one is made just for its field names; the
      // values are ignored. This means a struct among the node types has to be constructible
      // without arguments for this test to compile.
      T v{};
      // The names are joined by single spaces in the order in which the fields are visited. The
      // separator depends on the text still being empty, so there is no leading space: ArrayLit
      // gives "span elems". The table must use the same spacing, as the texts are compared whole.
      NodeTraits<T>::for_each_field(
          v, [&](auto field, const auto&) { s += (s.empty() ? "" : " ") + std::string(field.name); });
    } else {
      // The payload list is passed as an empty value for the sake of its type, along with the
      // enum's variant names. Both come from the enum's own description, so adding, renaming or
      // reordering a variant changes this line and has to be followed in the table.
      s = variants(typename T::Payloads{}, NodeTraits<T>::variant_names);
    }
    out[std::string(NodeTraits<T>::name)] = s;
  });
  return out;
}

// One row of the table: a printed type name and the exact line printed_layouts() makes for it. For
// a struct that is its field names, for an enum each variant followed by its record in brackets.
// The order of the rows does not matter, because they are looked up by name.
struct Layout {
  const char* name;
  const char* printed;
};

// Every printed name, field order and variant of the tree. Module and Script are absent:
// nothing prints a whole module.
const Layout kLayouts[] = {
    {"Invalid", "span"},
    {"Ident", "span sym optional"},
    {"Str", "span value raw"},
    {"Bool", "span value"},
    {"Null", "span"},
    {"Number", "span value raw"},
    {"BigInt", "span value raw"},
    {"Regex", "span exp flags"},
    {"JSXText", "span value raw"},
    {"Lit",
     "Str(Str) Bool(Bool) Null(Null) Num(Number) BigInt(BigInt) Regex(Regex) "
     "JSXText(JSXText)"},
    {"IdentOrStr", "Ident(Ident) Str(Str)"},
    {"BindingIdent", "id type_ann"},
    {"PrivateName", "span id"},
    {"TsEntityName", "TsQualifiedName(TsQualifiedName) Ident(Ident)"},
    {"TsQualifiedName", "left right"},
    {"ExprOrSpread", "spread expr"},
    {"SpreadElement", "dot3_token expr"},
    {"Super", "span"},
    {"Import", "span"},
    {"ComputedPropName", "span expr"},
    {"PropKey", "Ident(Ident) Str(Str) Num(Number) Computed(ComputedPropName) BigInt(BigInt)"},
    {"TplElement", "span tail cooked raw"},
    {"ThisExpr", "span"},
    {"ArrayLit", "span elems"},
    {"ObjectLit", "span props"},
    {"ObjectOfPair", "key value"},
    {"ObjectOfCall", "span pairs"},
    {"FnExpr", "ident function"},
    {"UnaryExpr", "span op arg"},
    {"UpdateExpr", "span op prefix arg"},
    {"BinExpr", "span op op_span left right"},
    {"AssignLeft", "Expr(Expr) Pat(Pat)"},
    {"AssignExpr", "span op left right"},
    {"MemberKey", "Ident(Ident) PrivateName(PrivateName) Computed(ComputedPropName)"},
    {"MemberExpr", "span obj prop"},
    {"SuperKey", "Ident(Ident) Computed(ComputedPropName)"},
    {"SuperPropExpr", "span obj prop"},
    {"CondExpr", "span test cons alt"},
    {"CallTarget", "Super(Super) Import(Import) Expr(Expr)"},
    {"CallExpr", "span callee args type_args"},
    {"NewExpr", "span callee args type_args"},
    {"SeqExpr", "span exprs"},
    {"Tpl", "span exprs quasis"},
    {"TaggedTpl", "span tag type_params tpl"},
    {"ArrowExpr", "span params body is_async is_generator is_throws type_params return_type"},
    {"ClassExpr", "ident class"},
    {"YieldExpr", "span arg delegate"},
    {"MetaPropExpr", "span kind"},
    {"AwaitExpr", "span arg"},
    {"ParenExpr", "span expr"},
    {"TsTypeAssertion", "span expr type_ann"},
    {"TsConstAssertion", "span expr"},
    {"TsNonNullExpr", "span expr"},
    {"TsAsExpr", "span optional expr type_ann"},
    {"TsInstantiation", "span expr type_args"},
    {"TsSatisfiesExpr", "span expr type_ann"},
    {"OptCall", "span callee args type_args"},
    {"OptChainTarget", "Member(MemberExpr) Call(OptCall)"},
    {"OptChainExpr", "span question_dot_token base"},
    {"JSXObject", "JSXMemberExpr(JSXMemberExpr) Ident(Ident)"},
    {"JSXMemberExpr", "obj prop"},
    {"JSXNamespacedName", "ns name"},
    {"JSXTagName", "Ident(Ident) JSXMemberExpr(JSXMemberExpr) JSXNamespacedName(JSXNamespacedName)"},
    {"JSXEmptyExpr", "span"},
    {"JSXExprBody", "JSXEmptyExpr(JSXEmptyExpr) Expr(Expr)"},
    {"JSXExprContainer", "span expr"},
    {"JSXSpreadChild", "span expr"},
    {"JSXOpeningFragment", "span"},
    {"JSXClosingFragment", "span"},
    {"JSXFragment", "span opening children closing"},
    {"JSXAttrKey", "Ident(Ident) JSXNamespacedName(JSXNamespacedName)"},
    {"JSXAttrVal",
     "Lit(Lit) JSXExprContainer(JSXExprContainer) JSXElement(JSXElement) "
     "JSXFragment(JSXFragment)"},
    {"JSXAttr", "span name value"},
    {"JSXAttrItem", "JSXAttr(JSXAttr) SpreadElement(SpreadElement)"},
    {"JSXOpeningElement", "name span attrs self_closing type_args"},
    {"JSXClosingElement", "span name"},
    {"JSXElement", "span opening children closing"},
    {"JSXChild",
     "JSXText(JSXText) JSXExprContainer(JSXExprContainer) "
     "JSXSpreadChild(JSXSpreadChild) JSXElement(JSXElement) JSXFragment(JSXFragment)"},
    {"IfStmt", "span test cons alt"},
    {"Expr",
     "This(ThisExpr) Array(ArrayLit) Object(ObjectLit) Fn(FnExpr) Unary(UnaryExpr) "
     "Update(UpdateExpr) Bin(BinExpr) Assign(AssignExpr) Member(MemberExpr) "
     "SuperProp(SuperPropExpr) Cond(CondExpr) Call(CallExpr) New(NewExpr) Seq(SeqExpr) "
     "Ident(Ident) Lit(Lit) Tpl(Tpl) TaggedTpl(TaggedTpl) Arrow(ArrowExpr) "
     "Class(ClassExpr) Yield(YieldExpr) MetaProp(MetaPropExpr) Await(AwaitExpr) "
     "Paren(ParenExpr) JSXMember(JSXMemberExpr) JSXNamespacedName(JSXNamespacedName) "
     "JSXEmpty(JSXEmptyExpr) JSXElement(JSXElement) JSXFragment(JSXFragment) "
     "TsTypeAssertion(TsTypeAssertion) TsConstAssertion(TsConstAssertion) "
     "TsNonNull(TsNonNullExpr) TsAs(TsAsExpr) TsInstantiation(TsInstantiation) "
     "TsSatisfies(TsSatisfiesExpr) PrivateName(PrivateName) OptChain(OptChainExpr) "
     "Invalid(Invalid) ZekIfExpr(IfStmt) ObjectOf(ObjectOfCall)"},
    {"BlockStmt", "span stmts"},
    {"ArrowBody", "BlockStmt(BlockStmt) Expr(Expr)"},
    {"EmptyStmt", "span"},
    {"DebuggerStmt", "span"},
    {"WithStmt", "span obj body"},
    {"ReturnStmt", "span arg"},
    {"LabeledStmt", "span label body"},
    {"BreakStmt", "span label"},
    {"ContinueStmt", "span label"},
    {"SwitchCase", "span test cons"},
    {"SwitchStmt", "span discriminant cases"},
    {"ThrowStmt", "span arg"},
    {"WhileStmt", "span test body"},
    {"DoWhileStmt", "span test body"},
    {"ForInit", "VarDecl(VarDecl) Expr(Expr)"},
    {"ForStmt", "span init test update body"},
    {"ForHead", "VarDecl(VarDecl) Pat(Pat)"},
    {"ForInStmt", "span left right body"},
    {"ForOfStmt", "span is_await left right body"},
    {"ExprStmt", "span expr"},
    {"DecoratorStmt", "span decorators"},
    {"ClassDecl", "ident declare class"},
    {"FnDecl", "ident declare function"},
    {"Decl",
     "Class(ClassDecl) Fn(FnDecl) Var(VarDecl) TsInterface(TsInterfaceDecl) "
     "TsTypeAlias(TsTypeAliasDecl) TsEnum(TsEnumDecl) TsModule(TsModuleDecl)"},
    {"Stmt",
     "Block(BlockStmt) Empty(EmptyStmt) Debugger(DebuggerStmt) With(WithStmt) "
     "Return(ReturnStmt) Labeled(LabeledStmt) Break(BreakStmt) Continue(ContinueStmt) "
     "If(IfStmt) Switch(SwitchStmt) Throw(ThrowStmt) Try(TryStmt) While(WhileStmt) "
     "DoWhile(DoWhileStmt) For(ForStmt) ForIn(ForInStmt) ForOf(ForOfStmt) Decl(Decl) "
     "Expr(ExprStmt) ZekDecoratorExpr(DecoratorStmt)"},
    {"ArrayPat", "span elems optional type_ann"},
    {"RestPat", "span dot3_token arg type_ann"},
    {"ObjectPat", "span props optional type_ann"},
    {"AssignPat", "span left right type_ann"},
    {"Pat",
     "Ident(BindingIdent) Array(ArrayPat) Rest(RestPat) Object(ObjectPat) "
     "Assign(AssignPat) Invalid(Invalid) Expr(Expr)"},
    {"KeyValuePatProp", "key value"},
    {"AssignPatProp", "span key value"},
    {"ObjectPatItem", "KeyValue(KeyValuePatProp) Assign(AssignPatProp) Rest(RestPat)"},
    {"KeyValueProp", "key value"},
    {"AssignProp", "key value"},
    {"GetterProp", "span key type_ann body"},
    {"SetterProp", "span key param body"},
    {"GetterAndSetterProp", "span key type_ann getter setter"},
    {"MethodProp", "key function"},
    {"Prop",
     "Shorthand(Ident) KeyValue(KeyValueProp) Assign(AssignProp) Getter(GetterProp) "
     "Setter(SetterProp) GetterAndSetter(GetterAndSetterProp) Method(MethodProp)"},
    {"ObjectLitItem", "Spread(SpreadElement) Prop(Prop)"},
    {"CatchClause", "span param body"},
    {"TryStmt", "span block handler finalizer"},
    {"VarDeclarator", "span name init definite is_lazy"},
    {"VarDecl", "span kind declare decls"},
    {"TsTypeAnn", "span type_ann"},
    {"TsKeywordType", "span kind"},
    {"TsThisType", "span"},
    {"TsFnTypeParam", "Ident(BindingIdent) Array(ArrayPat) Rest(RestPat) Object(ObjectPat)"},
    {"TsFnType", "span params type_params type_ann"},
    {"TsConstructorType", "span params type_params type_ann is_abstract"},
    {"TsFnOrConstructorType", "TsFnType(TsFnType) TsConstructorType(TsConstructorType)"},
    {"TsTypeRef", "span type_name type_params"},
    {"TsImportType", "span arg qualifier type_args"},
    {"TsQueryTarget", "TsEntityName(TsEntityName) Import(TsImportType)"},
    {"TsTypeQuery", "span expr_name type_args"},
    {"TsTypeLit", "span members"},
    {"TsArrayType", "span elem_type"},
    {"TsTupleElement", "span label ty"},
    {"TsTupleType", "span elem_types"},
    {"TsOptionalType", "span type_ann"},
    {"TsRestType", "span type_ann"},
    {"TsUnionType", "span types"},
    {"TsIntersectionType", "span types"},
    {"TsUnionOrIntersectionType", "TsUnionType(TsUnionType) TsIntersectionType(TsIntersectionType)"},
    {"TsConditionalType", "span check_type extends_type true_type false_type"},
    {"TsTypeParam", "span name is_in is_out is_const constraint default"},
    {"TsInferType", "span type_param"},
    {"TsParenthesizedType", "span type_ann"},
    {"TsTypeOperator", "span op type_ann"},
    {"TsIndexedAccessType", "span readonly obj_type index_type"},
    {"TsMappedType", "span readonly type_param name_type optional type_ann"},
    {"TsTplLitType", "span types quasis"},
    {"TsLitKind", "Number(Number) Str(Str) Bool(Bool) BigInt(BigInt) Tpl(TsTplLitType)"},
    {"TsLitType", "span lit"},
    {"TsPredicateSubject", "Ident(Ident) TsThisType(TsThisType)"},
    {"TsTypePredicate", "span asserts param_name type_ann"},
    {"TsType",
     "TsKeywordType(TsKeywordType) TsThisType(TsThisType) "
     "TsFnOrConstructorType(TsFnOrConstructorType) TsTypeRef(TsTypeRef) "
     "TsTypeQuery(TsTypeQuery) TsTypeLit(TsTypeLit) TsArrayType(TsArrayType) "
     "TsTupleType(TsTupleType) TsOptionalType(TsOptionalType) TsRestType(TsRestType) "
     "TsUnionOrIntersectionType(TsUnionOrIntersectionType) "
     "TsConditionalType(TsConditionalType) TsInferType(TsInferType) "
     "TsParenthesizedType(TsParenthesizedType) TsTypeOperator(TsTypeOperator) "
     "TsIndexedAccessType(TsIndexedAccessType) TsMappedType(TsMappedType) "
     "TsLitType(TsLitType) TsTypePredicate(TsTypePredicate) TsImportType(TsImportType)"},
    {"TsCallSignatureDecl", "span params type_ann type_params"},
    {"TsConstructSignatureDecl", "span params type_ann type_params"},
    {"TsPropertySignature", "span readonly key computed optional is_override init params type_ann type_params"},
    {"TsGetterSignature", "span readonly key computed optional type_ann"},
    {"TsSetterSignature", "span readonly key computed optional param"},
    {"TsMethodSignature", "span readonly key computed optional is_override params type_ann type_params"},
    {"TsIndexSignature", "params type_ann readonly is_static span"},
    {"TsInterfaceMember",
     "TsCallSignatureDecl(TsCallSignatureDecl) "
     "TsConstructSignatureDecl(TsConstructSignatureDecl) "
     "TsPropertySignature(TsPropertySignature) TsGetterSignature(TsGetterSignature) "
     "TsSetterSignature(TsSetterSignature) TsMethodSignature(TsMethodSignature) "
     "TsIndexSignature(TsIndexSignature)"},
    {"TsInterfaceBody", "span body"},
    {"TsInterfaceDecl", "span id declare type_params extends body"},
    {"TsTypeAliasDecl", "span declare id type_params type_ann"},
    {"TsEnumMember", "span id init"},
    {"TsEnumDecl", "span declare is_const id members"},
    {"TsModuleBlock", "span body"},
    {"TsNamespaceDecl", "span declare global id body"},
    {"TsNamespaceContent", "TsModuleBlock(TsModuleBlock) TsNamespaceDecl(TsNamespaceDecl)"},
    {"TsModuleDecl", "span declare global id body"},
    {"TsTypeParamDecl", "span params"},
    {"TsTypeParamInstantiation", "span params"},
    {"TsParamPropTarget", "Ident(BindingIdent) Assign(AssignPat)"},
    {"TsParamProp", "span decorators accessibility is_override readonly param"},
    {"TsExprWithTypeArgs", "span expr type_args"},
    {"Decorator", "span expr"},
    {"Param", "span decorators pat"},
    {"Function",
     "params decorators span body is_generator is_async is_throws type_params "
     "return_type"},
    {"Class",
     "span decorators body companion super_class is_abstract type_params "
     "super_type_params implements"},
    {"CtorParam", "TsParamProp(TsParamProp) Param(Param)"},
    {"Constructor", "span key params super_expr body accessibility is_optional is_override decorators"},
    {"ClassMethod",
     "span key function kind is_static accessibility is_abstract is_optional "
     "is_override"},
    {"PrivateMethod",
     "span key function kind is_static accessibility is_abstract is_optional "
     "is_override"},
    {"ClassProp",
     "span key value type_ann is_static decorators accessibility is_abstract "
     "is_optional is_override readonly declare definite getter setter"},
    {"PrivateProp",
     "span key value type_ann is_static decorators accessibility is_optional "
     "is_override readonly definite"},
    {"StaticBlock", "span body"},
    {"ClassMemberKey", "Private(PrivateName) Public(PropKey)"},
    {"AutoAccessor", "span key value type_ann is_static decorators accessibility"},
    {"ClassMember",
     "Constructor(Constructor) Method(ClassMethod) PrivateMethod(PrivateMethod) "
     "ClassProp(ClassProp) PrivateProp(PrivateProp) TsIndexSignature(TsIndexSignature) "
     "Empty(EmptyStmt) StaticBlock(StaticBlock) AutoAccessor(AutoAccessor)"},
    {"ImportNamedSpecifier", "span local imported is_type_only"},
    {"ImportDefaultSpecifier", "span local"},
    {"ImportStarAsSpecifier", "span local"},
    {"ImportSpec",
     "Named(ImportNamedSpecifier) Default(ImportDefaultSpecifier) "
     "Namespace(ImportStarAsSpecifier)"},
    {"ExportNamespaceSpecifier", "span name"},
    {"ExportDefaultSpecifier", "exported"},
    {"ExportNamedSpecifier", "span orig exported is_type_only"},
    {"ExportSpec",
     "Namespace(ExportNamespaceSpecifier) Default(ExportDefaultSpecifier) "
     "Named(ExportNamedSpecifier)"},
    {"ImportDecl", "span specifiers src type_only asserts"},
    {"ExportDecl", "span decl"},
    {"NamedExport", "span specifiers src type_only asserts"},
    {"DefaultExportDecl", "Class(ClassExpr) Fn(FnExpr) TsInterfaceDecl(TsInterfaceDecl)"},
    {"ExportDefaultDecl", "span decl"},
    {"ExportDefaultExpr", "span expr"},
    {"ExportAll", "span src type_only asserts"},
    {"TsExternalModuleRef", "span expr"},
    {"TsModuleReference", "TsEntityName(TsEntityName) TsExternalModuleRef(TsExternalModuleRef)"},
    {"TsImportEqualsDecl", "span declare is_export is_type_only id module_ref"},
    {"TsExportAssignment", "span expr"},
    {"TsNamespaceExportDecl", "span id"},
    {"ModuleDecl",
     "Import(ImportDecl) ExportDecl(ExportDecl) ExportNamed(NamedExport) "
     "ExportDefaultDecl(ExportDefaultDecl) ExportDefaultExpr(ExportDefaultExpr) "
     "ExportAll(ExportAll) TsImportEquals(TsImportEqualsDecl) "
     "TsExportAssignment(TsExportAssignment) TsNamespaceExport(TsNamespaceExportDecl)"},
    {"ModuleItem", "ModuleDecl(ModuleDecl) Stmt(Stmt)"},
};


TEST(DebugNodes, PrintedNamesFieldOrdersAndVariants) {
  // Works as a list to be crossed off. Each row removes the entry it matched, so whatever is left
  // at the end has no row. That covers both directions: a row without a type fails in the loop, a
  // type without a row fails after it.
  std::map<std::string, std::string> actual = printed_layouts();
  for (const Layout& l : kLayouts) {
    auto it = actual.find(l.name);
    // This has to be an ASSERT, since the next line reads through the iterator and the end of the
    // map holds no entry. It leaves the test at once, so later rows are not checked in that run. A
    // name listed twice in the table also ends here, its entry being already gone.
    ASSERT_NE(it, actual.end()) << l.name;
    EXPECT_EQ(it->second, l.printed) << l.name;
    // The entry is removed even when its layout was wrong, so a bad layout is reported once and
    // does not come up again as a type without a row.
    actual.erase(it);
  }
  // These two are visited with the other node types but have no row, so they are taken out by hand
  // before the check for leftovers. Erasing by name does nothing when the name is not there.
  actual.erase("Module");
  actual.erase("Script");
  // A node type that is added without a row fails here. The message holds the printed layout in
  // full, in the form the table needs, so after checking that the order and names are the wanted
  // ones it can serve as the new row.
  for (const auto& [name, printed] : actual) ADD_FAILURE() << "no expected layout for " << name << ": " << printed;
}

}  // namespace ast_debug_nodes_test
