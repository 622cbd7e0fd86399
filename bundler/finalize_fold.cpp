/*
 * Redirects a bundle's top-level imports to files that were renamed. The table files each new path
 * under the normalized components of the old one, so lookups do not depend on how a path is
 * spelled. The rewrite resolves an import from the bundle's entry module, looks the result up
 * there and writes the new path relative to the entry's directory.
 */
#include "bundler/finalize_fold.h"

#include <filesystem>

#include "utils/case_and_path.h"

namespace zek::bundler {

using namespace zek::ast;

std::string relative_path(std::string_view from, std::string_view to) {
  return utils::relative_path_between(from, to, true);
}

std::string hashed_file_name(std::string_view path, std::string_view hash) {
  const std::filesystem::path p{std::string(path)};
  // Only the last extension is split off: `out/a.d.ts` with hash `x1` gives `out/a.d-x1.ts`.
  std::string name = p.stem().string() + "-" + std::string(hash) + p.extension().string();
  return (p.parent_path() / name).string();
}

std::vector<std::string> RenamedFileTable::key_of(std::string_view path) {
  std::vector<std::string> key;
  // The key owns copies of the components, since the table outlives `path`.
  for (std::string_view c : utils::normalized_components(path)) key.emplace_back(c);
  return key;
}

void RenamedFileTable::insert(std::string_view old_path, std::string new_path) {
  table_.insert_or_assign(key_of(old_path), std::move(new_path));
}

const std::string* RenamedFileTable::find(std::string_view path) const {
  auto it = table_.find(key_of(path));
  return it == table_.end() ? nullptr : &it->second;
}

void fold_renamed_imports(Module& module, const SourceName& base, const RenamedFileTable& renamed,
                          const loader::ModuleResolver& resolver) {
  if (renamed.empty() || !base.is_real()) return;
  const std::filesystem::path base_path{base.text()};
  const std::string base_dir = base_path.has_parent_path() ? base_path.parent_path().string() : base.text();
  for (ModuleItem& item : module.body) {
    auto* decl = item.get_if<ModuleDecl>();
    auto* import = decl ? decl->get_if<ImportDecl>() : nullptr;
    if (!import) continue;
    auto resolved = resolver.resolve(base, import->src->value.str());
    if (!resolved || !resolved->is_real()) continue;
    const std::string* target = renamed.find(resolved->text());
    if (!target) continue;
    std::string rel = relative_path(base_dir, *target);
    // A bare `sub/b.js` would read as a package name, so it becomes `./sub/b.js`.
    if (rel.empty() || rel.front() != '.') rel = "./" + rel;
    import->src->value = Atom(rel);
  }
}

}  // namespace zek::bundler
