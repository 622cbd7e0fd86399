/*
 * Appends a registration class to a module that declares a custom element. The pass looks through
 * the top-level items for the element's class, derives a name prefix and a tag from it, then
 * builds the new class as AST nodes from the inside out: call, statement, function, method, class.
 * A wrong element name, a false flag, no fitting class or an already present registration class
 * leaves the module untouched.
 */
#include "transforms/kotlin/custom_elements.h"

#include "transforms/toolkit/build.h"
#include "utils/case_and_path.h"
#include "utils/class_items.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// Loops until the ending is gone: KivTabElement gives KivTab, and a bare Element gives an empty
// string.
std::string strip_element_suffixes(std::string name) {
  while (name.ends_with("Element")) name.resize(name.size() - 7);
  return name;
}

Box<Expr> ident(std::string_view name) { return tk::ident_expr({.span = SourceSpan(), .name = Atom(name)}); }

}  // namespace

void KotlinCustomElementRegistrar::visit_mut_module_items(List<ModuleItem>& items) {
  if (!custom_elements_ || element_name_.size() < 4 || !element_name_.starts_with("kiv-")) return;
  const std::string expected = utils::to_pascal_case(element_name_) + "Element";
  std::optional<std::string> prefix;
  bool exact = false;
  // An exact match ends the search even when another fitting class came earlier; without one, the
  // first fitting class in module order is used.
  for (const ModuleItem& item : items) {
    const ClassDecl* c = utils::class_decl_of(item);
    if (!c) continue;
    std::string_view n = c->ident.sym.str();
    if (n.size() <= 6 || !n.starts_with("Kiv") || !n.ends_with("Element")) continue;
    if (n == expected) {
      prefix = strip_element_suffixes(std::string(n));
      exact = true;
      break;
    }
    if (!prefix) prefix = strip_element_suffixes(std::string(n));
  }
  if (!prefix) return;
  std::string tag;
  if (exact) {
    // Drops the four characters of "kiv-", so kiv-tab-bar registers as tab-bar.
    tag = element_name_.substr(4);
  } else {
    // The tag comes from the class here, not from element_name_, which matched no class.
    std::string_view rest = *prefix;
    if (rest.starts_with("Kiv")) rest.remove_prefix(3);
    tag = utils::camel_to_kebab_case(rest);
  }
  const std::string element_class = *prefix + "Element";
  const std::string register_class = *prefix + "ElementRegister";
  // Keeps the pass repeatable: a second run finds the class that the first one appended and adds
  // nothing.
  for (const ModuleItem& item : items) {
    const ClassDecl* c = utils::class_decl_of(item);
    if (c && c->ident.sym.str() == register_class) return;
  }
  // ExtElementRegister.registerElement("tag", ZEKAndroid.getKotlinClass(Element))
  Box<Expr> class_ref(Expr(CallExpr{SourceSpan(),
                                    CallTarget(tk::member({.span = SourceSpan(), .obj = ident("ZEKAndroid"), .prop = Atom("getKotlinClass")})),
                                    tk::args(ident(element_class)), std::nullopt}));
  Box<Expr> registration(Expr(CallExpr{
      SourceSpan(),
      CallTarget(tk::member({.span = SourceSpan(), .obj = ident("ExtElementRegister"), .prop = Atom("registerElement")})),
      tk::args(tk::str_expr({.span = SourceSpan(), .value = Atom(tag)}), std::move(class_ref)), std::nullopt}));
  List<Stmt> body;
  body.push_back(tk::expr_stmt(SourceSpan(), std::move(registration)));
  Function fn{List<Param>(), List<Decorator>(), SourceSpan(), BlockStmt{SourceSpan(), std::move(body)}, false, false,
              false, std::nullopt, std::nullopt};
  // The true after the method kind makes registerComponent static, so it is called without an
  // instance.
  ClassMethod method{SourceSpan(), PropKey(Ident{SourceSpan(), Atom("registerComponent"), false}),
                     Box<Function>(std::move(fn)), MethodKind::Method, true, std::nullopt, false, false, false};
  List<ClassMember> members;
  members.push_back(ClassMember(std::move(method)));
  Class cls{SourceSpan(), List<Decorator>(), std::move(members), List<ClassMember>(), std::nullopt, false,
            std::nullopt, std::nullopt, List<TsExprWithTypeArgs>()};
  ClassDecl decl{Ident{SourceSpan(), Atom(register_class), false}, false, Box<Class>(std::move(cls))};
  // Appending must wait until the loops over items are over, as it may move the elements they
  // refer to.
  items.push_back(ModuleItem(Stmt(Decl(std::move(decl)))));
}

void register_custom_element(Module& module, std::string element_name, bool custom_elements) {
  KotlinCustomElementRegistrar pass(std::move(element_name), custom_elements);
  pass.visit_mut_module_items(module.body);
}

}  // namespace zek::kotlin
