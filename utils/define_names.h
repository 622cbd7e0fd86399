#pragma once
// What the compile environments and the module loader take from the shared utilities: the
// base table of conditional-compilation defines, the class name of a module's path, and the
// declarations of a component tag's style attribute.
#include <string>
#include <string_view>

#include <tsl/ordered_map.h>

namespace zek::utils {

// Define name -> value. Insertion-ordered so that whatever iterates it sees the same order
// on every run.
using DefineNames = tsl::ordered_map<std::string, std::string>;

// A new table: "kivVersion" -> "5.0", then every platform name the conditions may test ->
// "false". Each call builds a fresh table that the caller owns.
DefineNames platform_define_names();

// A Pascal-case class name for a name (a module path with its extension removed and "/"
// turned into "-"): "pages-index-index" -> "PagesIndexIndex", "my_page" -> "MyPage".
std::string path_to_class_name(std::string_view text);

// Style property -> value, in the order last inserted.
using StyleMap = tsl::ordered_map<std::string, std::string>;

// The declarations of the first style attribute that closes its tag (` style="..."` followed
// directly by ">"; the single-quoted form only when no double-quoted one matches), split at
// ";" and then at ":". A piece without exactly one ":" is skipped; a repeated name takes the
// later value and moves to the end.
StyleMap parse_style_attribute(std::string_view markup);

}  // namespace zek::utils
