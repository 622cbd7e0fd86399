/*
 * Renders a syntax tree as one line of text by recursion. The module overload joins its items and
 * hands statements to the statement overload, which hands expressions to the expression overload;
 * the helpers in the unnamed namespace render keys, patterns, specifier names, argument lists and
 * blocks, and call back into the overloads for nested nodes. Each function returns a fresh string
 * and shares no state, so calls may come in any order. Operator precedence is not consulted, so
 * grouping in the text comes from the tree alone.
 */
#include "tests/transforms/base/tree_text.h"

#include <charconv>

namespace zek::base_test {

namespace {

// Without a format argument to_chars picks the shortest text that reads back as the same double,
// so 0.5 gives 0.5 but 100000 gives 1e+05, which is shorter than the plain digits. Such text needs
// far less than 64 characters, which is why the error code in r is not read.
std::string num(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating null, so the string is built from the start and end pointers.
  return std::string(buf, r.ptr);
}

// String keys keep their quotes so that { 'a': 1 } and { a: 1 } stay apart in the expected text.
// Computed keys go back through text_of and may hold an expression of any depth.
std::string key(const PropKey& k) {
  switch (k.kind()) {
    case PropKeyKind::Ident: return k.as<Ident>().sym.to_string();
    case PropKeyKind::Str: return "'" + k.as<Str>().value.to_string() + "'";
    case PropKeyKind::Num: return num(k.as<Number>().value);
    case PropKeyKind::Computed: return "[" + text_of(*k.as<ComputedPropName>().expr) + "]";
    default: return "?";
  }
}

// Prints binding and assignment targets, calling itself for nested patterns: { a: [b = 1] } goes
// through Object, Array, Assign and Ident and comes out as {a: [b = 1]}. Type annotations are left
// out, since only the identifier's symbol is read.
std::string pat(const Pat& p) {
  switch (p.kind()) {
    case PatKind::Ident: return p.as<BindingIdent>().id.sym.to_string();
    // A target that is no binding, such as o.x in [o.x] = y, is held as an expression and is
    // printed by the expression overload.
    case PatKind::Expr: return text_of(*p.as<Box<Expr>>());
    case PatKind::Assign: return pat(*p.as<AssignPat>().left) + " = " + text_of(*p.as<AssignPat>().right);
    case PatKind::Array: {
      std::string s = "[";
      // The separator test looks at the text built so far: it is longer than the opening bracket
      // once something was written. For [a, , b] the string grows from "[a" to "[a, " to "[a, ,
      // b".
      for (const auto& e : p.as<ArrayPat>().elems) s += (s.size() > 1 ? ", " : "") + (e ? pat(*e) : "");
      return s + "]";
    }
    case PatKind::Object: {
      std::string s = "{";
      for (const ObjectPatItem& it : p.as<ObjectPat>().props) {
        if (s.size() > 1) s += ", ";
        // The last branch calls as<RestPat>() without a test, so a further kind of item would need
        // its own branch before it. A default value may be absent: it is tested first, then
        // dereferenced twice, once for the slot and once for the node.
        if (const auto* kv = it.get_if<KeyValuePatProp>()) s += key(kv->key) + ": " + pat(*kv->value);
        else if (const auto* a = it.get_if<AssignPatProp>())
          s += a->key.sym.to_string() + (a->value ? " = " + text_of(**a->value) : "");
        else s += "..." + pat(*it.as<RestPat>().arg);
      }
      return s + "}";
    }
    case PatKind::Rest: return "..." + pat(*p.as<RestPat>().arg);
    default: return "?";
  }
}

// Import and export specifiers may name a binding by a string, as in export { a as 'b-c' }; the
// quotes keep that form apart from an identifier.
std::string name(const IdentOrStr& n) {
  if (const auto* id = n.get_if<Ident>()) return id->sym.to_string();
  return "'" + n.as<Str>().value.to_string() + "'";
}

std::string args(const List<ExprOrSpread>& a) {
  std::string s;
  // The std::string around the spread marker is needed: both conditionals yield character
  // pointers, and two pointers cannot be added.
  for (const ExprOrSpread& x : a) s += (s.empty() ? "" : ", ") + std::string(x.spread ? "..." : "") + text_of(*x.expr);
  return s;
}

// Each statement brings its own leading space, and the closing brace gets one only if there were
// statements: no statements give {}, one gives { a; }.
std::string body(const List<Stmt>& stmts) {
  std::string s = "{";
  for (const Stmt& st : stmts) s += " " + text_of(st);
  return s + (stmts.empty() ? "}" : " }");
}

}  // namespace

// Dispatches on the node kind and recurses into the operands. Parts that a case does not read
// leave no trace in the text: type arguments of a call, for example, are dropped, so two trees can
// differ and still print alike.
std::string text_of(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Ident: return e.as<Ident>().sym.to_string();
    case ExprKind::This: return "this";
    case ExprKind::Lit: {
      const Lit& l = e.as<Lit>();
      if (const Number* n = l.get_if<Number>()) return num(n->value);
      if (const Str* s = l.get_if<Str>()) return "'" + s->value.to_string() + "'";
      if (const Bool* b = l.get_if<Bool>()) return b->value ? "true" : "false";
      if (l.is<Null>()) return "null";
      return "?";
    }
    case ExprKind::Paren: return "(" + text_of(*e.as<ParenExpr>().expr) + ")";
    // No grouping is added around operands. A product whose left operand is a bare sum prints as a
    // + b * c, and as (a + b) * c only if a Paren node wraps the sum.
    case ExprKind::Bin: {
      const BinExpr& b = e.as<BinExpr>();
      return text_of(*b.left) + " " + std::string(operator_text(b.op)) + " " + text_of(*b.right);
    }
    case ExprKind::Unary: {
      const UnaryExpr& u = e.as<UnaryExpr>();
      std::string op(operator_text(u.op));
      // Word operators need the space, as in typeof x, while one-character ones such as ! are
      // joined to the operand.
      return op + (op.size() > 1 ? " " : "") + text_of(*u.arg);
    }
    case ExprKind::Update: {
      const UpdateExpr& u = e.as<UpdateExpr>();
      std::string op(operator_text(u.op));
      return u.prefix ? op + text_of(*u.arg) : text_of(*u.arg) + op;
    }
    case ExprKind::Assign: {
      const AssignExpr& a = e.as<AssignExpr>();
      // The target is held either as an expression or as a pattern, each boxed, and the matching
      // printer is chosen here.
      std::string l = a.left.is<Box<Expr>>() ? text_of(*a.left.as<Box<Expr>>()) : pat(*a.left.as<Box<Pat>>());
      return l + " " + std::string(operator_text(a.op)) + " " + text_of(*a.right);
    }
    case ExprKind::Cond: {
      const CondExpr& c = e.as<CondExpr>();
      return text_of(*c.test) + " ? " + text_of(*c.cons) + " : " + text_of(*c.alt);
    }
    // The sequence brings no parentheses of its own, so as a call argument it reads like two
    // arguments: f(a, b) unless a Paren node gives f((a, b)).
    case ExprKind::Seq: {
      std::string s;
      for (const auto& x : e.as<SeqExpr>().exprs) s += (s.empty() ? "" : ", ") + text_of(*x);
      return s;
    }
    case ExprKind::Call: {
      const CallExpr& c = e.as<CallExpr>();
      // The callee has three outcomes: an expression is printed, Super prints as super, and
      // whatever else is left prints as import.
      std::string callee = c.callee.is<Box<Expr>>() ? text_of(*c.callee.as<Box<Expr>>())
                                                     : (c.callee.is<Super>() ? "super" : "import");
      return callee + "(" + args(c.args) + ")";
    }
    case ExprKind::New: {
      const NewExpr& n = e.as<NewExpr>();
      // An absent argument list differs from an empty one: new F prints without parentheses, new
      // F() with them.
      return "new " + text_of(*n.callee) + (n.args ? "(" + args(*n.args) + ")" : "");
    }
    case ExprKind::Member: {
      const MemberExpr& m = e.as<MemberExpr>();
      std::string o = text_of(*m.obj);
      if (const auto* id = m.prop.get_if<Ident>()) return o + "." + id->sym.to_string();
      if (const auto* c = m.prop.get_if<ComputedPropName>()) return o + "[" + text_of(*c->expr) + "]";
      return o + ".#" + m.prop.as<PrivateName>().id.sym.to_string();
    }
    // The base is either a member access or a call. A member that is not a plain identifier prints
    // as ?.[...], so tests cannot tell two such properties apart by this text.
    case ExprKind::OptChain: {
      const OptChainTarget& t = *e.as<OptChainExpr>().base;
      if (const auto* m = t.get_if<MemberExpr>()) {
        if (const auto* id = m->prop.get_if<Ident>()) return text_of(*m->obj) + "?." + id->sym.to_string();
        return text_of(*m->obj) + "?.[...]";
      }
      const OptCall& c = t.as<OptCall>();
      return text_of(*c.callee) + "?.(" + args(c.args) + ")";
    }
    case ExprKind::Array: {
      std::string s = "[";
      for (const auto& x : e.as<ArrayLit>().elems)
        s += (s.size() > 1 ? ", " : "") + (x ? std::string(x->spread ? "..." : "") + text_of(*x->expr) : "");
      return s + "]";
    }
    case ExprKind::Object: {
      std::string s = "{";
      for (const ObjectLitItem& it : e.as<ObjectLit>().props) {
        s += s.size() > 1 ? ", " : "";
        // Spread is handled first because the remaining items are read as boxed properties.
        // Shorthand and key-value properties print in full; methods and accessors end up as "?".
        if (const auto* sp = it.get_if<SpreadElement>()) {
          s += "..." + text_of(*sp->expr);
          continue;
        }
        const Prop& p = *it.as<Box<Prop>>();
        if (const auto* id = p.get_if<Ident>()) s += id->sym.to_string();
        else if (const auto* kv = p.get_if<KeyValueProp>()) s += key(kv->key) + ": " + text_of(*kv->value);
        else s += "?";
      }
      return s + "}";
    }
    // The parameter list always prints as empty parentheses, so function (a) { a; } gives
    // function() { a; }. Only the name and the body can be compared.
    case ExprKind::Fn: {
      const FnExpr& f = e.as<FnExpr>();
      return "function" + (f.ident ? " " + f.ident->sym.to_string() : "") + "() " +
             (f.function->body ? body(f.function->body->stmts) : "");
    }
    case ExprKind::Arrow: {
      const ArrowExpr& a = e.as<ArrowExpr>();
      // The string starts with the parenthesis, so a size above 1 means a parameter was already
      // written. An expression body is printed bare: an object literal as body reads () => {a}
      // unless the tree wraps it in a Paren node.
      std::string s = "(";
      for (const Pat& p : a.params) s += (s.size() > 1 ? ", " : "") + pat(p);
      s += ") => ";
      if (const auto* b = a.body->get_if<BlockStmt>()) return s + body(b->stmts);
      return s + text_of(*a.body->as<Box<Expr>>());
    }
    // The members of a class expression are not printed; the braces are fixed text. Class
    // declarations, in the statement overload, do list theirs.
    case ExprKind::Class: {
      const ClassExpr& c = e.as<ClassExpr>();
      return "class" + (c.ident ? " " + c.ident->sym.to_string() : "") + " {}";
    }
    case ExprKind::Yield: {
      const YieldExpr& y = e.as<YieldExpr>();
      return "yield" + (y.arg ? " " + text_of(**y.arg) : "");
    }
    case ExprKind::Await: return "await " + text_of(*e.as<AwaitExpr>().arg);
    case ExprKind::TaggedTpl: return text_of(*e.as<TaggedTpl>().tag) + "`...`";
    // The type is fixed text too, so a cast to any type whatever prints as T.
    case ExprKind::TsAs: return text_of(*e.as<TsAsExpr>().expr) + " as T";
    default: return "?";
  }
}

