// The printer frame: modules and their items, comments, and the list steps.
#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "ast/span.h"
#include "codegen/js/emitter.h"
#include "common/diagnostics.h"

namespace zek::codegen {

using namespace zek::ast;

JsEmitter::JsEmitter(std::shared_ptr<const SourceFileMap> files, std::unique_ptr<BasicTextWriter> writer,
                     std::shared_ptr<CommentStore> comments, EmitterConfig config)
    : owned_writer_(std::move(writer)),
      wr_(*owned_writer_),
      files_(std::move(files)),
      comments_(std::move(comments)),
      cfg_(config) {
  // With a limit of 0 no name is shorter than it, so emit_ident_any sends names that are not plain
  // words through emit_ident_text, which does the ASCII escaping.
  if (cfg_.ascii_only) plain_name_limit_ = 0;
}

namespace {
// What too_deep_at throws, with the place of the node the print stopped at; only
// emit_module catches it.
struct TooDeepToPrint {
  SourcePos at;
};
}  // namespace

void JsEmitter::too_deep_at_pos(SourcePos pos) { throw TooDeepToPrint{pos}; }

EmitResult JsEmitter::emit_module(const Module& m) {
  try {
    // The whole module is printed in one run of the writer: its text's length is set at the end
    // (also when the print stops).
    BasicTextWriter::Run run(wr_.basic());
    // emit_ident and emit_lit take their short paths when comments_ is null, so a store with
    // nothing in it is let go before the first item.
    drop_comments_if_empty();
    comments_at(m.span.lo);
    if (m.body.empty() && m.span.lo.value != 0) wr_.add_source_pos(m.span.lo);
    for (const ModuleItem& item : m.body) emit_module_item(item);
    trailing_at(m.span.hi, true);
    if (!cfg_.omit_last_semi) commit();
  } catch (const TooDeepToPrint& stop) {
    // The text written so far stays; the chains left open are let go.
    chain_nodes_.clear();
    const char* message = StackGuard::too_deep().error().message;
    if (stop.at.value == 0 || stop.at.is_reserved() || !files_) return std::unexpected(EmitError{message});
    auto loc = files_->lookup_char_pos(stop.at);
    if (!loc || !loc->file) return std::unexpected(EmitError{message});
    return std::unexpected(
        EmitError{fmt::format("{} (at {}:{}:{})", message, loc->file->name().display(), loc->line, loc->col + 1)});
  }
  return {};
}

void JsEmitter::emit_module_item(const ModuleItem& item) {
  comments_before(item);
  if (const Stmt* s = item.get_if<Stmt>()) {
    emit_stmt(*s);
    return trailing_after(item);
  }
  const ModuleDecl& d = item.as<ModuleDecl>();
  switch (d.kind()) {
    case ModuleDecl::Kind::Import: emit_import_decl(d.as<ImportDecl>()); break;
    case ModuleDecl::Kind::ExportDecl: emit_export_decl(d.as<ExportDecl>()); break;
    case ModuleDecl::Kind::ExportNamed: emit_named_export(d.as<NamedExport>()); break;
    case ModuleDecl::Kind::ExportDefaultDecl: emit_export_default_decl(d.as<ExportDefaultDecl>()); break;
    case ModuleDecl::Kind::ExportDefaultExpr: emit_export_default_expr(d.as<ExportDefaultExpr>()); break;
    case ModuleDecl::Kind::ExportAll: emit_export_all(d.as<ExportAll>()); break;
    case ModuleDecl::Kind::TsImportEquals: emit_ts_import_equals_decl(*d.as<Box<TsImportEqualsDecl>>()); break;
    case ModuleDecl::Kind::TsExportAssignment: emit_ts_export_assignment(d.as<TsExportAssignment>()); break;
    case ModuleDecl::Kind::TsNamespaceExport: emit_ts_namespace_export_decl(d.as<TsNamespaceExportDecl>()); break;
  }
  trailing_after(item);
  return opt_line();
}

void JsEmitter::emit_comment(const Comment& c) {
  if (c.kind == CommentKind::Block) {
    if (c.span.lo.value != 0) wr_.add_source_pos(c.span.lo);
    wr_.write_comment("/*");
    wr_.write_comment(c.text.str());
    // The second point belongs to the closing mark, two characters before the end: a comment from
    // 10 to 20 gets points at 10 and 18. The test keeps the subtraction above 0.
    if (c.span.hi.value > 2) wr_.add_source_pos(c.span.hi - 2);
    wr_.write_comment("*/");
    return opt_space();
  }
  if (c.span.lo.value != 0) wr_.add_source_pos(c.span.lo);
  wr_.write_comment("//");
  wr_.write_comment(c.text.str());
  if (c.span.hi.value != 0) wr_.add_source_pos(c.span.hi);
  // The break is asked for whatever the minify setting, since code on the same line would become
  // part of the comment.
  wr_.write_line();
}

// Taking a list removes it from the store, so a comment is printed once even when several nodes
// start at the same position. With at_end, p is an exclusive end and the lookup is for the last
// character before it.
void JsEmitter::emit_leading_comments(SourcePos p, bool at_end) {
  if (p.value == 0 || !comments_) return;
  SourcePos at = at_end ? p - 1 : p;
  auto list = comments_->take_leading(at);
  if (!list) return;
  // The list is already in hand, so the store can be let go here. comments_ may be null
  // afterwards, and callers that go on using it must test it again.
  drop_comments_if_empty();
  for (const Comment& c : *list) emit_comment(c);
}

void JsEmitter::emit_trailing_comments(SourcePos p, bool space_before) {
  if (p.value == 0 || !comments_) return;
  auto list = comments_->take_trailing(p);
  if (!list) return;
  drop_comments_if_empty();
  for (const Comment& c : *list) {
    if (space_before && !cfg_.minify) wr_.write_comment(" ");
    emit_comment(c);
  }
}

// Walks the held positions from `from` up to but not including `to`: with 5 and 9 as bounds,
// comments at 5 are printed and those at 9 stay. comments_ must not be null on entry.
void JsEmitter::emit_comments_held_between(SourcePos from, SourcePos to) {
  for (uint32_t at = comments_->next_held_from(from); at < to.value;) {
    const SourcePos pos(at);
    if (comments_->has_leading(pos)) {
      if (!cfg_.minify) wr_.write_comment(" ");
      emit_leading_comments(pos, false);
    }
    if (comments_ && comments_->has_trailing(pos)) emit_trailing_comments(pos, true);
    if (!comments_) return;
    at = comments_->next_held_from(SourcePos(at + 1));
  }
}

void JsEmitter::emit_trailing_comma(SourceSpan parent, ListFormat format) {
  bool due = false;
  if (format.has(ListFormat::AlwaysTrailingComma)) {
    due = true;
  } else if (format.has(ListFormat::KeepTrailingComma) && !parent.is_generated() && files_) {
    if (auto text = files_->span_to_snippet(parent); text && text->text.size() >= 3) {
      // The last character is the closing bracket, and the white space before it is skipped: `[a,
      // ]` becomes `[a,` and ends in a comma, so one is due.
      std::string_view t = text->text.substr(0, text->text.size() - 1);
      while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
      due = !t.empty() && t.back() == ',';
    }
  }
  if (due && !(format.has(ListFormat::TrailingCommaOptionalWhenMinified) && cfg_.minify)) {
    opt_spaced(", ");
  }
}

// Pieces between spaces go out one by one: ", " writes the comma alone, and " =" writes an empty
// piece and then the equals sign.
void JsEmitter::write_without_spaces(std::string_view text) {
  while (!text.empty()) {
    const size_t space = text.find(' ');
    wr_.write_punct(text.substr(0, space));
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
}

// The lookup is at the closing bracket, hi - 1, the position emit_leading_comments uses with
// at_end. Generated spans have no such place and count as having no comments.
bool JsEmitter::no_comments_before_close(SourceSpan span) const {
  if (span.lo.value >= SourcePos::kReservedStart || (span.lo.value == 0 && span.hi.value == 0)) return true;
  if (!comments_) return true;
  return !comments_->has_leading(span.hi - 1);
}

void reserve_for_print(const Module& m, std::string& out, std::vector<SourceMapEntry>* entries) {
  // Printed text is about as long as its source; room for a little more.
  BasicTextWriter(out, entries).reserve_for(m.span, 9);
}

std::expected<void, EmitError> print_js_module(const Module& m, std::string& out, std::vector<SourceMapEntry>* entries,
                                               std::shared_ptr<const SourceFileMap> files,
                                               std::shared_ptr<CommentStore> comments, EmitterConfig config) {
  reserve_for_print(m, out, entries);
  auto writer = std::make_unique<BasicTextWriter>(out, entries);
  // Moving the unique_ptr does not move the writer itself, and e keeps it alive to the end of the
  // function, so this reference still holds after the move.
  const BasicTextWriter& basic = *writer;
  JsEmitter e(std::move(files), std::move(writer), std::move(comments), config);
  ZEK_EMIT(e.emit_module(m));
  if (basic.points_overflowed()) return std::unexpected(EmitError{kPointsOverflowMessage});
  return {};
}

}  // namespace zek::codegen
