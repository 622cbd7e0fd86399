#pragma once
// The kinds a kvue file's generated class comes in, and the style isolation its options ask for.
#include <cstdint>

namespace zek::pages {

// The App file, a page, or any other component.
enum class ComponentKind : uint8_t { App, Page, Component };

// The `styleIsolation` option: "isolated", "app" or "app-shared", "app-and-page", or none.
enum class StyleIsolation : uint8_t { Isolated, App, AppAndPage, None };

}  // namespace zek::pages
