/*
 * Runs a pass over a source text and checks the printed result. Both public printers go through
 * one helper that parses, applies the pass and prints, and they differ just in the output
 * language. The table check calls the printer it is given for each case and carries on after a
 * mismatch, so one run reports every failing row.
 */
#include "kotlin_pass_support.h"

#include <gtest/gtest.h>

#include "pass_test_support.h"

namespace zek::kotlin_pass_test {

using namespace zek::ast;

namespace {

std::string after(std::string_view src, const Pass& pass, bool jsx, bool as_kotlin) {
  // Created before parsing and kept until the module has been printed.
  pass_test::HygieneHolder hygiene;
  Module m = jsx ? pass_test::parse_jsx(src) : pass_test::parse(src);
  pass(m);
  return as_kotlin ? pass_test::print_kotlin(m) : pass_test::print(m, false);
}

}  // namespace

std::string kotlin_after(std::string_view src, const Pass& pass, bool jsx) { return after(src, pass, jsx, true); }

void expect_table(std::initializer_list<Case> cases, const Pass& pass, Printer printer, bool jsx) {
  for (const Case& c : cases) {
    std::string got = printer(c.src, pass, jsx);
    if (got == c.want) continue;
    ADD_FAILURE() << c.src << "\n want: " << c.want << "\n got:  " << got << "\n as literal: \""
                  << pass_test::c_literal(got) << "\"";
  }
}

std::string ts_after(std::string_view src, const Pass& pass, bool jsx) { return after(src, pass, jsx, false); }

}  // namespace zek::kotlin_pass_test
