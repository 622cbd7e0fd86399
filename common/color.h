#pragma once
// Whether rendered diagnostics carry colour. A call that asks for no colour records it here
// (and sets NO_COLOR from the JavaScript thread); reporters on worker threads read this flag
// instead of the process environment, which other threads may be changing.
namespace zek {

void request_no_color();
bool no_color_requested();

// The process-wide colour flag of automatic colour mode: computed once, at the first call,
// from NO_COLOR being exactly "1", or from an earlier request_no_color().
bool auto_no_color();

}  // namespace zek
