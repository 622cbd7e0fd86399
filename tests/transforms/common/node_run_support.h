#pragma once
// Runs small programs in Node and gives back what each printed, so that a lowering can be
// checked to keep meaning: the source and the lowered text must print the same.
#include <string>
#include <vector>

namespace zek::pass_test {

// Each program runs in a fresh context of one Node process with its console.log captured;
// the result for a program is its printed lines joined with "|", "uncaught X" appended when
// it throws X. The whole vector is "<node failed>" when Node cannot be run.
std::vector<std::string> run_in_node(const std::vector<std::string>& programs);

// Runs `before[i]` and `after[i]` for every i and expects the same output of each pair.
void expect_same_in_node(const std::vector<std::string>& labels, const std::vector<std::string>& before,
                         const std::vector<std::string>& after);

}  // namespace zek::pass_test
