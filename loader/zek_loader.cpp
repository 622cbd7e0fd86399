#include "loader/zek_loader.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ast/span.h"
#include "common/comments.h"
#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "loader/parse_source.h"
#include "loader/post_parse.h"
#include "parser/entries.h"
#include "parser/error.h"
#include "records/error_reporters/graphical.h"
#include "records/error_reporters/json.h"
#include "transforms/toolkit/build.h"
#include "utils/case_and_path.h"

namespace zek::loader {

namespace tk = zek::toolkit;

namespace {

// The language level the JSON files are parsed at.
constexpr uint8_t kJsonLanguageLevel = 7;

// Whether any "/"-separated component of `path` is exactly `name`.
bool has_component(std::string_view path, std::string_view name) {
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (path.substr(i, j - i) == name) return true;
    i = j + 1;
  }
  return false;
}

// The extension of a path's file name: the text after the last "." of its last component.
std::string_view extension_of(std::string_view path) {
  std::string_view name = path.substr(path.rfind('/') + 1);
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// " (at file:line:column)" of a place in a file, as refusals name their place; nothing for a
// place outside it.
std::string place_in(const SourceFile& file, SourcePos pos) {
  const std::optional<size_t> line = pos.value == 0 ? std::nullopt : file.line_index(pos);
  if (!line) return {};
  const uint32_t offset = pos.value - file.start_pos().value;
  const uint32_t column = file.count_columns(file.column_start_before(*line, offset), offset).col;
  return fmt::format(" (at {}:{}:{})", file.name().display(), *line + 1, column + 1);
}

std::unique_ptr<transforms::Helpers> fresh_helpers(HygieneGlobals& hygiene) {
  HygieneGlobals::Scope scope(hygiene);
  return std::make_unique<transforms::Helpers>(false);
}

// A ".json" file: the value of its text assigned to module.exports, a CommonJS module; or, where
// the bundle takes no CommonJS modules (which would leave `import x from "./a.json"` naming a
// default export that nothing declares), the value as the module's default export.
std::expected<ast::Module, ErrorChain> json_module(const SourceFile& file, bool commonjs) {
  std::vector<parser::Error> recoverable;
  auto value = parser::parse_expr_source(file, parser::SourceSyntax::plain(), kJsonLanguageLevel, nullptr, recoverable);
  if (!value) {
    return std::unexpected(
        ErrorChain::message("failed parse json as javascript object: " + value.error().message() +
                            place_in(file, value.error().span().lo))
            .context("failed to load json file at " + file.name().display()));
  }
  // The parse reads one expression; anything after it would be lost without a word.
  const uint32_t end = ast::span_of(*value).hi.value - file.start_pos().value;
  std::string_view rest = file.text().substr(std::min<size_t>(end, file.text().size()));
  size_t extra = rest.find_first_not_of(" \t\r\n");
  if (extra != std::string_view::npos) {
    SourcePos at(file.start_pos().value + end + static_cast<uint32_t>(extra));
    size_t line = file.line_index(at).value_or(0);
    uint32_t column = at.value - file.line_bounds(line).value_or(std::pair{at, at}).first.value;
    return std::unexpected(ErrorChain::message(fmt::format("failed parse json as javascript object: unexpected text "
                                                           "after the value at line {} column {}",
                                                           line + 1, column + 1))
                               .context("failed to load json file at " + file.name().display()));
  }
  ast::Module module{};
  if (!commonjs) {
    module.body.push_back(ast::ModuleItem(ast::ModuleDecl(ast::ExportDefaultExpr{SourceSpan(), std::move(*value)})));
    return module;
  }
  ast::Box<ast::Expr> target = tk::member(
      {.span = {}, .obj = tk::ident_expr({.span = {}, .name = Atom("module")}), .prop = Atom("exports")});
  module.body.push_back(tk::item(tk::expr_stmt(
      {}, tk::assign({.span = {}, .op = ast::AssignOperator::Assign, .left = std::move(target),
                      .right = std::move(*value)}))));
  return module;
}

// The per-load diagnostic buffer: every diagnostic the load's handler passes on is rendered
// into it, in the order raised.
struct LoadDiagnostics {
  std::string text;
  DiagnosticHandler handler;

  LoadDiagnostics(bool json, const records::RendererSettings& colour, std::shared_ptr<const SourceFileMap> map)
      : handler(make_emitter(json, colour, std::move(map), text)) {}

  static std::unique_ptr<DiagnosticEmitter> make_emitter(bool json, const records::RendererSettings& colour,
                                                         std::shared_ptr<const SourceFileMap> map, std::string& out) {
    records::TextSink sink = [&out](std::string_view s) { out.append(s); };
    if (json) return std::make_unique<records::JsonEmitter>(std::move(map), std::move(sink));
    return std::make_unique<records::GraphicalEmitter>(colour, std::move(map), std::move(sink));
  }
};

// What a load that reported errors gives instead of its result: the rendered text, or for the
// JSON format the first record alone.
ErrorChain reported_error(std::string text, bool json, std::expected<LoadedModule, ErrorChain> result) {
  if (!json) {
    if (result) return ErrorChain::message(std::move(text));
    return std::move(result.error()).context(std::move(text));
  }
  std::string_view first = text;
  first = first.substr(0, first.find('\n'));
  if (first.ends_with('\r')) first.remove_suffix(1);
  auto record = records::parse_json_error(first);
  if (!record) return ErrorChain::message(std::move(text));
  ErrorChain e = ErrorChain::message(records::attach_json_text(std::move(*record)).json);
  e.json_text = e.chain.front();
  return e;
}

}  // namespace

std::string static_asset_source(std::string_view asset_rel) {
  std::string out = "export default ZEKAndroid.getResourcePath('";
  for (size_t i = 0; i < asset_rel.size(); ++i) {
    char c = asset_rel[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        // U+2028 and U+2029 end a line as well.
        if (c == '\xE2' && i + 2 < asset_rel.size() && asset_rel[i + 1] == '\x80' &&
            (asset_rel[i + 2] == '\xA8' || asset_rel[i + 2] == '\xA9')) {
          out += asset_rel[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += c;
        }
    }
  }
  out += "')";
  return out;
}

ZekLoader::ZekLoader(LoaderOptions options, std::shared_ptr<PlatformEnv> env)
    : options_(std::move(options)), env_(std::move(env)) {}

ZekLoader::~ZekLoader() {
  // Each map's files go in one pass over its list: one pass per file would grow with the square
  // of a large graph. The files are in one map or a few.
  std::vector<std::pair<SourceFileMap*, std::vector<SourceFileRef>>> by_map;
  for (const SourceInput& input : registered_) {
    auto it = std::find_if(by_map.begin(), by_map.end(), [&](const auto& m) { return m.first == input.map.get(); });
    if (it == by_map.end()) it = by_map.emplace(by_map.end(), input.map.get(), std::vector<SourceFileRef>{});
    it->second.push_back(input.file);
  }
  for (auto& [map, files] : by_map) map->remove_source_files(files);
}

void ZekLoader::keep(const SourceInput& input) const {
  std::lock_guard lock(registered_mu_);
  registered_.push_back(input);
}

std::expected<SourceInput, std::string> ZekLoader::add_source(SourceName name, std::string text) const {
  auto input = env_->sources->add(std::move(name), std::move(text));
  if (input) keep(*input);
  return input;
}

std::expected<SourceInput, std::string> ZekLoader::load_source_file(const std::string& path) const {
  auto input = env_->sources->load(path);
  if (input) keep(*input);
  return input;
}

std::expected<LoadedModule, ErrorChain> ZekLoader::load(const SourceName& name) const {
  HygieneGlobals& hygiene = *env_->hygiene;
  HygieneGlobals::Scope hygiene_scope(hygiene);

  // Library and external names stand for modules the bundle does not hold.
  if (!name.is_real()) {
    auto input = add_source(name, std::string());
    if (!input) return std::unexpected(ErrorChain::message(std::move(input.error())));
    return LoadedModule{input->file, ast::Module{}, fresh_helpers(hygiene)};
  }

  const std::string name_text = name.display();
  const std::string_view path_text = utils::strip_query_suffix(name_text).first;
  const std::string rel = utils::relative_path_between(options_.root, path_text);
  std::string module_rel = rel;
  if (std::string_view(options_.filename).ends_with("index.module.zek")) {
    std::string module_base = options_.filename;
    for (size_t at; (at = module_base.find("/index.module.zek")) != std::string::npos;)
      module_base.erase(at, std::string_view("/index.module.zek").size());
    module_rel = utils::relative_path_between(module_base, path_text);
  }
  const std::string& asset_rel = rel;
  const bool is_json = extension_of(path_text) == "json";
  // Files under a "static" directory are assets, except sources and JSON data.
  const bool is_static = !std::string_view(name_text).ends_with(".zek") && !is_json && has_component(rel, "static");
  const bool is_entry = name_text == options_.filename;

  std::expected<SourceInput, std::string> input = std::unexpected(std::string());
  if (is_entry && options_.file_content) {
    input = add_source(name, *options_.file_content);
  } else if (is_static) {
    input = add_source(name, static_asset_source(asset_rel));
  } else {
    input = load_source_file(name.text());
    if (!input) return std::unexpected(ErrorChain::message(std::move(input.error())).context(
                   fmt::format("failed to load file `{}`", name_text)));
  }
  if (!input) return std::unexpected(ErrorChain::message(std::move(input.error())));

  if (is_json) {
    auto module = json_module(*input->file, options_.commonjs);
    if (!module) return std::unexpected(std::move(module.error()));
    return LoadedModule{input->file, std::move(*module), fresh_helpers(hygiene)};
  }

  const bool json_errors = options_.json_errors();
  LoadDiagnostics diagnostics(json_errors, options_.colour, input->map);
  std::expected<LoadedModule, ErrorChain> result = std::unexpected(ErrorChain{});
  {
    DiagnosticHandler::Scope handler_scope(diagnostics.handler);
    auto helpers = fresh_helpers(hygiene);
    CommentStore comments;
    ZekSourceToParse source{.hygiene = &hygiene,
                            .file = input->file,
                            .handler = &diagnostics.handler,
                            .comments = &comments,
                            .tsx = options_.tsx,
                            .no_early_errors = options_.no_early_errors,
                            .allow_complex_union_type = options_.allow_complex_union_type,
                            .allow_ts_lit_type = options_.allow_ts_lit_type,
                            .rewritten = rewritten_forms(asset_rel, options_)};
    auto module = parse_zek_as_input(std::move(source));
    if (!module) {
      result = std::unexpected(std::move(module.error()));
    } else {
      transforms::HelpersScope helpers_scope(*helpers);
      LoaderPassContext ctx{.module = *module,
                            .asset_rel = asset_rel,
                            .name_text = name_text,
                            .source_file = input->file,
                            .files = *input->map,
                            .module_rel = module_rel,
                            .comments = comments};
      if (auto passed = transform_module(ctx, options_); !passed)
        result = std::unexpected(std::move(passed.error()));
      else
        result = LoadedModule{input->file, std::move(*module), std::move(helpers)};
    }
  }
  if (!diagnostics.handler.has_errors()) return result;
  return std::unexpected(reported_error(std::move(diagnostics.text), json_errors, std::move(result)));
}

}  // namespace zek::loader
