/*
 * Turns tags found in leading comments into changes of the tree. The annotator looks comments up
 * by a node's start position, so a declaration's tags are found only if its span is intact.
 * Properties get an initial value or a type parameter, and aliases a longer name; the pass also
 * notes in uses_serialized_name that an import is needed, which annotate_doc_comments adds after
 * the walk.
 */
#include "transforms/common/doc_comments.h"

#include "common/unicode.h"
#include "common/utf8.h"
#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

constexpr std::string_view kSerializedNameImport = "io.tarvex.zek.gson.annotations.SerializedName";

// Goes by decoded characters, not bytes, so white space of several bytes is dropped whole.
std::string_view drop_leading_white_space(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t next = i;
    char32_t c = utf8::decode(text, next);
    if (!unicode::is_white_space(c)) break;
    i = next;
  }
  return text.substr(i);
}

std::optional<bool> default_tag_value(std::string_view text) {
  size_t at = text.find("@default ");
  if (at == std::string_view::npos) return std::nullopt;
  // 9 is the length of "@default ". Only the start of the rest is compared, so `@default true, if
  // unset` gives true.
  std::string_view rest = drop_leading_white_space(text.substr(at + 9));
  if (rest.starts_with("true")) return true;
  if (rest.starts_with("false")) return false;
  return std::nullopt;
}

bool has_both(std::string_view text, std::string_view a, std::string_view b) {
  return text.find(a) != std::string_view::npos && text.find(b) != std::string_view::npos;
}

}  // namespace

void DocCommentAnnotator::annotate_property_signature(TsPropertySignature& n) {
  visit::visit_mut_children_with(n, *this);
  auto comments = comments_.get_leading(n.span.lo);
  if (comments.empty()) return;
  for (const auto& c : comments) {
    auto value = default_tag_value(c.text.str());
    // The first comment with a readable value decides; others are passed over.
    if (!value) continue;
    n.init = Box<Expr>(Expr(Lit(Bool{SourceSpan(), *value})));
    break;
  }
  for (const auto& c : comments) {
    std::string_view text = c.text.str();
    if (text.find("@JSON_FIELD") == std::string_view::npos) continue;
    size_t open = text.find('"');
    size_t close = open == std::string_view::npos ? open : text.find('"', open + 1);
    if (close == std::string_view::npos) break;
    uses_serialized_name = true;
    std::string name = "SerializedName_";
    // For `@JSON_FIELD("id")` open is 12 and close 15, so 2 characters are taken:
    // SerializedName_id.
    name.append(text.substr(open + 1, close - open - 1));
    TsTypeParamDecl params{SourceSpan(), {}};
    params.params.push_back(TsTypeParam{SourceSpan(), tk::ident({.span = SourceSpan(), .name = Atom(name)}), false, false, false,
                                        std::nullopt, std::nullopt});
    n.type_params = Box<TsTypeParamDecl>(std::move(params));
    break;
  }
}

void DocCommentAnnotator::apply_implements_tags(TsTypeAliasDecl& n, SourcePos at) {
  if (target_ != TargetLanguage::Swift || !n.type_ann->is<TsTypeLit>()) return;
  auto comments = comments_.get_leading(at);
  for (const auto& c : comments) {
    if (!has_both(c.text.str(), "@implements", "{Codable}")) continue;
    n.id.sym = Atom(n.id.sym.to_string() + ":Codable");
    break;
  }
  // A separate loop, so both suffixes can apply, in fixed order: `Foo:Codable:JSExport`, whichever
  // tag comes first.
  for (const auto& c : comments) {
    if (!has_both(c.text.str(), "@implements", "{JSExport}")) continue;
    n.id.sym = Atom(n.id.sym.to_string() + ":JSExport");
    break;
  }
}

void DocCommentAnnotator::annotate_type_alias(TsTypeAliasDecl& n) {
  if (n.type_params) visit::visit_mut_with(**n.type_params, *this);
  visit::visit_mut_with(*n.type_ann, *this);
  apply_implements_tags(n, n.span.lo);
}

void DocCommentAnnotator::annotate_export_decl(ExportDecl& n) {
  visit::visit_mut_children_with(n, *this);
  // Comments before `export` belong to the export's start, not to the alias inside it, so that
  // position is looked up as well.
  if (auto* alias = n.decl.get_if<Box<TsTypeAliasDecl>>()) apply_implements_tags(**alias, n.span.lo);
}

ModuleItem make_default_import_decl(std::optional<Atom> local, std::string_view source) {
  ImportDecl decl;
  if (local) decl.specifiers.push_back(ImportSpec(ImportDefaultSpecifier{SourceSpan(), tk::ident({.span = SourceSpan(), .name = *local})}));
  decl.src = Box<Str>(tk::str({.span = SourceSpan(), .value = Atom(source)}));
  return ModuleItem(ModuleDecl(std::move(decl)));
}

void annotate_doc_comments(const CommentStore& comments, TargetLanguage target, List<ModuleItem>& items) {
  // Every tag is read from a comment: a module without any has nothing to annotate.
  if (comments.empty()) return;
  DocCommentAnnotator pass(comments, target);
  for (auto& item : items) visit::visit_mut_with(item, pass);
  if (pass.uses_serialized_name && target == TargetLanguage::Kotlin) {
    // Inserting during the loop above would invalidate its iterators; here one import serves every
    // tagged property.
    items.insert(items.begin(), make_default_import_decl(Atom("SerializedName"), kSerializedNameImport));
  }
}

}  // namespace zek::transforms
