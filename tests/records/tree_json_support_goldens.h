#pragma once
// Golden fragments that recur in the syntax-tree JSON tables (before shorthand expansion).
#include <string>

namespace zek::tree_json_test {

inline const std::string kBlock = R"({"type":"BlockStatement","span":$S,"stmts":[]})";
inline const std::string kEmpty = R"({"type":"EmptyStatement","span":$S})";
inline const std::string kNum1 = R"({"type":"NumericLiteral","span":$S,"value":1.0,"raw":null})";
// The fields of Fn(): no parameters, an empty body, every flag off.
inline const std::string kFnFields = R"("params":[],"decorators":[],"span":$S,"body":)" + kBlock +
                                     R"(,"generator":false,"async":false,"throws":false,"typeParameters":null,"returnType":null)";

inline std::string kw(const std::string& kind) {
  return R"({"type":"TsKeywordType","span":$S,"kind":")" + kind + "\"}";
}
inline std::string ann(const std::string& kind) {
  return R"({"type":"TsTypeAnnotation","span":$S,"typeAnnotation":)" + kw(kind) + "}";
}
// A binding identifier: the Identifier keys plus "typeAnnotation".
inline std::string bident(const std::string& name, const std::string& annotation = "null") {
  return R"({"type":"Identifier","span":$S,"value":")" + name + R"(","optional":false,"typeAnnotation":)" +
         annotation + "}";
}
inline std::string private_name(const std::string& name) {
  return R"({"type":"PrivateName","span":$S,"id":@)" + name + "}";
}

}  // namespace zek::tree_json_test
