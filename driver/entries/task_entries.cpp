/*
 * Thin adapters that turn one task into one call of a target's pipeline and hand its result or
 * error back unchanged. The file entries and the Kotlin, Swift and ArkTS code entries go through
 * road::compile_leaving, which calls their lambda with a comment store and a tree slot; the lambda
 * adds the thread's current diagnostic handler and calls the target. C++ code and the bundles skip
 * that wrapper, as they have no `left` to fill. No state is kept here between calls.
 */
#include "driver/entries/task_entries.h"

#include "common/comments.h"
#include "common/diagnostics.h"
#include "driver/bundle/bundle_tasks.h"
#include "driver/targets/arkts/arkts_road.h"
#include "driver/targets/cpp/cpp_road.h"
#include "driver/targets/kotlin/kotlin_entries.h"
#include "driver/targets/kotlin/kotlin_passes.h"
#include "driver/targets/swift/swift_road.h"

namespace zek::driver {

using records::TaskError;

// The entry never touches `left` itself: it goes straight to compile_leaving, null or not, while
// the pipeline sees only `spent_tree`. The caller owns the slot, so it must outlive the call.
TaskResult<FileOutput> compile_kotlin_file(KotlinOptions& options, PlatformEnv& env, const SourceInput& source,
                                           std::unique_ptr<Leftovers>* left) {
  // The lambda captures the parameters by reference, so it may run only while this call is active;
  // storing it for later would leave it with dangling references.
  return road::compile_leaving(options.input.comments, left, [&](CommentStore* comments, ast::Module* spent_tree) {
    // The handler is looked up when the lambda runs, not on entry, so it has to be current at that
    // point and on that thread. Kotlin alone also receives its pass runner as an argument.
    return to_kotlin_file(env, source, options, DiagnosticHandler::expect_current(), comments, run_kotlin_passes,
                          spent_tree);
  });
}
TaskResult<FileOutput> compile_swift_file(SwiftOptions& options, PlatformEnv& env, const SourceInput& source,
                                          std::unique_ptr<Leftovers>* left) {
  return road::compile_leaving(options.input.comments, left, [&](CommentStore* comments, ast::Module* spent_tree) {
    return to_swift_file(env, source, options, DiagnosticHandler::expect_current(), comments, spent_tree);
  });
}
TaskResult<FileOutput> compile_arkts_file(ArkTSOptions& options, PlatformEnv& env, const SourceInput& source,
                                          std::unique_ptr<Leftovers>* left) {
  return road::compile_leaving(options.input.comments, left, [&](CommentStore* comments, ast::Module* spent_tree) {
    return to_arkts_file(env, source, options, DiagnosticHandler::expect_current(), comments, spent_tree);
  });
}
// C++ files take the same road as the other targets, although C++ code below does not.
TaskResult<FileOutput> compile_cpp_file(CppOptions& options, PlatformEnv& env, const SourceInput& source,
                                        std::unique_ptr<Leftovers>* left) {
  return road::compile_leaving(options.input.comments, left, [&](CommentStore* comments, ast::Module* spent_tree) {
    return to_cpp_file(env, source, options, DiagnosticHandler::expect_current(), comments, spent_tree);
  });
}

// Differs from compile_kotlin_file only in the function called, compile_kotlin for to_kotlin_file;
// a change to the arguments or pass runner usually belongs in both.
TaskResult<CodeOutput> compile_kotlin_code(KotlinOptions& options, PlatformEnv& env, const SourceInput& source,
                                           std::unique_ptr<Leftovers>* left) {
  return road::compile_leaving(options.input.comments, left, [&](CommentStore* comments, ast::Module* spent_tree) {
    return compile_kotlin(env, source, options, DiagnosticHandler::expect_current(), comments, run_kotlin_passes,
                          spent_tree);
  });
}
TaskResult<CodeOutput> compile_swift_code(SwiftOptions& options, PlatformEnv& env, const SourceInput& source,
                                          std::unique_ptr<Leftovers>* left) {
  return road::compile_leaving(options.input.comments, left, [&](CommentStore* comments, ast::Module* spent_tree) {
    return compile_swift(env, source, options, DiagnosticHandler::expect_current(), comments, spent_tree);
  });
}
TaskResult<CodeOutput> compile_arkts_code(ArkTSOptions& options, PlatformEnv& env, const SourceInput& source,
                                          std::unique_ptr<Leftovers>* left) {
  return road::compile_leaving(options.input.comments, left, [&](CommentStore* comments, ast::Module* spent_tree) {
    return compile_arkts(env, source, options, DiagnosticHandler::expect_current(), comments, spent_tree);
  });
}
// Of the options only `treeshake` is passed on, so a new field in CppCodeOptions has no effect
// until it is forwarded here. The result is bare text rather than a CodeOutput.
TaskResult<std::string> compile_cpp_code(const CppCodeOptions& options, PlatformEnv& env, const SourceInput& source) {
  return compile_cpp_text(env, source, options.treeshake, DiagnosticHandler::expect_current());
}

// Bundles take no source argument: what to compile has to come from the options and environment.
TaskResult<std::string> bundle_kotlin_modules(KotlinOptions& options, PlatformEnv& env,
                                              const records::RendererSettings& colour) {
  return run_bundle_kotlin(options, env, 0, colour);
}
TaskResult<std::string> bundle_swift_modules(SwiftOptions& options, PlatformEnv& env,
                                             const records::RendererSettings& colour) {
  return run_bundle_swift(options, env, 0, colour);
}
TaskResult<std::string> bundle_arkts_modules(ArkTSOptions& options, PlatformEnv& env,
                                             const records::RendererSettings& colour) {
  return run_bundle_arkts(options, env, 0, colour);
}

}  // namespace zek::driver
