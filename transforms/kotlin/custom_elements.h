#pragma once
// Custom element registration: a custom-element module defines a class Kiv...Element; a class
// <Prefix>ElementRegister is appended whose static registerComponent registers that class
// under its element tag with the runtime's ExtElementRegister.
#include <string>

#include "ast/nodes.h"

namespace zek::kotlin {

class KotlinCustomElementRegistrar {
 public:
  KotlinCustomElementRegistrar(std::string element_name, bool custom_elements)
      : element_name_(std::move(element_name)), custom_elements_(custom_elements) {}
  void visit_mut_module_items(ast::List<ast::ModuleItem>& items);

 private:
  std::string element_name_;
  bool custom_elements_;
};

void register_custom_element(ast::Module& module, std::string element_name, bool custom_elements);

}  // namespace zek::kotlin
