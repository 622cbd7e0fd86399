/*
 * Turns source text into printed JavaScript, with or without a pass applied, and compares the
 * results. Text is parsed and resolved under an Env, optionally rewritten by the pass, then fixed
 * and printed. The table check compares minified prints of the pass's output and the expected
 * source, then gathers the runnable cases into one Node batch, where each source and its rewritten
 * form sit side by side.
 */
#include "opt_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <unistd.h>

#include "tests/support/pass_harness.h"

namespace zek::opt_test {

using namespace zek::ast;

// Members initialise in declaration order, so the globals are already installed on this thread
// when the two marks are drawn.
Env::Env() : unresolved(HygieneMark::fresh()), top_level(HygieneMark::fresh()) {}

// TypeScript without the dialect's restrictions (parameters need no type annotations).
Module parse(Env& env, std::string_view src) {
  Module m = pass_test::parse_module(src, pass_test::Road{.loose = true});
  pass_test::resolve(m, pass_test::Marks{env.unresolved, env.top_level});
  return m;
}

std::string print(Module& m, bool minify) {
  // The fixer rewrites `m` in place, so printing changes the module it is given.
  pass_test::fix(m);
  return pass_test::print_module(m, pass_test::Road{.minify = minify});
}

std::string canonical(std::string_view src, bool minify) {
  Env env;
  Module m = parse(env, src);
  return print(m, minify);
}

std::string run_pass(const Pass& pass, std::string_view src, bool minify) {
  // Declared before the module, so the installed globals outlive the tree on return.
  Env env;
  Module m = parse(env, src);
  pass(env, m);
  return print(m, minify);
}

std::vector<std::string> run_in_node(const std::vector<std::string>& programs) {
  // Each program runs in a fresh function scope of one process; a separator line follows
  // its output.
  std::string dir = ::testing::TempDir();
  // Tests run in parallel processes: each writes a file of its own.
  static int counter = 0;
  // The pid separates processes; the counter separates calls within one process.
  std::string path = dir + "/zek_opt_programs_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".js";
  {
    // The enclosing block destroys the stream, which flushes and closes the file before node reads
    // it.
    std::ofstream js(path);
    js << "const vm = require('vm');\n";
    js << "const programs = [\n";
    for (const std::string& p : programs) {
      js << "  ";
      // A JSON string literal of the program text.
      js << '"';
      // Unsigned, so UTF-8 bytes from 0x80 up are copied as they are; as negative chars they would
      // pass the control character test below.
      for (unsigned char c : p) {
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
      js << "\",\n";
    }
    js << "];\n";
    // The timeout only stops a program that a faulty rewrite left looping; it is wide because a
    // loaded machine (parallel test runs) has taken several seconds to run the generated table.
    js << "for (const src of programs) {\n"
          "  const out = [];\n"
          "  const show = (v) => typeof v === 'bigint' ? v + 'n' : Object.is(v, -0) ? '-0' :\n"
          "    typeof v === 'string' ? JSON.stringify(v) : typeof v + ':' + String(v);\n"
          "  const sandbox = { console: { log: (...a) => out.push(a.map(x => typeof x === 'string' ? x : show(x)).join(' ')) }, show };\n"
          "  try { vm.runInNewContext('\"use strict\";\\n' + src, sandbox, { timeout: 60000 }); }\n"
          "  catch (e) { out.push('uncaught ' + (e && e.constructor ? e.constructor.name : String(e))); }\n"
          "  process.stdout.write(JSON.stringify(out.join('|')) + '\\n');\n"
          "}\n";
  }
  std::string cmd = "node " + path;
  FILE* p = popen(cmd.c_str(), "r");
  std::vector<std::string> lines;
  if (!p) return std::vector<std::string>(programs.size(), "<node failed>");
  std::string line;
  char buf[4096];
  // A line longer than the buffer arrives in pieces, which are joined until its newline comes.
  while (fgets(buf, sizeof buf, p)) {
    line += buf;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      lines.push_back(line);
      line.clear();
    }
  }
  int rc = pclose(p);
  std::remove(path.c_str());
  // Results are matched to programs by position, so a wrong line count spoils the whole batch. An
  // exception inside a program is part of its output and does not set the exit status.
  if (rc != 0 || lines.size() != programs.size()) return std::vector<std::string>(programs.size(), "<node failed>");
  return lines;
}

void check_table(const Pass& pass, const std::vector<Case>& cases) {
  std::vector<std::string> programs;
  std::vector<std::string> labels;
  for (const Case& c : cases) {
    std::string got = run_pass(pass, c.src);
    std::string want = canonical(c.want);
    if (got != want) {
      // The pass runs again on a fresh parse, this time for a readable print.
      ADD_FAILURE() << "source: " << c.src << "\n--- got:\n"
                    << run_pass(pass, c.src, false) << "--- want:\n"
                    << canonical(c.want, false);
    }
    if (c.run) {
      // Case i of the runnable ones takes slots 2i (source) and 2i+1 (output), so labels[1]
      // belongs to programs 2 and 3.
      programs.push_back(canonical(c.src, false));
      programs.push_back(run_pass(pass, c.src, false));
      labels.push_back(c.src);
    }
  }
  if (programs.empty()) return;
  std::vector<std::string> outs = run_in_node(programs);
  for (size_t i = 0; i < labels.size(); ++i) {
    // Needed because two failure markers would compare equal below.
    EXPECT_NE(outs[2 * i], "<node failed>");
    EXPECT_EQ(outs[2 * i], outs[2 * i + 1]) << "program behaves differently after the pass: " << labels[i]
                                            << "\n--- output program:\n" << programs[2 * i + 1];
  }
}

}  // namespace zek::opt_test
