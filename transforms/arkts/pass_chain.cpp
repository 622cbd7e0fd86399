#include "transforms/arkts/pass_chain.h"

namespace zek::arkts {

ArkTsPassChain::ArkTsPassChain(const ArkTsPassOptions& options)
    : wrapper_args(options.wrapper_function_args.value_or(std::vector<WrapperArg>{})),
      wrapper_name(options.wrapper_function_name.value_or(Atom())),
      wrap_module(options.wrapper_function_args.has_value() && options.wrapper_function_name.has_value()),
      returned_value(options.returned_value.value_or(Atom())),
      numeric_type_names(numeric_type_renamer()),
      names_in_contexts(options.names_in_contexts),
      numeric_names_spelled(options.numeric_names_spelled),
      auto_imports(options.auto_imports),
      unresolved_mark(options.unresolved_mark) {}

namespace {

constexpr const char* kNumericTypeNames[] = {"Byte", "UByte", "Short", "UShort", "Int",
                                             "UInt", "Long",  "ULong", "Float",  "Double"};

}  // namespace

const transforms::IdentMapRenamer& numeric_type_renamer() {
  static const transforms::IdentMapRenamer renamer = [] {
    transforms::RenameMap table;
    for (const char* name : kNumericTypeNames) table.insert_or_assign(name, "number");
    return transforms::IdentMapRenamer(table);
  }();
  return renamer;
}

bool may_name_numeric_types(std::string_view text) {
  // Each unsigned name holds its signed one.
  for (const char* name : kNumericTypeNames)
    if (name[0] != 'U' && text.find(name) != std::string_view::npos) return true;
  return text.find("\\u") != std::string_view::npos;
}

}  // namespace zek::arkts
