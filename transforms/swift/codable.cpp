/*
 * Gives marked data classes Swift's Codable members by building syntax tree nodes, with only the
 * CodingKeys enum written as text. The typed JSON calls are walked first because they fill the set
 * of Codable types in the shared state, which the class walk then reads. For a class that
 * qualifies, one loop over its properties collects the enum cases and fills the bodies of
 * init(from:) and encode(to:) side by side. What the class already implements is noted beforehand,
 * and only the pieces it lacks are appended.
 */
#include "transforms/swift/codable.h"

#include <tsl/ordered_map.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "transforms/common/type_queries.h"
#include "transforms/swift/bool_types.h"
#include "transforms/swift/json_type_args.h"
#include "transforms/swift/markers.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

Box<Expr> name_expr(std::string_view text) { return Box<Expr>(Ident{SourceSpan(), Atom(text), false}); }

Box<Expr> member(Box<Expr> obj, Ident prop) {
  return Box<Expr>(MemberExpr{SourceSpan(), std::move(obj), MemberKey(std::move(prop))});
}
Box<Expr> member(Box<Expr> obj, std::string_view prop) {
  return member(std::move(obj), Ident{SourceSpan(), Atom(prop), false});
}

Box<Expr> call(Box<Expr> callee, List<ExprOrSpread> args) {
  return Box<Expr>(CallExpr{SourceSpan(), CallTarget(std::move(callee)), std::move(args), std::nullopt});
}

ExprOrSpread arg(Box<Expr> e) { return ExprOrSpread{std::nullopt, std::move(e)}; }

// label = value, an argument the argument-label pass turns into a Swift label.
ExprOrSpread labelled(std::string_view label, Box<Expr> value) {
  return arg(
      Box<Expr>(AssignExpr{SourceSpan(), AssignOperator::Assign, AssignLeft(name_expr(label)), std::move(value)}));
}

// const container = [try] coder.container(keyedBy = CodingKeys.self)
Stmt container_decl(std::string_view coder, bool with_try) {
  // Only the decoding side asks for the try: in Swift a decoder's container(keyedBy:) throws,
  // while an encoder's does not.
  List<ExprOrSpread> args;
  args.push_back(labelled("keyedBy", member(name_expr("CodingKeys"), "self")));
  Box<Expr> init = call(member(name_expr(coder), "container"), std::move(args));
  if (with_try) init = try_marker(std::move(init));
  return tk::var_decl({.span = SourceSpan(),
                       .kind = VarDeclKind::Const,
                       .name = tk::binding({.span = SourceSpan(), .name = Atom("container")}),
                       .init = std::move(init)});
}

