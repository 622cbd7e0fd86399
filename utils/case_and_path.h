#pragma once
// Small text and number helpers shared by the passes, the printers, the module loader, the
// driver and the optimizer: case conversion of names, relative paths, query suffixes and
// extensions of file names, operator texts, the 32-bit shift operators of JavaScript, and the
// process's processor count. All are plain functions; only the processor count keeps state.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zek::utils {

// "foo-bar-baz" -> "fooBarBaz", "-foo" -> "Foo": the text split at every "-", the first
// segment kept, every later one with its first letter upper-cased (ASCII only). An empty
// segment after the first contributes nothing.
std::string kebab_to_camel_case(std::string_view text);

// The first character upper-cased when it is an ASCII letter; everything else unchanged.
std::string capitalize_first(std::string_view text);

// capitalize_first(kebab_to_camel_case(text)): "my-component" -> "MyComponent".
std::string to_pascal_case(std::string_view text);

// "VideoPlayer" -> "video-player", "HTMLView" -> "html-view", "Video2D" -> "video2-d": a "-"
// before an ASCII capital that follows a lower-case letter or digit, or that follows a
// capital and is followed by a lower-case letter (the last capital of a run starts a word);
// ASCII capitals lower-cased, everything else copied.
std::string camel_to_kebab_case(std::string_view text);

// The text before its last "." ("App.kvue" -> "App"); the text itself when it has no "." or
// only one at its very start. The text is not read as a path ("dir.old/file" -> "dir").
std::string strip_last_extension(std::string_view text);

// Splits at the first "?": (path, query), the query keeping its "?"; without one, the whole
// text and an empty query. Both are views into `text`.
std::pair<std::string_view, std::string_view> strip_query_suffix(std::string_view text);

// The components of a "/"-separated path with "." dropped and ".." folded into the name
// before it; what cannot be folded stays as leading "..".
std::vector<std::string_view> normalized_components(std::string_view path);

// The "/"-separated path that leads from `base` to `target`, after both are normalised
// ("." dropped, ".." folded where it can be); empty when the two are equal or when `base`
// climbs above where `target` could be reached from ("../a" to "b"), unless
// `climb_past_parents` is set: then each component of `base` left over climbs one level.
std::string relative_path_between(std::string_view base, std::string_view target, bool climb_past_parents = false);

// Every run of "-" becomes one "-".
std::string collapse_dash_runs(std::string_view text);

// An import source that can stand as the module name of a Swift import line: nothing in it
// would end the line (a line break, a ";", a blank, a comment opener).
bool pastes_as_module_name(std::string_view src);

// True exactly for "&", "|", "^", "<<", ">>" and ">>>".
bool is_bitwise_op_text(std::string_view op);

// "<<", ">>" and ">>>" of two numbers, with JavaScript's 32-bit conversions of both operands.
double js_shift_left(double a, double b);
double js_shift_right(double a, double b);
double js_shift_right_unsigned(double a, double b);

// The number of processors available to the process (a control-group quota, else the
// affinity set, else the online processors; at least 1), found once per process.
unsigned utils_lazy_value();

}  // namespace zek::utils
