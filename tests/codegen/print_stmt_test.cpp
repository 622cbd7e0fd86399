// Statements, declarations, classes, patterns, types and JSX: source in, printed text out.
#include <gtest/gtest.h>

#include "print_support.h"

namespace zek::codegen::testing {
namespace {

// Prints statements, declarations, classes, types, JSX and comments and compares the result with
// exact strings, so a single changed space fails a row. Tables give the source, the normal print
// and the minified print to run_print_cases, and a PrintOptions argument selects the ArkTs printer
// or another syntax where a test needs it. One test works differently: it parses, edits the tree
// by hand and then prints, to cover a node that has no source text. Each test sets up its own
// options and depends on no other.
TEST(PrintStmt, Statements) {
  // The normal print's spacing differs by keyword and has to be matched as it is: `for(` for the
  // plain and `in` loops but `for (` for `of`, `while(x)` for a loop but `while (y)` after `do`,
  // and two spaces in `catch  {}` when there is no parameter. A lone `{}` prints without a final
  // line break, unlike the other rows. No semicolon follows `do ... while (y)`, which the language
  // allows even when more code comes after it on the line.
  static const PrintCase cases[] = {
      {"{}", "{}", "{}"},
      {"if (a) x(); else y();", "if (a) x();\nelse y();\n", "if(a)x();else y();"},
      {"if (a) {} else {}", "if (a) {} else {}\n", "if(a){}else{}"},
      {"if (a) { x(); } else if (b) { y(); }", "if (a) {\n    x();\n} else if (b) {\n    y();\n}\n",
       "if(a){x();}else if(b){y();}"},
      {"while (x);", "while(x);\n", "while(x);"},
      {"for (;;);", "for(;;);\n", "for(;;);"},
      {"for (; x;);", "for(; x;);\n", "for(;x;);"},
      {"for (let i = 0; i < n; i++) {}", "for(let i = 0; i < n; i++){}\n", "for(let i=0;i<n;i++){}"},
      {"for (k in o) {}", "for(k in o){}\n", "for(k in o){}"},
      {"for (const [a] of xs) {}", "for (const [a] of xs){}\n", "for(const[a]of xs){}"},
      {"for (x of [1]) {}", "for (x of [\n    1\n]){}\n", "for(x of[1]){}"},
      {"async function f() { for await (x of y) {} }", "async function f() {\n    for await (x of y){}\n}\n",
       "async function f(){for await(x of y){}}"},
      {"do { x(); } while (y);", "do {\n    x();\n}while (y)\n", "do{x();}while(y)"},
      {"do x(); while (y);", "do x();\nwhile (y)\n", "do x();while(y)"},
      {"a: for (;;) { break a; continue a; }", "a: for(;;){\n    break a;\n    continue a;\n}\n",
       "a:for(;;){break a;continue a;}"},
      {"switch (x) { case 1: a(); break; default: }",
       "switch(x){\n    case 1:\n        a();\n        break;\n    default:\n}\n", "switch(x){case 1:a();break;default:}"},
      {"switch (x) {}", "switch(x){\n}\n", "switch(x){}"},
      {"try { a(); } catch (e) { b(); } finally { c(); }",
       "try {\n    a();\n} catch (e) {\n    b();\n} finally{\n    c();\n}\n", "try{a();}catch(e){b();}finally{c();}"},
      {"try {} catch {}", "try {} catch  {}\n", "try{}catch{}"},
      {"throw new Error(x);", "throw new Error(x);\n", "throw new Error(x);"},
      {"function f() { return; }", "function f() {\n    return;\n}\n", "function f(){return;}"},
      {"debugger;", "debugger;\n", "debugger;"},
      {";", ";\n", ";"},
  };
  run_print_cases(std::begin(cases), std::end(cases));
}

TEST(PrintStmt, FinallyInArkTs) {
  PrintOptions ark;
  // With this printer a space stays between `finally` and its block even in minified text, where
  // the default printer writes `finally{`.
  ark.printer = Printer::ArkTs;
  static const PrintCase cases[] = {
      {"try {} finally {}", "try {} finally {}\n", "try{}finally {}"},
  };
  run_print_cases(std::begin(cases), std::end(cases), ark);
}

TEST(PrintStmt, Declarations) {
  // Object and array patterns space their defaults differently: `b =1` inside braces, `a = 1`
  // inside brackets. Module names and string keys keep their source quotes in the normal print and
  // get double quotes when minified. A trailing comma in an import list is dropped. Minify also
  // joins a keyword to a following `{`, `*` or quote, as in `import{a,b as c}from"m"`, but must
  // leave the space between two words, as in `*as b`.
  static const PrintCase cases[] = {
      {"var a = 1, b;", "var a = 1, b;\n", "var a=1,b;"},
      {"const { a } = o;", "const { a  } = o;\n", "const{a}=o;"},
      // Items of an object pattern write their own trailing space besides the list's spacing.
      {"const { a, b = 1, c: d } = o;", "const { a , b =1 , c: d  } = o;\n", "const{a,b=1,c:d}=o;"},
      {"const { a: b, c: [d] } = o;", "const { a: b , c: [d]  } = o;\n", "const{a:b,c:[d]}=o;"},
      {"let [a, , ...r] = xs;", "let [a, , ...r] = xs;\n", "let[a,,...r]=xs;"},
      {"declare const x: number;", "declare const x: number;\n", "declare const x:number;"},
      {"function* g() {}", "function* g() {}\n", "function*g(){}"},
      {"async function f(a = 1, ...r) {}", "async function f(a = 1, ...r) {}\n", "async function f(a=1,...r){}"},
      {"type A<T> = T[];", "type A<T> = T[];\n", "type A<T>=T[];"},
      {"declare const enum E { A = 1, 'b' }", "declare const enum E {\n    A = 1,\n    'b'\n}\n",
       "declare const enum E{A=1,\"b\"}"},
      {"declare global { var x: number; }", "declare global {\n    var x: number;\n}\n",
       "declare global{var x:number;}"},
      {"interface A<T> extends B<T>, C { x?: T; m(a: T): void; }",
       "interface A<T> extends B<T>, C {\n    x?: T;\n    m(a: T): void;\n}\n",
       "interface A<T> extends B<T>,C{x?:T;m(a:T):void;}"},
      {"import a, * as b from 'm';", "import a, * as b from 'm';\n", "import a,*as b from\"m\";"},
      {"import { a, b as c, } from 'm';", "import { a, b as c } from 'm';\n", "import{a,b as c}from\"m\";"},
      {"import 'm';", "import 'm';\n", "import\"m\";"},
      {"export { a, b as c };", "export { a, b as c };\n", "export{a,b as c};"},
      {"export { a, b as c } from 'm';", "export { a, b as c } from 'm';\n", "export{a,b as c}from\"m\";"},
      {"export * as ns from 'm';", "export * as ns from 'm';\n", "export*as ns from\"m\";"},
      {"export * from 'm';", "export * from 'm';\n", "export*from\"m\";"},
      {"export default (1);", "export default (1);\n", "export default(1);"},
      {"export default x;", "export default x;\n", "export default x;"},
      {"export default function f() {}", "export default function f() {}\n", "export default function f(){}"},
      {"export const x = 1;", "export const x = 1;\n", "export const x=1;"},
      {"import a = require('m');", "import a = require('m');\n", "import a=require(\"m\");"},
      {"export import type A = B.C;", "export import type A = B.C;\n", "export import type A=B.C;"},
      {"export = x;", "export = x;\n", "export=x;"},
      {"export as namespace N;", "export as namespace N;\n", "export as namespace N;"},
  };
  run_print_cases(std::begin(cases), std::end(cases));
}

TEST(PrintStmt, VarBecomesLetInArkTs) {
  PrintOptions ark;
  // Besides turning `var` into `let`, this printer writes both `any` and `unknown` as `Object`,
  // and does so inside other types too: `unknown[]` becomes `Object[]`. The `const` row shows that
  // other declaration kinds keep their keyword.
  ark.printer = Printer::ArkTs;
  static const PrintCase cases[] = {
      {"var a = 1;", "let a = 1;\n", "let a=1;"},
      {"declare var a: any;", "declare let a: Object;\n", "declare let a:Object;"},
      {"const a: unknown[] = [];", "const a: Object[] = [];\n", "const a:Object[]=[];"},
  };
  run_print_cases(std::begin(cases), std::end(cases), ark);
}

TEST(PrintStmt, Classes) {
  // `public` is dropped from a property, where it is the default access, while `private` stays. On
  // a constructor's parameter it is kept, because there an access modifier declares a property as
  // well as a parameter. Decorators end with a line break even when minified, and one written
  // before `export` stays before it. A property's type also keeps the space after its colon in
  // minified text, as in `private y: T`, unlike a parameter's `x:number`.
  static const PrintCase cases[] = {
      {"class A {}", "class A {\n}\n", "class A{}"},
      {"(class {});", "(class {\n});\n", "(class{});"},
      {"class A<T> extends B<T> implements C, D {}", "class A<T> extends B<T> implements C, D {\n}\n",
       "class A<T> extends B<T> implements C,D{}"},
      {"class A extends (B) {}", "class A extends (B) {\n}\n", "class A extends(B){}"},
      {"class A { public x = 1; private y: T; static readonly z; #p = 1; }",
       "class A {\n    x = 1;\n    private y: T;\n    static readonly z;\n    #p = 1;\n}\n",
       "class A{x=1;private y: T;static readonly z;#p=1;}"},
      {"class A { static 'k'() {} static *g() {} static async m() {} get [k]() {} set x(v) {} }",
       "class A {\n    static 'k'() {}\n    static *g() {}\n    static async m() {}\n    get [k]() {}\n    set x(v) {}\n}\n",
       "class A{static\"k\"(){}static*g(){}static async m(){}get[k](){}set x(v){}}"},
      {"class A { async *m() {} #q() {} static { x(); } }",
       "class A {\n    async *m() {}\n    #q() {}\n    static{\n        x();\n    }\n}\n",
       "class A{async *m(){}#q(){}static{x();}}"},
      {"class A { constructor(public readonly x: number, y = 1) {} }",
       "class A {\n    constructor(public readonly x: number, y = 1){}\n}\n",
       "class A{constructor(public readonly x:number,y=1){}}"},
      {"class A { x = (1, 2); [k]: T; }", "class A {\n    x = (1, 2);\n    [k]: T;\n}\n", "class A{x=(1,2);[k]: T;}"},
      {"@d class A { @e m() {} @f p = 1; }", "@d\nclass A {\n    @e\n    m() {}\n    @f\n    p = 1;\n}\n",
       "@d\nclass A{@e\nm(){}@f\np=1;}"},
      {"@d export class A {}", "@d\nexport class A {\n}\n", "@d\nexport class A{}"},
  };
  run_print_cases(std::begin(cases), std::end(cases));
}

TEST(PrintStmt, ArkTsClassForms) {
  PrintOptions ark;
  // A name is cut where `__overload__` begins, so `add__overload__1` becomes `add` and the 13
  // characters of `a__overload__` become `a`. The declaration and its uses must be cut alike, or
  // the printed code would refer to a name that no longer exists. The last row shows that some
  // decorators are removed with this printer while `@keep` and the parameter's `@p` remain.
  ark.printer = Printer::ArkTs;
  static const PrintCase cases[] = {
      {"class A { x!: number; add__overload__1() {} }", "class A {\n    x!: number;\n    add() {}\n}\n",
       "class A{x!: number;add(){}}"},
      // A cut that would leave no name keeps the name.
      {"let __overload__x = 1;", "let __overload__x = 1;\n", "let __overload__x=1;"},
      // The shortest names that hold a cut, as a binding, a read and a member's name.
      {"let a__overload__ = 1; b.f__overload__(a__overload__);", "let a = 1;\nb.f(a);\n", "let a=1;b.f(a);"},
      {"@ZEKOverloadDecl @throws(E) @keep class A { m(@p a) {} }",
       "@keep\nclass A {\n    m(@p\n    a) {}\n}\n", "@keep\nclass A{m(@p\na){}}"},
  };
  run_print_cases(std::begin(cases), std::end(cases), ark);
}

TEST(PrintStmt, Types) {
  // Parentheses in a type carry meaning: `(A | B)[]` is an array of a union, but `A | B[]` is a
  // union with an array as one member. Minify does not tighten each type form. A conditional type
  // keeps the spaces around `?` and `:`, a mapped type keeps its line breaks and indentation, and
  // a call signature keeps ` : ` before its result. The signs in `-readonly` and `+?` must
  // survive, since the minus removes the modifier instead of adding it.
  static const PrintCase cases[] = {
      {"let a: A | B[];", "let a: A | B[];\n", "let a:A|B[];"},
      {"let a: (A | B)[];", "let a: (A | B)[];\n", "let a:(A|B)[];"},
      {"let a: A & B;", "let a: A & B;\n", "let a:A&B;"},
      {"let a: <T>(a: T) => T;", "let a: <T>(a: T) => T;\n", "let a:<T>(a:T)=>T;"},
      {"let a: new (a: A) => B;", "let a: new(a: A) => B;\n", "let a:new(a:A)=>B;"},
      {"let a: abstract new <T>() => T;", "let a: abstract new <T>() => T;\n", "let a:abstract new <T>()=>T;"},
      {"type A<T> = T extends U ? X : Y;", "type A<T> = T extends U ? X : Y;\n", "type A<T>=T extends U ? X : Y;"},
      {"let a: typeof x;", "let a: typeof x;\n", "let a:typeof x;"},
      {"let a: keyof T;", "let a: keyof T;\n", "let a:keyof T;"},
      {"let a: T[K];", "let a: T[K];\n", "let a:T[K];"},
      {"let a: [a: string, b?: number, ...rest: T[]];", "let a: [a: string, b?: number, ...rest: T[]];\n",
       "let a:[a:string,b?:number,...rest:T[]];"},
      {"let a: [];", "let a: [];\n", "let a:[];"},
      {"let a: {};", "let a: {\n};\n", "let a:{};"},
      {"let a: { (a: A): R; new (a: A): R; [k: string]: T; readonly x: T };",
       "let a: {\n    (a: A) : R;\n    new(a: A): R;\n    [k: string]: T;\n    readonly x: T;\n};\n",
       "let a:{(a:A) : R;new(a:A): R;[k:string]:T;readonly x:T;};"},
      {"type M = { -readonly [K in keyof T]+?: T[K] };", "type M = {\n    -readonly [K in keyof T]+?: T[K];\n};\n",
       "type M={\n    -readonly [K in keyof T]+?: T[K];\n};"},
      {"type A = `a${B}c`;", "type A = `a${B}c`;\n", "type A=`a${B}c`;"},
      {"type A = import('m').B<T>;", "type A = import('m').B<T>;\n", "type A=import(\"m\").B<T>;"},
      {"function f(x): asserts x is T {}", "function f(x): asserts x is T {}\n", "function f(x):asserts x is T{}"},
      {"type A = 1 | 'a' | true | 1n;", "type A = 1 | 'a' | true | 1n;\n", "type A=1|\"a\"|true|1n;"},
      {"function f<const in out T extends U = V>() {}", "function f<const in out T extends U = V>() {}\n",
       "function f<const in out T extends U=V>(){}"},
  };
  run_print_cases(std::begin(cases), std::end(cases));
}

TEST(PrintStmt, Jsx) {
  PrintOptions tsx;
  // Without JSX, TypeScript reads `<a>` before an expression as a type assertion, so these rows
  // need their own syntax setting. Apart from the final line break, the normal and minified prints
  // agree in each row.
  tsx.syntax = parser::SourceSyntax::typescript().with_switch(0, true);
  static const PrintCase cases[] = {
      {"<a b={x}>t</a>;", "<a b={x}>t</a>;\n", "<a b={x}>t</a>;"},
      {"<a/>;", "<a/>;\n", "<a/>;"},
      {"<a {...p} />;", "<a {...p}/>;\n", "<a {...p}/>;"},
      {"<a b c />;", "<a b c/>;\n", "<a b c/>;"},
      {"<a x:y={1} />;", "<a x:y={1}/>;\n", "<a x:y={1}/>;"},
      {"<A.B.C></A.B.C>;", "<A.B.C></A.B.C>;\n", "<A.B.C></A.B.C>;"},
      {"<><b/>t</>;", "<><b/>t</>;\n", "<><b/>t</>;"},
      {"<a>{}{...x}</a>;", "<a>{}{...x}</a>;\n", "<a>{}{...x}</a>;"},
      {"<a b=<c/> />;", "<a b=<c/>/>;\n", "<a b=<c/>/>;"},
  };
  run_print_cases(std::begin(cases), std::end(cases), tsx);
}

// A comment after a call's or a construction's `(` (an optional call's too), after a prefix
// operator, after a switch's `{` (on its line), or after an if's `)` or its `else`, is held at
// that token, where no node starts: it is printed there.
TEST(PrintStmt, CommentsAfterOpenings) {
  static const PrintCase cases[] = {
      {"f(// c\nx);", "f( // c\nx);\n", "f(// c\nx);"},
      {"h(// c\n);", "h( // c\n);\n", "h(// c\n);"},
      {"h(/* c */);", "h( /* c */ );\n", "h(/* c */);"},
      {"a.m(// c\nx).n(/* d */);", "a.m( // c\nx).n( /* d */ );\n", "a.m(// c\nx).n(/* d */);"},
      {"new A(// c\nx);", "new A( // c\nx);\n", "new A(// c\nx);"},
      {"new A(/* c */);", "new A( /* c */ );\n", "new A(/* c */);"},
      {"y = ! // c\nx;", "y = ! // c\nx;\n", "y=!// c\nx;"},
      {"y = -/* c */x;", "y = -/* c */ x;\n", "y=-/* c */x;"},
      {"switch (x) { // c\ncase 1: f(); }", "switch(x){ // c\n    case 1:\n        f();\n}\n", "switch(x){// c\ncase 1:f();}"},
      {"switch (x) { /* c */ case 1: f(); }", "switch(x){ /* c */ \n    case 1:\n        f();\n}\n", "switch(x){/* c */case 1:f();}"},
      {"x = { // c\na: 1 };", "x = { // c\n    a: 1\n};\n", "x={// c\na:1};"},
      {"if (a) // c\n{ f(); } else // d\n{ g(); }", "if (a) // c\n{\n    f();\n} else // d\n{\n    g();\n}\n",
       "if(a)// c\n{f();}else// d\n{g();}"},
      {"if (a) /* c */ f(); else /* d */ if (b) g();", "if (a) /* c */ f();\nelse /* d */ if (b) g();\n",
       "if(a)/* c */f();else /* d */if(b)g();"},
      {"x?.(// c\na);", "x?.( // c\na);\n", "x?.(// c\na);"},
      {"x?.(/* c */);", "x?.( /* c */ );\n", "x?.(/* c */);"},
  };
  run_print_cases(std::begin(cases), std::end(cases));
}

// A case a pass puts first in a switch has no place in the source: the comments on the line of
// the `{` stay there, before it.
TEST(PrintStmt, CommentsAfterSwitchBraceBeforeAddedCase) {
  static const struct {
    const char* src;
    const char* want;
  } cases[] = {
      {"switch (x) { // c\n}", "switch(x){ // c\n    default:\n}\n"},
      {"switch (x) { /* c */ case 1: f(); }", "switch(x){ /* c */ \n    default:\n    case 1:\n        f();\n}\n"},
  };
  // The tree is changed between parsing and printing, which a table of source texts cannot
  // express, so the steps are written out here, and just the normal print is compared.
  for (const auto& c : cases) {
    ParsedSource parsed = parse_source(c.src);
    ASSERT_TRUE(parsed.module) << parsed.errors;
    auto& sw = parsed.module->body[0].as<ast::Stmt>().as<ast::SwitchStmt>();
    // A value-initialized SwitchCase has no test expression and prints as `default:`. Placed in
    // front of `case 1`, it checks that a comment on the brace's line is written before the first
    // case, whichever case that is.
    sw.cases.insert(sw.cases.begin(), ast::SwitchCase{});
    EXPECT_EQ(print_parsed(parsed).text, c.want) << c.src;
  }
}

TEST(PrintStmt, Comments) {
  // A line break right after `return` would end the statement and lose its value. With a comment
  // in between, the assignment `a = b` is therefore expected inside parentheses together with the
  // comment, while the plain name `a` is expected without them. In `f(a, // c\nb)` the comment
  // moves in front of the comma, and its line break has to move along, or `, b);` would be
  // commented out.
  static const PrintCase cases[] = {
      {"// c\nx();", "// c\nx();\n", "// c\nx();"},
      {"/* c */ x();", "/* c */ x();\n", "/* c */x();"},
      {"x(); // c\ny();", "x(); // c\ny();\n", "x();// c\ny();"},
      {"function f() {\n  // end\n}", "function f() {\n// end\n}\n", "function f(){// end\n}"},
      // A comment on the line of an empty block's "{" stays inside the block.
      {"function f() { /* c */ }", "function f() {\n/* c */ }\n", "function f(){/* c */}"},
      {"if (a) { // c\n}", "if (a) {\n// c\n}\n", "if(a){// c\n}"},
      {"f(a /* c */, b);", "f(a /* c */ , b);\n", "f(a/* c */,b);"},
      {"function f() { return /* c */ a = b; }", "function f() {\n    return(/* c */ a = b);\n}\n",
       "function f(){return(/* c */a=b);}"},
      {"function f() { return /* c */ a; }", "function f() {\n    return /* c */ a;\n}\n",
       "function f(){return /* c */a;}"},
      // A block comment after a closing bracket is held at the token after it (an operator, the
      // `?` or `:` of a conditional, a closing bracket, a comma), where no node starts: it is
      // printed there. So is one on the line of a block's "{" before statements.
      {"x = f(a) /* c */ + (g[b] /* d */);", "x = f(a) /* c */  + (g[b] /* d */ );\n", "x=f(a)/* c */+(g[b]/* d */);"},
      {"x = f(a) /* c */ ? g(b) /* d */ : e;", "x = f(a) /* c */  ? g(b) /* d */  : e;\n", "x=f(a)/* c */?g(b)/* d */:e;"},
      {"x = [g[a] /* c */, (b) /* d */];", "x = [\n    g[a] /* c */ ,\n    (b) /* d */ \n];\n", "x=[g[a]/* c */,(b)/* d */];"},
      {"f(g(x) /* c */, y);", "f(g(x) /* c */ , y);\n", "f(g(x)/* c */,y);"},
      {"f(a, // c\nb);", "f(a // c\n, b);\n", "f(a// c\n,b);"},
      {"x = f(a) /* c */?.b;", "x = f(a) /* c */ ?.b;\n", "x=f(a)/* c */?.b;"},
      {"x = {k: f(a) /* c */};", "x = {\n    k: f(a) /* c */ \n};\n", "x={k:f(a)/* c */};"},
      {"function f() { /* c */ g(); }", "function f() { /* c */ \n    g();\n}\n", "function f(){/* c */g();}"},
  };
  run_print_cases(std::begin(cases), std::end(cases));
  PrintOptions none;
  // The source has one comment before the statement and one after it, so both places are covered;
  // the line break that followed the first comment must go too.
  none.comments = false;
  EXPECT_EQ(print_text("// c\nx(); /* d */", none), "x();\n");
}

}  // namespace
}  // namespace zek::codegen::testing