// The statement counterpart of the expression overload. The two call each other, since function
// and arrow bodies hold statements.
std::string text_of(const Stmt& s) {
  switch (s.kind()) {
    case StmtKind::Expr: return text_of(*s.as<ExprStmt>().expr) + ";";
    case StmtKind::Block: return body(s.as<BlockStmt>().stmts);
    case StmtKind::Empty: return ";";
    case StmtKind::If: {
      const IfStmt& i = s.as<IfStmt>();
      // No braces are added, so in if (a) if (b) c; else d; the text is the same whether the outer
      // or the inner if owns the else. Only a Block in the tree makes the owner visible.
      return "if (" + text_of(*i.test) + ") " + text_of(*i.cons) + (i.alt ? " else " + text_of(**i.alt) : "");
    }
    case StmtKind::For: {
      const ForStmt& f = s.as<ForStmt>();
      std::string init;
      if (f.init) {
        if (const auto* v = f.init->get_if<Box<VarDecl>>()) {
          init = std::string(operator_text((*v)->kind));
          for (const VarDeclarator& x : (*v)->decls)
            init += " " + pat(x.name) + (x.init ? " = " + text_of(**x.init) : "");
        } else {
          init = text_of(*f.init->as<Box<Expr>>());
        }
      }
      // Absent parts leave their separators in place: a loop with no init, test or update and an
      // empty body prints as for (; ; ) ;.
      return "for (" + init + "; " + (f.test ? text_of(**f.test) : "") + "; " + (f.update ? text_of(**f.update) : "") +
             ") " + text_of(*f.body);
    }
    case StmtKind::ForOf: {
      const ForOfStmt& f = s.as<ForOfStmt>();
      // The default text stays only if the left side is neither a pattern nor a variable
      // declaration. For a declaration the next line replaces it, reading decls[0] and so relying
      // on at least one declarator.
      std::string left = f.left.is<Box<Pat>>() ? pat(*f.left.as<Box<Pat>>()) : "var ?";
      if (const auto* v = f.left.get_if<Box<VarDecl>>()) left = std::string(operator_text((*v)->kind)) + " " + pat((*v)->decls[0].name);
      return "for (" + left + " of " + text_of(*f.right) + ") " + text_of(*f.body);
    }
    case StmtKind::While: return "while (" + text_of(*s.as<WhileStmt>().test) + ") " + text_of(*s.as<WhileStmt>().body);
    case StmtKind::Return: {
      const ReturnStmt& r = s.as<ReturnStmt>();
      return "return" + (r.arg ? " " + text_of(**r.arg) : "") + ";";
    }
    case StmtKind::Decl: {
      const Decl& d = s.as<Decl>();
      if (const auto* v = d.get_if<Box<VarDecl>>()) {
        std::string out(operator_text((*v)->kind));
        // A flag marks the first declarator because the text already begins with the keyword,
        // whose length varies. The result for two declarators is let a = 1, b;.
        bool first = true;
        for (const VarDeclarator& x : (*v)->decls) {
          out += (first ? " " : ", ") + pat(x.name) + (x.init ? " = " + text_of(**x.init) : "");
          first = false;
        }
        return out + ";";
      }
      if (const auto* c = d.get_if<ClassDecl>()) {
        // Methods show only their key, with empty parentheses and body, and a stray semicolon in
        // the class body shows as its own member. A class with one method m prints as class A {
        // m() {} }, one without members as class A { }.
        std::string out = "class " + c->ident.sym.to_string() + " {";
        for (const ClassMember& m : c->class_->body) {
          if (m.is<EmptyStmt>()) out += " ;";
          else if (const auto* cm = m.get_if<ClassMethod>()) out += " " + key(cm->key) + "() {}";
          else out += " ?";
        }
        return out + " }";
      }
      if (const auto* e = d.get_if<Box<TsEnumDecl>>()) {
        // Each member is followed by a comma, the last one included: enum E { A, B = 1 } prints as
        // enum E { A, B = 1, }.
        std::string out = "enum " + (*e)->id.sym.to_string() + " {";
        for (const TsEnumMember& m : (*e)->members)
          out += " " + (m.id.is<Ident>() ? m.id.as<Ident>().sym.to_string() : "?") + (m.init ? " = " + text_of(**m.init) : "") + ",";
        return out + " }";
      }
      if (const auto* i = d.get_if<Box<TsInterfaceDecl>>()) return "interface " + (*i)->id.sym.to_string() + " {}";
      // A function without a body, such as an overload signature, ends after the parentheses and
      // the space.
      if (const auto* f = d.get_if<FnDecl>())
        return "function " + f->ident.sym.to_string() + "() " + (f->function->body ? body(f->function->body->stmts) : "");
      return "?";
    }
    default: return "?";
  }
}

