/*
 * Compares what JavaScript programs print by running them in a single node process. run_in_node
 * writes the sources into one generated script as string literals, starts it through a pipe and
 * reads back one line per program, so results line up with the input by position.
 * expect_same_in_node builds on this by interleaving the two versions of each program and
 * comparing neighbouring results.
 */
#include "node_run_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace zek::pass_test {

namespace {

// Bytes from 0x80 up are written unchanged, so UTF-8 text passes through. Reading each byte as
// unsigned keeps such bytes from comparing below 0x20.
void write_js_string(std::ofstream& js, const std::string& text) {
  js << '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': js << "\\\""; break;
      case '\\': js << "\\\\"; break;
      case '\n': js << "\\n"; break;
      case '\r': js << "\\r"; break;
      case '\t': js << "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          js << buf;
        } else {
          js << c;
        }
    }
  }
  js << '"';
}

}  // namespace

std::vector<std::string> run_in_node(const std::vector<std::string>& programs) {
  static int counter = 0;
  // The process id separates test processes running at once, and the counter separates calls
  // within one process.
  std::string path = ::testing::TempDir() + "/zek_common_programs_" + std::to_string(getpid()) + "_" +
                     std::to_string(counter++) + ".js";
  {
    // The enclosing block closes the stream, so the whole script is on disk before node opens it.
    std::ofstream js(path);
    js << "const vm = require('vm');\nconst programs = [\n";
    for (const std::string& p : programs) {
      write_js_string(js, p);
      js << ",\n";
    }
    // JSON.stringify escapes newlines inside the output, which keeps each result on one physical
    // line. A program that runs past 2000 ms throws and is recorded as uncaught like any other
    // error.
    js << "];\n"
          "for (const src of programs) {\n"
          "  const out = [];\n"
          "  const show = (v) => typeof v === 'string' ? v : JSON.stringify(v) ?? String(v);\n"
          "  const sandbox = { console: { log: (...a) => out.push(a.map(show).join(' ')) } };\n"
          "  try { vm.runInNewContext(src, sandbox, { timeout: 2000 }); }\n"
          "  catch (e) { out.push('uncaught ' + (e && e.constructor ? e.constructor.name : String(e))); }\n"
          "  process.stdout.write(JSON.stringify(out.join('|')) + '\\n');\n"
          "}\n";
  }
  std::vector<std::string> lines;
  FILE* p = popen(("node " + path).c_str(), "r");
  if (p) {
    std::string line;
    char buf[4096];
    // A result longer than the buffer arrives in pieces, so text gathers in `line` until its
    // newline comes.
    while (fgets(buf, sizeof buf, p)) {
      line += buf;
      if (line.back() == '\n') {
        line.pop_back();
        lines.push_back(line);
        line.clear();
      }
    }
    // A failing exit drops even complete lines, and the size check below then reports failure for
    // the whole batch.
    if (pclose(p) != 0) lines.clear();
  }
  std::remove(path.c_str());
  if (lines.size() != programs.size()) return std::vector<std::string>(programs.size(), "<node failed>");
  return lines;
}

// `labels` and `after` must have at least as many entries as `before`, whose size drives both
// loops.
void expect_same_in_node(const std::vector<std::string>& labels, const std::vector<std::string>& before,
                         const std::vector<std::string>& after) {
  std::vector<std::string> programs;
  for (size_t i = 0; i < before.size(); ++i) {
    programs.push_back(before[i]);
    programs.push_back(after[i]);
  }
  std::vector<std::string> outs = run_in_node(programs);
  for (size_t i = 0; i < before.size(); ++i) {
    // When node fails, both halves of a pair hold the same marker and would compare equal, so this
    // check is what makes the test fail.
    EXPECT_NE(outs[2 * i], "<node failed>") << labels[i];
    // An empty output arrives JSON-encoded as two quote characters.
    EXPECT_NE(outs[2 * i], "\"\"") << labels[i] << ": the program prints nothing";
    EXPECT_EQ(outs[2 * i], outs[2 * i + 1]) << "the lowering changes what the program prints: " << labels[i]
                                            << "\n--- lowered:\n" << after[i];
  }
}

}  // namespace zek::pass_test