// The text of a JSON key inside a Swift string literal.
std::string swift_string_body(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The bytes are read as unsigned so that those of a UTF-8 sequence, 0x80 and up, fail the
  // control test below and are copied unchanged. Where char is signed they would be negative,
  // hence below 0x20, and would be escaped one by one.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      // Doubling the backslash also keeps a key that holds \( from starting a Swift interpolation.
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

// The Swift label of a function's only parameter: its argument label, or else its name.
std::optional<std::string> only_param_label(const List<Param>& params) {
  if (params.size() != 1) return std::nullopt;
  // The label goes before the name because it is what a Swift caller writes, and what tells
  // init(from:) from another initialiser with one parameter. A destructured parameter without a
  // label gives nothing.
  if (auto label = transforms::find_argument_label(params[0].decorators)) return label;
  if (const auto* b = params[0].pat.get_if<BindingIdent>()) return std::string(b->id.sym.str());
  return std::nullopt;
}

// What of Codable a class already implements itself.
struct OwnCodable {
  bool coding_keys = false;
  bool init_from = false;
  bool encode_to = false;
};

// Judges by names and parameter labels alone: an encode method whose one parameter is labelled to
// counts, whatever the type of that parameter.
OwnCodable own_codable(const List<ClassMember>& body) {
  OwnCodable own;
  for (const auto& m : body) {
    if (const auto* p = m.get_if<ClassProp>()) {
      // The second name is the one visit_mut_class_decl gives the property carrying the generated
      // enum, so a class that already has that property gets no second enum.
      if (const auto key = utils::member_key_name(p->key))
        if (key->sym.str() == "CodingKeys" || key->sym.str() == "JSON_PARSE_CODING_KEYS_ENUM") own.coding_keys = true;
    } else if (const auto* method = m.get_if<ClassMethod>()) {
      const auto key = utils::member_key_name(method->key);
      // An accessor is not counted, even under one of the names tested below.
      if (!key || method->kind != MethodKind::Method) continue;
      if (key->sym.str() == "CodingKeys") own.coding_keys = true;
      auto label = only_param_label(method->function->params);
      if (key->sym.str() == "init" && label == "from") own.init_from = true;
      if (key->sym.str() == "encode" && label == "to") own.encode_to = true;
    } else if (const auto* ctor = m.get_if<Constructor>()) {
      // A constructor counts through a single plain parameter; one that also declares a property
      // is not looked at.
      if (ctor->params.size() != 1 || !ctor->params[0].is<Param>()) continue;
      List<Param> params;
      params.push_back(ctor->params[0].as<Param>());
      if (only_param_label(params) == "from") own.init_from = true;
    }
  }
  return own;
}

// One generated member function: `init` (a public required initialiser) or `encode`, both
// throwing, with one labelled parameter of the coder type.
ClassMember coding_method(const char* key, const char* param, const char* type, const char* label, bool init,
                          List<Stmt> body) {
  List<Decorator> decorators;
  // Swift demands required on an initialiser that meets a protocol's requirement in a class that
  // is not final.
  if (init) decorators.push_back(Decorator{SourceSpan(), name_expr("required")});
  decorators.push_back(Decorator{SourceSpan(), name_expr("throws")});
  List<Decorator> param_decorators;
  param_decorators.push_back(toolkit::make_call_with_str_arg("argumentLabel", label));
  List<Param> params;
  params.push_back(Param{SourceSpan(), std::move(param_decorators),
                         Pat(BindingIdent{Ident{SourceSpan(), Atom(param), false},
                                          Box<TsTypeAnn>(toolkit::make_ts_type_ann_ref(type, SourceSpan()))})});
  Function fn{std::move(params),
              std::move(decorators),
              SourceSpan(),
              BlockStmt{SourceSpan(), std::move(body)},
              false,
              false,
              false,
              std::nullopt,
              std::nullopt};
  // The initialiser too is built as a method, named init, and not as a Constructor; own_codable
  // looks for both forms.
  return ClassMember(ClassMethod{
      SourceSpan(), PropKey(Ident{SourceSpan(), Atom(key), false}), Box<Function>(std::move(fn)), MethodKind::Method,
      false, init ? Opt<AccessModifier>(AccessModifier::Public) : std::nullopt, false, false, false});
}

}  // namespace

// A decorator that is no call, has no argument or starts with something other than a string
// literal is skipped and the search goes on, so a later usable one still gives the key.
std::optional<std::string> serialized_name(const List<Decorator>& decorators) {
  for (const auto& d : decorators) {
    const auto* c = d.expr->get_if<CallExpr>();
    if (!c) continue;
    const auto* callee = c->callee.get_if<Box<Expr>>();
    if (!callee) continue;
    const auto* id = (*callee)->get_if<Ident>();
    if (!id || id->sym.str() != "SerializedName" || c->args.empty()) continue;
    const auto* lit = c->args.front().expr->get_if<Lit>();
    if (lit && lit->is<Str>()) return std::string(lit->as<Str>().value.str());
  }
  return std::nullopt;
}

// Only the plain identifier matches: a qualified name, or Decodable and Encodable listed
// separately, does not count.
bool implements_codable(const List<TsExprWithTypeArgs>& implements) {
  for (const auto& i : implements) {
    const auto* id = i.expr->get_if<Ident>();
    if (id && id->sym.str() == "Codable") return true;
  }
  return false;
}

void SwiftCodableDataClass::run(Module& module) {
  JsonTypeArgRewriter json(state_);
  visit::visit_mut_with(module.body, json);
  // This has to be a second walk over the whole module: a class may stand before the call that
  // decodes it, and a merged walk would reach the class while its name is still missing from the
  // set.
  visit::visit_mut_with(module.body, *this);
}

