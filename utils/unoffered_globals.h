#pragma once
// The globals of the source language that neither Kotlin nor Swift, nor the runtime of their
// generated code, offers in any use: the error classes besides Error, reflection and proxies,
// weak collections, the global object, the URI codings and the other global functions outside
// the runtimes' own, typed arrays and big integers. The roads refuse them where the text names
// them (transforms/common/unoffered_globals.h); the census counts them as one name.
#include <span>
#include <string_view>

namespace zek::utils {

std::span<const std::string_view> unoffered_global_names();

}  // namespace zek::utils
