/*
 * Rewrites import sources, arrow bodies and literal-default bindings in place. An import source is
 * first joined to the importing module's directory, then expressed relative to the target's
 * directory; the two path helpers work on text alone and never touch the file system. The arrow
 * and binding rewrites share no state, and the first finishes the whole list before the second
 * starts.
 */
#include "transforms/common/ets_imports.h"

#include <vector>

#include "transforms/toolkit/build.h"
#include "utils/case_and_path.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

constexpr std::string_view kPluginEntry = "zeksdk/index.zek";
constexpr std::string_view kPluginEntryHarmony = "zeksdk/app-harmony/index.zek";

bool names_script_file(std::string_view src) {
  return src.ends_with(".ets") || src.ends_with(".js") || src.ends_with(".ts");
}

}  // namespace

std::string ets_path_join(std::string_view base, std::string_view appended) {
  // One leading slash is dropped so that the appended path lands below the base: "a" with "/b"
  // gives "a/b", while an empty base gives "b".
  if (appended.starts_with('/')) appended.remove_prefix(1);
  std::string out(base);
  if (!out.empty() && !out.ends_with('/')) out.push_back('/');
  out.append(appended);
  return out;
}

// The path without its last named or ".." component (trailing "." components dropped
// first). An empty path has no parent; it is taken as its own, so that a missing module
// or target path leaves the import relative to the root rather than failing.
std::string ets_path_parent(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  while (!parts.empty() && parts.back() == ".") parts.pop_back();
  // A ".." is dropped like a name, not resolved: the parent of "a/.." is "a", that of "/a" is "/",
  // and that of "a" is empty.
  if (!parts.empty()) parts.pop_back();
  std::string out = path.starts_with('/') ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.push_back('/');
    out.append(parts[i]);
  }
  return out;
}

void EtsImportPathRewriter::rewrite_import_decl(ImportDecl& n) {
  std::string_view src = n.src->value.str();
  if (!names_script_file(src)) return;
  std::string target = target_file_;
  // Swapped in a local copy before the parent is taken: "zeksdk/index.zek" then gives the
  // directory "zeksdk/app-harmony" instead of "zeksdk".
  if (std::string_view(target).ends_with(kPluginEntry)) {
    target.replace(target.size() - kPluginEntry.size(), kPluginEntry.size(), kPluginEntryHarmony);
  }
  std::string from_dir = ets_path_parent(target);
  std::string module_dir = ets_path_parent(ets_path_join(root_, module_file_));
  std::string dest = ets_path_join(module_dir, src);
  std::string rel = utils::relative_path_between(from_dir, dest);
  // Without a leading dot, a path such as "b/c.js" would read as a package name, not as a relative
  // import.
  if (rel.empty() || !rel.starts_with('.')) rel.insert(0, "./");
  n.src = Box<Str>(tk::str({.span = n.src->span, .value = Atom(rel)}));
}

void EtsImportPathRewriter::run(List<ModuleItem>& items) {
  for (auto& item : items) visit::visit_mut_with(item, *this);
}

void EtsImportScanner::block_arrow_body(ArrowExpr& n) {
  if (auto* e = n.body->get_if<Box<Expr>>()) {
    // The expression is moved out before the body that holds it is overwritten. The walk then
    // descends into the new block, so in x => y => x the inner arrow gets a block too.
    ReturnStmt ret{SourceSpan(), std::move(*e)};
    BlockStmt block{SourceSpan(), {}};
    block.stmts.push_back(Stmt(std::move(ret)));
    *n.body = ArrowBody(std::move(block));
  }
}

void EtsImportRewriter::annotate_literal_type(AssignPat& n) {
  auto* b = n.left->get_if<BindingIdent>();
  const auto* lit = n.right->get_if<Lit>();
  if (b && !b->type_ann && lit) {
    std::optional<TsKeywordKind> kind;
    if (lit->is<Str>()) kind = TsKeywordKind::TsStringKeyword;
    else if (lit->is<Number>()) kind = TsKeywordKind::TsNumberKeyword;
    else if (lit->is<Bool>()) kind = TsKeywordKind::TsBooleanKeyword;
    // Any other kind of literal leaves the kind unset and the binding untyped.
    if (kind) {
      b->type_ann = Box<TsTypeAnn>(
          TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsKeywordType{SourceSpan(), *kind}))});
    }
  }
}

void run_ets_import_passes(List<ModuleItem>& items) {
  EtsImportScanner scanner;
  for (auto& item : items) visit::visit_mut_with(item, scanner);
  EtsImportRewriter rewriter;
  for (auto& item : items) visit::visit_mut_with(item, rewriter);
}

}  // namespace zek::transforms
