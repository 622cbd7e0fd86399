#pragma once
// `Record<K, V>`, the object type of keys K and values V, is a JSON object on this road, as an
// object type literal is: Kotlin has no Record, and an object literal given for one is a JSON
// object already. Left as it is where the module binds the name Record itself (a declaration
// at its top, or an import).
#include <string>
#include <vector>

#include "ast/nodes.h"

namespace zek::kotlin {

// Over the items `walk` marks (one mark per item; an item past its end is walked).
void write_record_types_in_items(ast::Module& module, const std::vector<char>& walk, const std::string& json_object_type);

}  // namespace zek::kotlin
