// The frame of the Kotlin emitter: module items, source comments and the list steps.
#include <algorithm>

#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "common/diagnostics.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

namespace {

bool starts_with_word(std::string_view text, std::string_view word) {
  if (!text.starts_with(word)) return false;
  if (text.size() == word.size()) return true;
  const char next = text[word.size()];
  return !(next == '_' || next == '$' || (next >= '0' && next <= '9') || (next >= 'a' && next <= 'z') ||
           (next >= 'A' && next <= 'Z') || static_cast<unsigned char>(next) >= 0x80);
}

// Kotlin goes on with an expression over a line break after a binary operator, an opening
// bracket or a comma (a `!` may be the source's non-null mark, after which it does not), and
// before `.`, `?.`, `?:`, `&&`, `||` and `as`; a line that starts with any other operator, or
// with the `(` of a call or the `[` of an index, is a statement of its own. A conditional is
// printed as an `if`, whose condition stands in parentheses.
bool line_break_continues(char before, std::string_view after) {
  if (before != '\0' && std::string_view("+-*/%<>=&|^~?:,([{").find(before) != std::string_view::npos) return true;
  if (after.empty()) return true;
  switch (after[0]) {
    case '&': return after.starts_with("&&");
    case '|': return after.starts_with("||");
    case '(':
    case '[':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '<':
    case '>':
    case '=':
    case '!':
    case '^':
    case '~': return false;
    default: return !starts_with_word(after, "instanceof") && !starts_with_word(after, "in");
  }
}

}  // namespace

KotlinEmitter::KotlinEmitter(std::unique_ptr<BasicTextWriter> writer, CommentStore* comments,
                             const SourceFileMap* source_map, EmitterConfig config)
    : PrinterFrame(std::move(writer), comments, source_map,
                   // The Kotlin text ends the line after every comment, a block comment too.
                   {.minify = config.minify,
                    .block_comment_ends_line = true,
                    .jsx_text_as_written = true,
                    .block_comments_nest = true,
                    .line_break_continues = line_break_continues}),
      config_(config) {
  fit_form_cache(0);
}

// Every entry of the emitter prints inside a run (nested in the module's, when printed
// from emit_module_body).
EmitResult KotlinEmitter::emit_module_item(const ModuleItem& item) {
  return caught([&] {
    BasicTextWriter::Run run(*w_.basic());
    module_item(item);
  });
}

EmitResult KotlinEmitter::emit_stmt(const Stmt& s) {
  return caught([&] {
    BasicTextWriter::Run run(*w_.basic());
    emit_stmt_in(s);
  });
}

EmitResult KotlinEmitter::emit_module_body(const Module& module) {
  return caught([&] {
    BasicTextWriter::Run run(*w_.basic());
    // Kotlin text runs a little longer than its source.
    w_.basic()->reserve_for(module.span, 10);
    leading_comments(module.span.lo, false);
    if (module.body.empty()) mark(module.span.lo);
    // A plain loop: a module of many thousand statements costs no stack.
    for (const auto& item : module.body) module_item(item);
    trailing_comments(module.span.hi, true);
    if (!config_.omit_last_semi) w_.commit_pending_semi();
    mark(module.span.hi);
  });
}

void KotlinEmitter::module_item(const ModuleItem& item) {
  // Without comments a statement needs no span: it is the item.
  if (!comments_) [[likely]] {
    if (const auto* s = item.get_if<Stmt>()) return emit_stmt_in(*s);
  }
  if (const auto* s = item.get_if<Stmt>()) {
    SourceSpan sp = span_of(*s);
    if (no_comments_in(sp)) return without_store([&] { return emit_stmt_in(*s); });
    leading_comments(sp.lo, false);
    emit_stmt_in(*s);
    return trailing_comments(sp.hi, true);
  }
  const auto& d = item.as<ModuleDecl>();
  SourceSpan sp = span_of(d);
  if (comments_ && no_comments_in(sp)) return without_store([&] { return module_item(item); });
  leading_comments(sp.lo, false);
  emit_module_decl(d);
  trailing_comments(sp.hi, true);
  if (!config_.minify) line();
}

EmitResult KotlinEmitter::emit_leading_comments(SourcePos pos, bool is_end) {
  return caught([&] {
    BasicTextWriter::Run run(*writer_);
    leading_comments(pos, is_end);
  });
}

EmitResult KotlinEmitter::emit_trailing_comments(SourcePos pos, bool space_before) {
  return caught([&] {
    BasicTextWriter::Run run(*writer_);
    trailing_comments(pos, space_before);
  });
}

bool KotlinEmitter::source_breaks(SourcePos from, SourcePos to) const {
  if (!source_map_ || from.value == 0 || to.value <= from.value || to.value >= SourcePos::kReservedStart) return false;
  // A short stretch is read; a long one (the whole of a literal split into parts, asked for
  // each part) is answered from the line table and the carriage returns, so that asking costs
  // no more than the stretch's lines.
  if (to.value - from.value <= 256) {
    auto snippet = source_map_->span_to_snippet(SourceSpan(from, to));
    return snippet && snippet->text.find_first_of("\n\r") != std::string_view::npos;
  }
  if (!breaks_file_ || !breaks_file_->contains(from)) {
    breaks_file_ = source_map_->lookup_source_file(from);
    carriage_returns_.clear();
    if (!breaks_file_) return false;
    const std::string_view text = breaks_file_->text();
    for (size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i + 1))
      carriage_returns_.push_back(static_cast<uint32_t>(i));
  }
  const SourceFile& file = *breaks_file_;
  if (!file.contains(to)) return false;
  if (file.line_index(from) != file.line_index(to)) return true;
  const uint32_t lo = from.value - file.start_pos().value, hi = to.value - file.start_pos().value;
  const auto cr = std::ranges::lower_bound(carriage_returns_, lo);
  return cr != carriage_returns_.end() && *cr < hi;
}

}  // namespace zek::codegen::kotlin