// Items are joined by single spaces on one line, so an expected text in a test must hold every
// item in order.
std::string text_of(const Module& m) {
  std::string out;
  for (const ModuleItem& it : m.body) {
    if (!out.empty()) out += " ";
    // Statements must be tested first: the branches below call as<ModuleDecl>(), which fits only
    // the items that are no statement.
    if (const Stmt* s = it.get_if<Stmt>()) {
      out += text_of(*s);
    } else if (const auto* d = it.as<ModuleDecl>().get_if<ExportDefaultExpr>()) {
      out += "export default " + text_of(*d->expr) + ";";
    } else if (const auto* ed = it.as<ModuleDecl>().get_if<ExportDecl>()) {
      // The declaration is wrapped in a temporary statement so that the Decl case of the statement
      // overload prints it.
      out += "export " + text_of(Stmt(Decl(ed->decl)));
    } else if (const auto* ne = it.as<ModuleDecl>().get_if<NamedExport>()) {
      out += "export {";
      for (const ExportSpec& sp : ne->specifiers) {
        const auto* n = sp.get_if<ExportNamedSpecifier>();
        // Other specifiers are skipped without a mark, so export * as n from 'm' prints as export
        // { } from 'm';. Named ones are separated by a space and no comma.
        if (!n) continue;
        out += " " + name(n->orig) + (n->exported ? " as " + name(*n->exported) : "");
      }
      out += " }" + (ne->src ? " from '" + (*ne->src)->value.to_string() + "'" : "") + ";";
    } else if (const auto* im = it.as<ModuleDecl>().get_if<ImportDecl>()) {
      out += "import {";
      for (const ImportSpec& sp : im->specifiers) {
        // Default and namespace imports print as their bare local name inside the braces, so
        // import d from 'm' gives the same text as import { d } from 'm'. The generic lambda
        // compiles only while each specifier kind has a local member.
        if (const auto* n = sp.get_if<ImportNamedSpecifier>())
          out += " " + (n->imported ? name(*n->imported) + " as " : "") + n->local.sym.to_string();
        else out += " " + sp.visit([](const auto& x) { return x.local.sym.to_string(); });
      }
      out += " } from '" + im->src->value.to_string() + "';";
    } else {
      out += "?";
    }
  }
  return out;
}

}  // namespace zek::base_test
