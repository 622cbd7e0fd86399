// NSError parameters become Error; a caught error is rebound wrapped in the runtime's class.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "swift_pass_support.h"
#include "transforms/swift/errors.h"

namespace zek::swift_pass_test {
namespace {

using namespace zek::ast;

// The new declaration must be the first statement of the catch body, so that every later use of
// the name in the block, a rethrow included, reads the wrapped error. In the nested row both `let
// e = ZEKError(e)` and `let f = ZEKError(f)` appear, each at the head of its own clause.
TEST(SwiftErrorRewriter, CatchBlocks) {
  expect_table(
      {
          {"try { a(); } catch (e) { log(e); }",
           "try {\n    a();\n} catch (e) {\n    let e = ZEKError(e);\n    log(e);\n}\n"},
          // An empty block, no parameter, no catch, a destructured parameter: unchanged.
          {"try { a(); } catch (e) {}", "try {\n    a();\n} catch (e) {}\n"},
          {"try { a(); } catch { b(); }", "try {\n    a();\n} catch  {\n    b();\n}\n"},
          {"try { a(); } finally { b(); }", "try {\n    a();\n} finally{\n    b();\n}\n"},
          {"try { a(); } catch ({ message }) { b(); }", "try {\n    a();\n} catch ({ message  }) {\n    b();\n}\n"},
          // The declaration gets its own copy of the annotation.
          {"try { a(); } catch (e: any) { f(); }",
           "try {\n    a();\n} catch (e: any) {\n    let e: any = ZEKError(e);\n    f();\n}\n"},
          // A try in a catch body: each clause its own declaration.
          {"try { a(); } catch (e) { try { b(); } catch (f) { g(f); } }",
           "try {\n    a();\n} catch (e) {\n    let e = ZEKError(e);\n    try {\n        b();\n    } catch (f) {\n        let f = "
           "ZEKError(f);\n        g(f);\n    }\n}\n"},
          {"function f() { try { a(); } catch (e) { throw e; } }",
           "function f() {\n    try {\n        a();\n    } catch (e) {\n        let e = ZEKError(e);\n        throw e;\n    }\n}\n"},
      },
      walk<swift::SwiftErrorRewriter>());
}

// The rename applies to annotations of parameters with a plain name and reaches into them, through
// unions, callback types and the last part of a qualified name: Foundation.NSError becomes
// Foundation.Error. The name must match whole, so NSErrorDomain and nserror stay. In the
// constructor row the parameter property `private e` keeps NSError while its plain neighbour `f`
// changes.
TEST(SwiftErrorRewriter, Parameters) {
  expect_table(
      {
          {"function f(e: NSError) {} const g = (e?: NSError) => {};",
           "function f(e: Error) {}\nconst g = (e?: Error)=>{};\n"},
          // Defaults and rest parameters are no plain names.
          {"const g = (e: NSError = x) => {}; const h = (...es: NSError[]) => {};",
           "const g = (e: NSError = x)=>{};\nconst h = (...es: NSError[])=>{};\n"},
          {"function f(cb: (err: NSError, data: string) => void) {}",
           "function f(cb: (err: Error, data: string) => void) {}\n"},
          {"function f(e: Foundation.NSError, d: NSErrorDomain, n: nserror) {}",
           "function f(e: Foundation.Error, d: NSErrorDomain, n: nserror) {}\n"},
          {"function f(e: NSError | null, o: { NSError: number }) {}",
           "function f(e: Error | null, o: {\n    Error: number;\n}) {}\n"},
          // Interface and type-literal members: every parameter, the setter's one included.
          {"interface I { set p(e: NSError); m(f: NSError): void; } let t: { (g: NSError): void };",
           "interface I {\n    set p(e: Error);\n    m(f: Error): void;\n}\nlet t: {\n    (g: Error) : void;\n};\n"},
          // Return types, variables and properties keep it.
          {"function f(): NSError {} let x: NSError; class C { p: NSError; }",
           "function f(): NSError {}\nlet x: NSError;\nclass C {\n    p: NSError;\n}\n"},
          {"class C { constructor(private e: NSError, f: NSError) {} m(g: NSError) {} }",
           "class C {\n    constructor(private e: NSError, f: Error){}\n    m(g: Error) {}\n}\n"},
          // Uses in expressions stay.
          {"new NSError(); x instanceof NSError;", "new NSError();\nx instanceof NSError;\n"},
      },
      walk<swift::SwiftErrorRewriter>());
}

// The tables above compare printed text, where two different identifiers spelled `e` look alike.
// This test compares the nodes themselves.
TEST(SwiftErrorRewriter, DeclarationKeepsTheParametersName) {
  pass_test::HygieneHolder h;
  Module m = pass_test::parse("try { a(); } catch (e) { f(e); }");
  swift::SwiftErrorRewriter pass;
  visit::visit_mut_with(m.body, pass);
  // Looked up after the walk, since the pass inserts a statement into this clause's body.
  // Statement 0 is then the new declaration and the call to f has moved to index 1.
  const auto& clause = *m.body[0].as<Stmt>().as<Box<TryStmt>>()->handler;
  const Ident& param = clause.param->as<BindingIdent>().id;
  const auto& decl = *clause.body.stmts[0].as<Decl>().as<Box<VarDecl>>();
  EXPECT_EQ(decl.kind, VarDeclKind::Let);
  // The declaration has no counterpart in the source, so it carries a default span, as does the
  // ZEKError callee checked at the end.
  EXPECT_EQ(decl.span, SourceSpan());
  const auto& d = decl.decls[0];
  // Both the declared name and the call's argument must equal the catch parameter's identifier,
  // because the declaration rebinds that same name from its own old value.
  EXPECT_EQ(d.name.as<BindingIdent>().id, param);
  const auto& call = d.init->get()->as<CallExpr>();
  EXPECT_EQ(call.args[0].expr->as<Ident>(), param);
  EXPECT_EQ(call.callee.as<Box<Expr>>()->as<Ident>().span, SourceSpan());
}

}  // namespace
}  // namespace zek::swift_pass_test
