#pragma once
// Keeping the memory a call frees for the next call, rather than handing it back to the system.
//
// A call on a large source frees tens of megabytes of heap blocks as it ends: its tree's long
// lists, the passes' tables, the printer's texts. Left to itself, the C library adapts its
// thresholds as blocks come and go: it maps large blocks afresh and unmaps them when freed, and
// it hands the top of a thread's heap back to the system once enough lies free there (which a
// worker's heap does after every large call, its tree being freed by another thread). The next
// call then touches those pages anew, and every first touch of a page is a page fault. On a
// virtual machine that shadows its guests' page tables a fault costs tens of microseconds: the
// faults came to a fifth of a 2 MB module's call on a worker thread.
//
// So the module, when loaded, fixes the thresholds where the adaptive ones end up after the
// largest blocks they track: blocks up to 32 MB come from the heaps, and a heap keeps up to
// 64 MB free at its top. What the process holds then stays near the most it has used at once,
// as it does with the pools of nodes and result texts the module keeps anyway. Left alone where
// the user has set any of these thresholds (through the environment) and where the C library
// has no such settings.
namespace zek::binding {

// Sets the thresholds, once per process; later calls do nothing. Thread-safe.
void retain_freed_heap_memory();

}  // namespace zek::binding
