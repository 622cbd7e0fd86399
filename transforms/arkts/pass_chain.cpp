#include "transforms/arkts/pass_chain.h"

namespace zek::arkts {

ArkTsPassChain::ArkTsPassChain(const ArkTsPassOptions& options)
    : wrapper_args(options.wrapper_function_args.value_or(std::vector<WrapperArg>{})),
      wrapper_name(options.wrapper_function_name.value_or(Atom())),
      wrap_module(options.wrapper_function_args.has_value() && options.wrapper_function_name.has_value()),
      returned_value(options.returned_value.value_or(Atom())),
      numeric_type_names(numeric_type_renamer()),
      auto_imports(options.auto_imports),
      unresolved_mark(options.unresolved_mark) {}

const transforms::IdentMapRenamer& numeric_type_renamer() {
  static const transforms::IdentMapRenamer renamer = [] {
    static constexpr const char* kNames[] = {"Byte", "UByte", "Short", "UShort", "Int",
                                             "UInt", "Long",  "ULong", "Float",  "Double"};
    transforms::RenameMap table;
    for (const char* name : kNames) table.insert_or_assign(name, "number");
    return transforms::IdentMapRenamer(table);
  }();
  return renamer;
}

}  // namespace zek::arkts
