#include "bundler/finalize_fold.h"

#include <filesystem>

namespace zek::bundler {

using namespace zek::ast;

std::vector<std::string> path_components(std::string_view path) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && !out.empty() && out.back() != "..") {
      out.pop_back();
      continue;
    }
    out.emplace_back(part);
  }
  return out;
}

std::string relative_path(std::string_view from, std::string_view to) {
  const std::vector<std::string> a = path_components(from);
  const std::vector<std::string> b = path_components(to);
  size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  std::string out;
  auto add = [&](std::string_view part) {
    if (!out.empty()) out += '/';
    out += part;
  };
  for (size_t i = common; i < a.size(); ++i) add("..");
  for (size_t i = common; i < b.size(); ++i) add(b[i]);
  return out;
}

std::string hashed_file_name(std::string_view path, std::string_view hash) {
  const std::filesystem::path p{std::string(path)};
  std::string name = p.stem().string() + "-" + std::string(hash) + p.extension().string();
  return (p.parent_path() / name).string();
}

void RenamedFileTable::insert(std::string_view old_path, std::string new_path) {
  table_.insert_or_assign(path_components(old_path), std::move(new_path));
}

const std::string* RenamedFileTable::find(std::string_view path) const {
  auto it = table_.find(path_components(path));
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
    if (rel.empty() || rel.front() != '.') rel = "./" + rel;
    import->src->value = Atom(rel);
  }
}

}  // namespace zek::bundler
