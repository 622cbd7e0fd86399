/*
 * Builds the Android registration call from the inside out: the dotted callee grows by one member
 * access at a time, and both class names are wrapped in a runtime lookup of their Java class.
 */
#include "transforms/components/registration.h"

#include <string>

#include "transforms/components/shapes.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::components {

using namespace zek::ast;

namespace {

// ZEKAndroid.getJavaClass(name)
Box<Expr> java_class(std::string_view name) {
  return call_expr(member_expr(name_expr("ZEKAndroid"), "getJavaClass"), tk::args(name_expr(name)));
}

}  // namespace

Stmt make_component_register_stmt(std::string_view name, std::string_view component_class,
                                  std::string_view element_class) {
  Box<Expr> callee = name_expr("io");
  // Each pass makes the callee so far the object of the next access, so the parts must stay in
  // path order; the last one ends up outermost, as the method called.
  for (std::string_view part : {"tarvex", "kivapp", "KivSDKEngine", "registerKivComponent"})
    callee = member_expr(std::move(callee), part);
  return tk::expr_stmt(SourceSpan(), call_expr(std::move(callee), tk::args(str_expr(name), java_class(component_class),
                                                                          java_class(element_class))));
}

}  // namespace zek::components
