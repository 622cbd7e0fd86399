/*
 * Builds Swift bridge functions, completion callbacks and class instantiations from small parsed
 * inputs and compares their printed form. Bridge inputs are taken apart into parameters, return
 * type and call, handed to the builder with a statement list, and wrapped in a named declaration
 * for printing. The callback and instance builders return expressions, which are printed as single
 * statements.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/swift/completion_handlers.h"
#include "transforms/toolkit/build.h"

namespace zek::swift {
namespace {

using namespace zek::ast;

// The parameters and the return annotation of the first function of `src`, the first
// statement of its body as the bridged call.
struct BridgeInput {
  List<Param> params;
  Opt<Box<TsTypeAnn>> return_type;
  Box<Expr> call;
};

// The source must start with a function declaration whose body begins with an expression
// statement, since each step is accessed without a check.
BridgeInput input_of(std::string_view src) {
  Module m = pass_test::parse_module(src, {.loose = true});
  Function& fn = *m.body[0].as<Stmt>().as<Decl>().as<FnDecl>().function;
  // Parameters and return type are copied, but the call is moved out of the parsed body; the
  // module is local and is dropped on return.
  return {fn.params, fn.return_type, std::move(fn.body->stmts[0].as<ExprStmt>().expr)};
}

// The bridge printed as a function declaration `bridge`, and the statement list after it.
std::string bridge_text(bool is_async, std::string_view src, size_t* statements_after = nullptr) {
  BridgeInput in = input_of(src);
  List<Stmt> stmts;
  // A statement that is already in the list shows that the builder appends the bridged call after
  // it and does not replace it.
  stmts.push_back(tk::expr_stmt(SourceSpan(), tk::call({.span = SourceSpan(),
                                                        .callee = tk::ident_expr({.span = SourceSpan(), .name = Atom("prepare")}),
                                                        .args = {}})));
  // The list is passed as a named variable because its size is read afterwards to see that the
  // builder extended it.
  Function fn = swift_make_bridge_function(is_async, in.params, std::move(in.call), std::move(in.return_type), stmts);
  if (statements_after) *statements_after = stmts.size();
  Module out;
  out.body.push_back(ModuleItem(Stmt(Decl(FnDecl{Ident{SourceSpan(), Atom("bridge"), false}, false, Box<Function>(std::move(fn))}))));
  return pass_test::print_module(out);
}

// The bridge of js.call(a) with a completion handler.
constexpr const char* kHandlerBridge =
    "function bridge(a: number, \n@argumentLabel(\"zekCompletionHandler\")\nzekCompletionHandler: (res: any?, err: any?) => void) {\n    prepare();\n    js.call(a).then((res)=>{\n        zekCompletionHandler(res, null);\n    }).catch((err)=>{\n        zekCompletionHandler(null, err);\n    });\n}\n";

// Either is_async or a Promise with a type argument leads to the handler form, which adds a
// parameter and drops the return type. A bare Promise with is_async false returns the call
// directly.
TEST(SwiftCompletionHandlers, BridgeFunctions) {
  pass_test::run_in_hygiene_scope([] {
    struct Case {
      const char* name;
      bool is_async;
      const char* src;
      const char* want;
    } cases[] = {
        {"plain: the body returns the call", false, "function f(a: number) { js.call(a); }",
         "function bridge(a: number) {\n    prepare();\n    return js.call(a);\n}\n"},
        {"a declared Promise<T> takes a completion handler and drops the type", false,
         "function f(a: number): Promise<string> { js.call(a); }", kHandlerBridge},
        {"an async function takes one whatever its type", true, "function f(a: number): string { js.call(a); }",
         kHandlerBridge},
        {"Promise without a type argument is plain and keeps its type", false, "function f(): Promise { js.call(); }",
         "function bridge(): Promise {\n    prepare();\n    return js.call();\n}\n"},
    };
    for (const Case& c : cases) {
      size_t after = 0;
      EXPECT_EQ(bridge_text(c.is_async, c.src, &after), c.want) << c.name;
      // Two is prepare() plus the one statement built around the bridged call, in both forms.
      EXPECT_EQ(after, 2u) << c.name << ": the given list is extended";
    }
  });
}

// The method name decides which handler slot is filled: then passes (res, null), while catch and
// finally both pass (null, err).
TEST(SwiftCompletionHandlers, CallbackCalls) {
  pass_test::run_in_hygiene_scope([] {
    for (auto [name, want] : {std::pair{"then", "p.then((res)=>{\n    zekCompletionHandler(res, null);\n});\n"},
                              {"catch", "p.catch((err)=>{\n    zekCompletionHandler(null, err);\n});\n"},
                              {"finally", "p.finally((err)=>{\n    zekCompletionHandler(null, err);\n});\n"}}) {
      Module out;
      out.body.push_back(ModuleItem(tk::expr_stmt(
          SourceSpan(), Box<Expr>(Expr(swift_completion_callback_call(
                            name, tk::ident_expr({.span = SourceSpan(), .name = Atom("p")})))))));
      EXPECT_EQ(pass_test::print_module(out), want) << name;
    }
  });
}

TEST(SwiftCompletionHandlers, ClassInstances) {
  pass_test::run_in_hygiene_scope([] {
    Module lit = pass_test::parse_module("({ x: 1, ...rest, y });", {.loose = true});
    // This refers into lit, which therefore has to outlive the loop. The same properties feed all
    // three calls, so building an instance must leave them intact.
    const auto& props = lit.body[0].as<Stmt>().as<ExprStmt>().expr->as<ParenExpr>().expr->as<ObjectLit>().props;
    for (auto [name, want] : {std::pair{"Point", "new Point({\n    x: 1,\n    ...rest,\n    y\n});\n"},
                              {"a.b.C", "new a.b.C({\n    x: 1,\n    ...rest,\n    y\n});\n"},
                              {"this.Model", "new this.Model({\n    x: 1,\n    ...rest,\n    y\n});\n"}}) {
      Module out;
      out.body.push_back(ModuleItem(tk::expr_stmt(
          SourceSpan(), Box<Expr>(swift_make_class_instance(SourceSpan(), name, std::nullopt, props)))));
      EXPECT_EQ(pass_test::print_module(out), want) << name;
    }
    // An empty property list still yields an argument, the empty object literal, and not new C().
    Module out;
    out.body.push_back(ModuleItem(tk::expr_stmt(SourceSpan(), Box<Expr>(swift_make_class_instance(SourceSpan(), "C", std::nullopt, {})))));
    EXPECT_EQ(pass_test::print_module(out), "new C({});\n") << "no properties";
  });
}

}  // namespace
}  // namespace zek::swift
