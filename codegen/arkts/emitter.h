#pragma once
// The ArkTS printer: the JavaScript/TypeScript printer with the few forms ArkTS writes
// differently (overload suffixes cut from names, "let" for var, type arguments of calls,
// "finally {", compiler-marker decorators dropped, decorators of parameters inline, the
// definite mark of properties, "abstract" on classes and members, any and unknown as Object, one heritage list format, no
// generator mark on arrows).
#include "codegen/js/emitter.h"

namespace zek::codegen {

class ArkTsEmitter : public JsEmitter {
 public:
  ArkTsEmitter(std::shared_ptr<const SourceFileMap> files, std::unique_ptr<BasicTextWriter> writer,
               std::shared_ptr<CommentStore> comments, EmitterConfig config);

  void emit_decorator(const ast::Decorator& d) override;
  void emit_param(const ast::Param& p) override;

 protected:
  std::string_view ident_text(std::string_view name) const override;
  bool prints_call_type_args() const override { return true; }
  bool space_after_finally() const override { return true; }
  bool prints_definite_mark() const override { return true; }
  // ArkTS writes no type on a catch clause's parameter (it would print `Object`, which a catch
  // may not name).
  bool prints_catch_param_type() const override { return false; }
  // A bodiless abstract member is only valid under an abstract class, and such a class must not
  // be instantiated: both keep the word.
  bool prints_abstract() const override { return true; }
  // No arrow function can be a generator: a "*" before its parameters is no valid syntax.
  bool prints_arrow_star() const override { return false; }
  ast::ListFormat heritage_format(ast::ListFormat) const override { return 272u; }
};

std::expected<void, EmitError> print_arkts_module(const ast::Module& m, std::string& out,
                                                  std::vector<SourceMapEntry>* entries,
                                                  std::shared_ptr<const SourceFileMap> files,
                                                  std::shared_ptr<CommentStore> comments,
                                                  EmitterConfig config = {});

}  // namespace zek::codegen