void SwiftCodableDataClass::visit_mut_class_decl(ClassDecl& n) {
  Class& cls = *n.class_;
  if (!utils::has_ident_decorator_named(cls.decorators, "struct")) return;
  const bool already_codable = implements_codable(cls.implements);
  if (!state_.codable_types.contains(n.ident.sym) && !already_codable) return;
  const OwnCodable own = own_codable(cls.body);

  List<Stmt> init_body, encode_body;
  // Each body opens with the container constant, since the statements added in the loop call
  // methods on it.
  init_body.push_back(container_decl("decoder", true));
  encode_body.push_back(container_decl("encoder", false));
  // JSON keys by property name, a later decorator of a name replacing an earlier one's key.
  tsl::ordered_map<Atom, std::string, std::hash<Atom>> json_keys;
  std::vector<Atom> names;
  for (const auto& m : cls.body) {
    const auto* prop = m.get_if<ClassProp>();
    // A static property belongs to the type, not to the encoded instance.
    if (!prop || !prop->type_ann || prop->is_static) continue;
    const std::optional<Ident> key = utils::member_key_name(prop->key);
    if (!key) continue;
    const Atom& n_sym = key->sym;
    if (auto json_key = serialized_name(prop->decorators)) json_keys.insert_or_assign(n_sym, std::move(*json_key));
    const TsType& type = *(*prop->type_ann)->type_ann;
    const bool optional = prop->is_optional || type.is<TsOptionalType>();
    // An optional property normally takes the IfPresent form, which accepts an absent key.
    // Optional booleans outside pure Swift are the exception: flag?: boolean gives decode and
    // encode there, but decodeIfPresent and encodeIfPresent in pure Swift. Only the property's own
    // optional mark or an outermost optional type counts, so a union of booleans with neither
    // takes the plain calls in both modes.
    const bool if_present = optional && !(!state_.is_pure_swift && bool_type_info(type, true).has_value());
    // The key is one identifier whose text includes the dot: property id gives .id, Swift's short
    // form of CodingKeys.id.
    const Atom dot_key(std::string(".").append(n_sym.str()));

    List<ExprOrSpread> decode_args;
    // The type is passed without its optional layer, because decodeIfPresent itself returns an
    // optional of the type it is given.
    decode_args.push_back(toolkit::make_generic_self_arg(toolkit::strip_optional_paren_fn(type)));
    decode_args.push_back(labelled("forKey", Box<Expr>(Ident{SourceSpan(), dot_key, false})));
    // The coder goes along as an extra unlabelled argument, beyond the two that the standard
    // decode(_:forKey:) takes; the encoding call below does the same.
    decode_args.push_back(arg(name_expr("decoder")));
    Box<Expr> decoded = try_marker(
        call(member(name_expr("container"), if_present ? "decodeIfPresent" : "decode"), std::move(decode_args)));
    Box<Expr> target = member(Box<Expr>(ThisExpr{SourceSpan()}), Ident{key->span, n_sym, false});
    init_body.push_back(
        tk::expr_stmt(SourceSpan(), Box<Expr>(AssignExpr{SourceSpan(), AssignOperator::Assign,
                                                         AssignLeft(std::move(target)), std::move(decoded)})));

    List<ExprOrSpread> encode_args;
    encode_args.push_back(arg(Box<Expr>(Ident{SourceSpan(), n_sym, false})));
    encode_args.push_back(labelled("forKey", Box<Expr>(Ident{SourceSpan(), dot_key, false})));
    encode_args.push_back(arg(name_expr("encoder")));
    encode_body.push_back(tk::expr_stmt(
        SourceSpan(), try_marker(call(member(name_expr("container"), if_present ? "encodeIfPresent" : "encode"),
                                      std::move(encode_args)))));
    names.push_back(n_sym);
  }

  if (!own.coding_keys) {
    // For the properties id and title, the second with the JSON key t, the text is enum
    // CodingKeys: String, CodingKey { case id; case title = "t" }. A case without a value stands
    // for its own name, as Swift gives string enums by default.
    std::string text = "enum CodingKeys: String, CodingKey { ";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) text += "; ";
      text.append("case ").append(names[i].str());
      if (auto it = json_keys.find(names[i]); it != json_keys.end())
        text.append(" = \"").append(swift_string_body(it->second)).append("\"");
    }
    text += " }";
    ClassProp keys{};
    keys.key = PropKey(Ident{SourceSpan(), Atom("JSON_PARSE_CODING_KEYS_ENUM"), false});
    // The whole declaration is stored as the text of a single identifier, so it must be finished
    // Swift by now, with the JSON keys already escaped.
    keys.value = Box<Expr>(Ident{SourceSpan(), Atom(text), false});
    cls.body.push_back(ClassMember(std::move(keys)));
  }
  // Generated bodies refer to CodingKeys even when the enum is the class's own, which then needs a
  // case for each property handled above. A body whose method the class already has is dropped.
  if (!own.init_from)
    cls.body.push_back(coding_method("init", "decoder", "Decoder", "from", true, std::move(init_body)));
  if (!own.encode_to)
    cls.body.push_back(coding_method("encode", "encoder", "Encoder", "to", false, std::move(encode_body)));
  if (!already_codable) cls.implements.push_back(TsExprWithTypeArgs{SourceSpan(), name_expr("Codable"), std::nullopt});
}

}  // namespace zek::swift
