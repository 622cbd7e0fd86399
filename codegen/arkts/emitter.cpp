#include "codegen/arkts/emitter.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "utils/expr_predicates.h"

namespace zek::codegen {

using namespace zek::ast;

namespace {
constexpr std::string_view kOverloadMarker = "__overload__";
}  // namespace

// An overload's name is the name it overloads (add__overload__1 is add); a name the cut would
// leave empty (__overload__x) is no overload of anything and keeps its text.
std::string_view ArkTsEmitter::ident_text(std::string_view name) const {
  size_t cut = name.find(kOverloadMarker);
  return cut == std::string_view::npos || cut == 0 ? name : name.substr(0, cut);
}

namespace {
// "let" for var; any and unknown are Object.
constexpr std::string_view kArkTsVarKindTexts[] = {"let", "let", "const"};
constexpr auto kArkTsKeywordTypeTexts = [] {
  std::array<std::string_view, std::size(kTsKeywordTexts)> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = kTsKeywordTexts[i];
  t[static_cast<uint8_t>(TsKeywordKind::TsAnyKeyword)] = "Object";
  t[static_cast<uint8_t>(TsKeywordKind::TsUnknownKeyword)] = "Object";
  return t;
}();
static_assert(std::size(kArkTsVarKindTexts) == std::size(kVarDeclKindTexts));
}  // namespace

ArkTsEmitter::ArkTsEmitter(std::shared_ptr<const SourceFileMap> files, std::unique_ptr<BasicTextWriter> writer,
                           std::shared_ptr<CommentStore> comments, EmitterConfig config)
    : JsEmitter(std::move(files), std::move(writer), std::move(comments), config) {
  // A name shorter than the marker holds none and keeps its text.
  plain_name_limit_ = std::min(plain_name_limit_, kOverloadMarker.size());
  var_kind_texts_ = kArkTsVarKindTexts;
  keyword_type_texts_ = kArkTsKeywordTypeTexts.data();
}

void ArkTsEmitter::emit_decorator(const Decorator& d) {
  if (utils::is_compiler_marker_expr(d)) return;
  return JsEmitter::emit_decorator(d);
}

// Decorators of a parameter follow the "(" directly, each ending its own line.
void ArkTsEmitter::emit_param(const Param& p) {
  comments_at(p.span.lo);
  record(p.span.lo);
  for (const Decorator& d : p.decorators) emit_decorator(d);
  emit_pat(p.pat);
  return record(p.span.hi);
}

std::expected<void, EmitError> print_arkts_module(const Module& m, std::string& out,
                                                  std::vector<SourceMapEntry>* entries,
                                                  std::shared_ptr<const SourceFileMap> files,
                                                  std::shared_ptr<CommentStore> comments, EmitterConfig config) {
  reserve_for_print(m, out, entries);
  auto writer = std::make_unique<BasicTextWriter>(out, entries);
  const BasicTextWriter& basic = *writer;
  ArkTsEmitter e(std::move(files), std::move(writer), std::move(comments), config);
  ZEK_EMIT(e.emit_module(m));
  if (basic.points_overflowed()) return std::unexpected(EmitError{kPointsOverflowMessage});
  return {};
}

}  // namespace zek::codegen
