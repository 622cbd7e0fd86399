// Labelled statements that are no loops, printed as Kotlin.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/labelled_blocks.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(LabelledBlockLowering, Table) {
  expect_table(
      {
          // The statement runs once inside a labelled one-pass loop that break L leaves.
          {"L: { if (a) break L; b(); }",
           "L@ do {\n    if (a) break@L\n    b()\n}\nwhile (false)\n"},
          {"M: if (a) { break M; }", "M@ do {\n    if (a) {\n        break@M\n    }\n}\nwhile (false)\n"},
          // Unlabelled jumps inside it belong to the loop around it, which they now name (it
          // gets a label when it has none).
          {"while (w) { L: { if (a) continue; if (b) break; c(); } }",
           "loop1@ while(w){\n    L@ do {\n        if (a) continue@loop1\n        if (b) break@loop1\n        c()\n    }\n    while (false)\n}\n"},
          {"O: while (w) { L: { continue; } }",
           "O@ while(w){\n    L@ do {\n        continue@O\n    }\n    while (false)\n}\n"},
          // Jumps of loops and functions inside it stay theirs; labelled loops are left alone.
          {"while (w) { L: { while (v) { break; } const f = () => { while (u) { continue; } }; } }",
           "while(w){\n    L@ do {\n        while(v){\n            break\n        }\n        val f = fun(){\n            while(u){\n"
           "                continue\n            }\n        }\n    }\n    while (false)\n}\n"},
          {"L: while (w) { break L; }", "L@ while(w){\n    break@L\n}\n"},
          // A made label skips the names the source labels with, so `continue loop1` keeps
          // its target.
          {"loop1: while (w) { while (v) { L: { if (a) continue; if (b) continue loop1; } } }",
           "loop1@ while(w){\n    loop2@ while(v){\n        L@ do {\n            if (a) continue@loop2\n            if (b) continue@loop1\n        }\n        while (false)\n    }\n}\n"},
          // The scope block of a lowered loop is labelled with a word for the printer, not by
          // the program: it stays a block, printed as a run block.
          {"ZEKAndroid_run: { let i = 0; while (i < n) { if (a) { i++; continue; } i++; } }",
           "run {\n    var i = 0\n    while(i < n){\n        if (a) {\n            i++\n            continue\n        }\n        i++\n    }\n}\n"},
          // One that a jump inside leaves for a loop around it becomes a one-pass loop: a run
          // block is a lambda, which no break or continue leaves. Jumps to loops inside it
          // keep it a run block.
          {"o: while (a) { ZEKAndroid_run: { let j = 0; while (b) { if (c) continue o; break; } }"
           " ZEKAndroid_run: { let k = 0; p: while (d) { while (e) { break p; } } } }",
           "o@ while(a){\n    do {\n        var j = 0\n        while(b){\n"
           "            if (c) continue@o\n            break\n        }\n    }\n    while (false)\n"
           "    run {\n        var k = 0\n        p@ while(d){\n            while(e){\n"
           "                break@p\n            }\n        }\n    }\n}\n"},
      },
      kotlin::lower_labelled_blocks, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
