/*
 * Two read-only lookups in the syntax tree: both test node kinds one layer at a time, give null at
 * the first mismatch, and return pointers into the caller's node, valid only while that node
 * lives.
 */
#include "utils/class_items.h"

namespace zek::utils {

using namespace zek::ast;

const ClassDecl* class_decl_of(const ModuleItem& item) {
  const Decl* decl = nullptr;
  if (const auto* s = item.get_if<Stmt>()) decl = s->get_if<Decl>();
  else if (const auto* md = item.get_if<ModuleDecl>()) {
    if (const auto* e = md->get_if<ExportDecl>()) decl = &e->decl;
  }
  return decl ? decl->get_if<ClassDecl>() : nullptr;
}

const Ident* heritage_name(const Expr& e) {
  if (const auto* id = e.get_if<Ident>()) return id;
  const auto* call = e.get_if<CallExpr>();
  const auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
  return callee ? (*callee)->get_if<Ident>() : nullptr;
}

}  // namespace zek::utils
