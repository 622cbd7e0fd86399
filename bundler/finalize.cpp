// Finalization of a merged bundle: dead code goes, bindings that would print alike get
// distinct names, contexts are reset, parentheses restored and helpers injected.
#include "bundler/bundler.h"
#include "bundler/context_reset.h"
#include "bundler/rename.h"
#include "transforms/base/fixer.h"
#include "transforms/optimization/dce.h"
#include "visit/visitors.h"

namespace zek::bundler {

using namespace zek::ast;

void Bundler::finalize(Bundle& bundle) {
  HygieneGlobals::Scope scope(globals_);
  Module& m = bundle.module;
  const bool arkts = config_.target == TargetLanguage::ArkTS;
  opt::run_dce(m,
               opt::DceConfig{.retained_names = {},
                              .pure_names = config_.manual_pure_functions,
                              .remove_top_level = true,
                              .keep_bare_imports = !arkts,
                              .drop_unused_var_decls = arkts,
                              .assume_pure = config_.no_side_effects},
               unresolved_mark_);
  {
    PreservingRenamer renamer;
    renamer.visit_mut_module(m);
  }
  reset_bundle_contexts(m.body);
  {
    auto f = transforms::fixer(config_.target);
    f.visit_mut_module(m);
  }
  if (bundle.helpers) {
    transforms::HelpersScope helpers(*bundle.helpers);
    transforms::inject_helpers(m);
  }
}

}  // namespace zek::bundler
