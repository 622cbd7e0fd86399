#pragma once
// Reading the tree ahead of a printer's walk.
//
// The parser makes a module's nodes in source order, in chunks of node memory that it fills
// from the start, so a printer meets them mostly in ascending addresses, a few lines apart,
// with short steps back (a statement's own node is made after the nodes of its parts). The
// tree of a large module (about 18 bytes per source byte) is many times larger than the
// caches, and the processor does not fetch ahead along such a walk by itself: without help the
// print of a module of a few megabytes spends most of its time waiting for the tree's lines.
// A ReadAhead follows the walk: told where it stands, it keeps the next kDistance bytes of the
// chunk asked for, kStep bytes more each time the walk has gone that far. A jump (a subtree
// made elsewhere, another chunk) starts a new stretch there. What it asks for is a hint only:
// nothing is read, and a wrong guess costs memory bandwidth, never a fault.
//
// A small module's tree is in the caches already when its print starts (the passes have just
// walked it): a printer told so (fit) asks for nothing, and a request only moves the stretch on.
#include <cstdint>

#include "common/span.h"

namespace zek::codegen {

class ReadAhead {
 public:
  static constexpr uintptr_t kDistance = 8192;
  static constexpr uintptr_t kStep = 1024;
  // How far the walk may step back inside the stretch before it counts as a jump.
  static constexpr uintptr_t kBack = 4096;

  // Whether the walk, reaching `node`, needs more asked for (then advance(node)): mostly not,
  // the walk being less than kStep past where the last request stood, or a little back. A test
  // apart from advance, so that a step can keep a way without a frame.
  [[gnu::always_inline]] bool due(const void* node) const {
    return end_ - reinterpret_cast<uintptr_t>(node) - (kDistance - kStep + 1) >= kStep + kBack;
  }
  [[gnu::noinline]] void advance(const void* node);

  // Source below this size makes a tree (some 18 bytes a source byte) that the caches hold.
  static constexpr uint32_t kCachedSource = 64 * 1024;
  // Set for the print of one source file's module, which spans `module` (a bundle's module
  // spans its entry's source alone: its tree is not told by its span).
  void fit(SourceSpan module) {
    asking_ = module.hi.value < module.lo.value || module.hi.value - module.lo.value >= kCachedSource;
  }

 private:
  // Where the stretch asked for ends (it may reach past the chunk, where nothing is asked for).
  uintptr_t end_ = 0;
  bool asking_ = true;
};

}  // namespace zek::codegen
