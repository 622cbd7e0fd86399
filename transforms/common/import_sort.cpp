/*
 * Moves imports to the front of a module, ordered by a text key rendered from each one. A first
 * pass checks whether the items are already in that order and, if so, leaves the list untouched.
 * Otherwise the items are split into keyed imports and the rest, the imports are sorted, and the
 * list is refilled.
 */
#include "transforms/common/import_sort.h"

#include <algorithm>

namespace zek::transforms {

using namespace zek::ast;

namespace {

std::string_view name_text(const IdentOrStr& n) {
  if (const auto* id = n.get_if<Ident>()) return id->sym.str();
  return n.as<Str>().value.str();
}

const ImportDecl* as_import(const ModuleItem& item) {
  const auto* decl = item.get_if<ModuleDecl>();
  return decl ? decl->get_if<ImportDecl>() : nullptr;
}

}  // namespace

std::string import_order_key(const ImportDecl& decl) {
  const std::string_view src = decl.src->value.str();
  std::string key;
  bool named_by_source = false;
  if (decl.specifiers.size() == 1) {
    if (const auto* d = decl.specifiers[0].get_if<ImportDefaultSpecifier>()) {
      const std::string_view local = d->local.sym.str();
      // For Button from 'android.widget.Button', the source has 21 characters and the name 6, so
      // the character at index 14 must be a dot. The size test comes first and keeps that index
      // from wrapping below zero.
      named_by_source = src.size() > local.size() && src.ends_with(local) && src[src.size() - local.size() - 1] == '.';
    }
  }
  if (!named_by_source) {
    for (size_t i = 0; i < decl.specifiers.size(); ++i) {
      if (i > 0) key += ", ";
      const ImportSpec& s = decl.specifiers[i];
      if (const auto* n = s.get_if<ImportNamedSpecifier>()) {
        if (n->imported) {
          key += name_text(*n->imported);
          key += " as ";
        }
        key += n->local.sym.str();
      } else if (const auto* d = s.get_if<ImportDefaultSpecifier>()) {
        key += d->local.sym.str();
      } else {
        key += "* as ";
        key += s.as<ImportStarAsSpecifier>().local.sym.str();
      }
    }
  }
  // An import without specifiers, or one named by its source, has a key that starts with this
  // space, which sorts before letters.
  key += " from '";
  key += src;
  key += "';";
  return key;
}

namespace {

// Whether the imports already come first, in the order the sort gives (a stable sort of them
// by key then leaves every item where it is): nearly every module, and all without imports.
bool imports_in_order(const List<ModuleItem>& items) {
  size_t i = 0;
  std::string last;
  for (; i < items.size(); ++i) {
    const ImportDecl* import = as_import(items[i]);
    if (!import) break;
    std::string key = import_order_key(*import);
    // Equal keys pass, as a stable sort would not swap them.
    if (i > 0 && key < last) return false;
    last = std::move(key);
  }
  // An import after the first other item would have to move, so the list is not in order.
  for (; i < items.size(); ++i)
    if (as_import(items[i])) return false;
  return true;
}

}  // namespace

void sort_module_items(List<ModuleItem>& items) {
  if (imports_in_order(items)) return;
  std::vector<std::pair<std::string, ModuleItem>> imports;
  List<ModuleItem> rest;
  rest.reserve(items.size());
  for (auto& item : items) {
    // The key is rendered before emplace_back moves the item that i points into.
    if (const ImportDecl* i = as_import(item)) imports.emplace_back(import_order_key(*i), std::move(item));
    else rest.push_back(std::move(item));
  }
  // Byte order: std::string compares as unsigned bytes, a prefix first.
  std::stable_sort(imports.begin(), imports.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  items.clear();
  items.reserve(imports.size() + rest.size());
  for (auto& [key, item] : imports) items.push_back(std::move(item));
  for (auto& item : rest) items.push_back(std::move(item));
}

}  // namespace zek::transforms
