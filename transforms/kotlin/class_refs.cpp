/*
 * Replaces one-argument platform calls that ask for a class or function reference with a single
 * identifier whose text is the Kotlin reference, so `ZEKAndroid.getJavaClass("Foo")` becomes
 * `Foo::class.java`. Calls of another shape or method name stay as they are.
 */
#include "transforms/kotlin/class_refs.h"

namespace zek::kotlin {

using namespace zek::ast;

// Runs after the children, so an argument that was itself such a call is already an identifier
// here.
void ClassRefRewriter::leave_expr(Expr& n) {
  auto* call = n.get_if<CallExpr>();
  if (!call || call->args.size() != 1) return;
  const auto* callee = call->callee.get_if<Box<Expr>>();
  if (!callee) return;
  const auto* member = (*callee)->get_if<MemberExpr>();
  if (!member) return;
  const auto* prop = member->prop.get_if<Ident>();
  const auto* obj = member->obj->get_if<Ident>();
  // Any object named with the platform prefix (ZEKAndroid, ZEKAndroidHelper...) answers.
  if (!prop || !obj || !obj->sym.str().starts_with("ZEKAndroid")) return;
  std::string text;
  const Expr& arg = *call->args[0].expr;
  if (const auto* id = arg.get_if<Ident>()) {
    text = id->sym.str();
  } else if (const auto* lit = arg.get_if<Lit>(); lit && lit->is<Str>()) {
    text = lit->as<Str>().value.str();
  }
  // Empty for an argument that is neither an identifier nor a string, and for an empty string.
  if (text.empty()) return;
  std::string_view name = prop->sym.str();
  std::string made;
  if (name == "getKotlinClass") made = text + "::class";
  else if (name == "getJavaClass") made = text + "::class.java";
  else if (name == "getKotlinFunction") made = "::" + text;
  else return;
  n = Expr(Ident{SourceSpan(), Atom(made), false});
}

void rewrite_class_refs(Module& module) {
  ClassRefRewriter pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
