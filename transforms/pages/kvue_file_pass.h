#pragma once
// A kvue file (the App file, a page or a component) becomes the class the runtime library
// instantiates. Its component definition (the default-exported object literal, or that of
// defineComponent/defineApp/definePage) is replaced by
//   the declarations its options ask for (hoisted enums, global and slot data classes),
//   class N extends BaseApp|BasePage|VueComponent { setup, $render, option members,
//       defineComponentOptions = { ...the options... }, styles... },
//   const NClass = new CreateVueComponent(...) (CreateVueAppComponent for the App file),
//   export default NClass;
// the template compiler's style constant and render function of N become its members, an alias
// of InstanceType<typeof ...> named ...ComponentPublicInstance names N, and the runtime imports
// the generated code needs are appended.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "transforms/pages/kvue_kinds.h"

namespace zek::pages {

struct KvueFileRequest {
  // The name of the class's own output file (with the split output): a relative path.
  std::string split_file_name;
  // The module's path as a class name: pages/index/index.kvue gives PagesIndexIndex.
  std::string class_name_base;
  std::optional<std::string> class_name_prefix;
  // The variable that stands for the default export, if any.
  std::optional<std::string> default_export_name;
  bool split_output = false;
  ComponentKind kind = ComponentKind::Component;
  ast::TargetLanguage target = ast::TargetLanguage::Kotlin;
};

// The generated class's name: prefix + base, or Kiv + base + App|Page|Component for the
// prefix "Kiv".
std::string kvue_class_name(const KvueFileRequest& request);

// The spans of the type queries that the pass retypes with the default export's name set: the
// typeof in an exported `XComponentPublicInstance = InstanceType<typeof x>`. The road that runs
// the pass parses them (the dialect refuses type queries elsewhere).
std::vector<SourceSpan> retyped_instance_queries(const ast::List<ast::ModuleItem>& body);

// Rewrites `body`; the first refusal of the option readers (a key without text, no render
// function, ...) is the error, at the entry it was found in.
std::expected<void, Diagnostic> kvue_file_pass(const KvueFileRequest& request, ast::List<ast::ModuleItem>& body);

// ---- the request's names, from the module's path relative to the project root

// The path before its first "." (a "." in first place does not count), its last component
// alone when `only_basename`.
std::string kvue_path_stem(std::string_view rel_path, bool only_basename);
// The stem with "/" as "-", in upper camel case; characters a name cannot hold become "_".
std::string kvue_class_name_base(std::string_view rel_path, bool only_basename);
// The path (its last component alone when `only_basename`) before its first ".", then "." +
// extname; refused when it would leave the output directory (an absolute path, a
// ".." segment, an extension naming a directory).
std::expected<std::string, std::string> kvue_split_file_name(std::string_view rel_path, bool only_basename,
                                                             std::string_view extname);
// App for the stem "App", Page for a path listed in the pages, else Component.
ComponentKind kvue_component_kind(std::string_view rel_path, const std::vector<std::string>& pages);

}  // namespace zek::pages
