// The syntax tree of a program in the Orvane language.
//
// One node type for every construct keeps the parser and the code generator
// small: `kind` says what a node is, `kids` holds its parts in source order,
// and the few scalar fields carry names, operators and literal values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/lang/lang_lexer.h"

namespace orv::lang {

enum class N {
    // top level
    Import,      // text: module name
    Embed,       // text: name the program opens; kids[0]: StrLit path (relative to the source)
    Const,       // text: name; kids[0]: value
    TypeDecl,    // text: name; kids: VarDecl members
    VarDecl,     // type; kids: Declarator; flags: scope (below)
    Declarator,  // text: name; kids: dimension expressions, then [Init]
    Init,        // kids: expressions or nested Init lists
    Routine,     // text: name; type: return type; flag: function; kids: Param..., Block
    Param,       // text: name; type
    // statements
    Block,
    If,          // kids: cond, then-block, [else block or If]
    While,       // kids: cond, block
    For,         // kids: init (or Empty), cond (or Empty), step (or Empty), block
    Loop,        // kids: block
    Clone,       // kids: block (run by the copy only)
    Switch,      // kids: value, Case...
    Case,        // kids: CaseLabel..., Block; no labels: default
    CaseLabel,   // kids: value, [upper bound]
    Break,
    Continue,
    Return,      // kids: [value]
    Frame,       // kids: [percentage]
    Debug,       // a stop for the debugger
    OnExit,      // kids: block
    Assign,      // text: operator ("=", "+=" ...); kids: target, value
    IncDec,      // text: "++" or "--"; kids: target
    ExprStmt,    // kids: expression (a call)
    Empty,
    // expressions
    IntLit,      // ivalue
    FloatLit,    // fvalue
    StrLit,      // text
    Name,        // text
    Unary,       // text: operator; kids: operand
    Binary,      // text: operator; kids: left, right
    Choice,      // kids: condition, value if true, value if false
    Index,       // kids: base, index
    Member,      // text: member; kids: base
    Call,        // kids: callee, arguments...
    Convert,     // text: "int" | "float" | "string"; kids: value
    TypeOf,      // text: process name
    SizeOf,      // kids: a variable; or type: a type
};

enum Scope { SCOPE_GLOBAL, SCOPE_LOCAL, SCOPE_PRIVATE, SCOPE_PUBLIC, SCOPE_MEMBER };

// A declared type as written: a base name, then pointer levels.
struct TypeRef {
    std::string name;      // "int", "float", ..., or a type's name; empty: none
    int pointers = 0;
    Pos pos;
};

struct Node {
    N kind;
    Pos pos;
    std::string text;
    long long ivalue = 0;
    double fvalue = 0;
    int flag = 0;
    TypeRef type;
    std::vector<std::unique_ptr<Node>> kids;

    Node(N k, Pos p) : kind(k), pos(p) {}
    Node *add(std::unique_ptr<Node> n) {
        kids.push_back(std::move(n));
        return kids.back().get();
    }
};

using NodeP = std::unique_ptr<Node>;

} // namespace orv::lang
