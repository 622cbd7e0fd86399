#include "transforms/common/import_paths.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "utils/case_and_path.h"

namespace zek::transforms {

using namespace zek::ast;
namespace fs = std::filesystem;

std::optional<std::string> resolve_import_alias(const ImportAliasTable& aliases, std::string_view source) {
  if (aliases.empty()) return std::nullopt;
  if (auto it = aliases.find(Atom(source)); it != aliases.end()) return std::string(it->second.str());
  // Several keys can begin one source ("@lib" and "@lib/ui" for "@lib/ui/button"): the most
  // specific, the longest, is the one meant, whatever order the table was written in.
  const std::pair<Atom, Atom>* best = nullptr;
  for (const auto& entry : aliases) {
    std::string_view key = entry.first.str();
    if (!source.starts_with(key)) continue;
    if (!best || key.size() > best->first.str().size()) best = &entry;
  }
  if (!best) return std::nullopt;
  std::string out(best->second.str());
  out.append(source.substr(best->first.str().size()));
  return out;
}

ImportPathResolver::ImportPathResolver(const ImportPathContext& ctx) : ctx_(ctx) {
  module_dir_ = fs::path(ctx.module_path).parent_path().generic_string();
}

bool ImportPathResolver::inside_root(std::string_view path, bool from_root) const {
  fs::path root = fs::path(ctx_.root).lexically_normal();
  fs::path base = from_root ? root : fs::path(module_dir_);
  fs::path full = (base / fs::path(path)).lexically_normal();
  // Compared by components, so "/p/src2" is not inside "/p/src".
  auto r = root.begin(), f = full.begin();
  for (; r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // the trailing separator's empty component
    if (f == full.end() || *r != *f) return false;
  }
  return true;
}

void ImportPathResolver::resolve_source(Str& src) {
  std::string text(src.value.str());
  bool changed = false;
  auto fail = [&](std::string_view written) {
    errors.push_back({src.span, fmt::format("import source \"{}\" leads outside the project root", written)});
  };
  if (auto aliased = resolve_import_alias(ctx_.aliases, text)) {
    // An alias that gives a relative or absolute path must still name a file of the project.
    bool is_path = aliased->starts_with('.') || aliased->starts_with('/');
    if (is_path && !inside_root(*aliased, false)) return fail(text);
    text = std::move(*aliased);
    changed = true;
  }
  if (text.size() >= 2 && text.starts_with("@/")) {
    std::string_view rest = std::string_view(text).substr(2);
    if (!inside_root(rest, true)) return fail(src.value.str());
    std::string joined = (fs::path(ctx_.root) / fs::path(rest)).generic_string();
    std::string rel = utils::relative_path_between(module_dir_, joined);
    text = !rel.empty() && rel.front() == '.' ? rel : "./" + rel;
    changed = true;
  }
  if (changed) {
    src.value = Atom(text);
    src.raw.reset();
  }
}

visit::Flow ImportPathResolver::enter_import_decl(ImportDecl& n) {
  resolve_source(*n.src);
  if (ctx_.target != TargetLanguage::Swift || n.specifiers.empty()) return visit::Flow::Skip;
  std::string_view s = n.src->value.str();
  if (s.starts_with("@/") || s.find('/') != s.npos || s.find('.') != s.npos) return visit::Flow::Skip;
  // A bare module name is a native module: only renamed bindings need a declaration of their own.
  // A namespace or default name the module reads stays, to be refused where the Swift chain
  // finds it (no Swift import binds it).
  std::erase_if(n.specifiers, [&](const ImportSpec& spec) {
    const auto* named = spec.get_if<ImportNamedSpecifier>();
    if (named) return !named->imported;
    return std::ranges::none_of(read_unbound, [&](const UnboundImport& u) { return u.spec == &spec; });
  });
  return visit::Flow::Skip;
}

visit::Flow ImportPathResolver::enter_named_export(NamedExport& n) {
  if (n.src) resolve_source(**n.src);
  return visit::Flow::Skip;
}

visit::Flow ImportPathResolver::enter_export_all(ExportAll& n) {
  resolve_source(*n.src);
  return visit::Flow::Skip;
}

std::vector<ImportPathError> resolve_import_paths(List<ModuleItem>& items, const ImportPathContext& ctx) {
  ImportPathResolver pass(ctx);
  if (ctx.target == TargetLanguage::Swift) pass.read_unbound = read_unbound_swift_imports(items);
  for (auto& item : items) visit::visit_mut_with(item, pass);
  return std::move(pass.errors);
}

}  // namespace zek::transforms
