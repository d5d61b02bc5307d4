// Recursive-descent parser (see lang_parser.h).
#include "tools/lang/lang_parser.h"

#include <cstring>

namespace orv::lang {

namespace {

struct SyntaxError {};

const char *const TYPE_WORDS[] = {"int", "dword", "short", "word", "byte", "sbyte", "char", "float", "string"};

// Binary operators by precedence level, loosest first.
const std::vector<std::vector<std::string>> LEVELS = {
    {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", "<=", ">", ">="}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"},
};

const char *const ASSIGN_OPS[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="};

class Parser {
public:
    Parser(const std::vector<Token> &t, Diagnostics &d) : t_(t), d_(d) {}

    std::vector<NodeP> program() {
        std::vector<NodeP> out;
        while (!at_end() && !d_.full()) {
            size_t before = i_;
            try {
                top(out);
            } catch (SyntaxError &) {
                recover_top();
            }
            if (i_ == before) i_++; // always progress
        }
        return out;
    }

private:
    // --- token helpers ---
    const Token &cur() const { return t_[i_]; }
    const Token &ahead(size_t n) const { return t_[std::min(i_ + n, t_.size() - 1)]; }
    bool at_end() const { return cur().kind == Tok::End; }
    bool is(const char *p) const {
        return (cur().kind == Tok::Punct || cur().kind == Tok::Keyword) && cur().text == p;
    }
    bool is_at(size_t n, const char *p) const {
        const Token &t = ahead(n);
        return (t.kind == Tok::Punct || t.kind == Tok::Keyword) && t.text == p;
    }
    bool accept(const char *p) {
        if (!is(p)) return false;
        i_++;
        return true;
    }
    [[noreturn]] void fail(const std::string &message) { fail_at(cur(), message); }
    [[noreturn]] void fail_at(const Token &t, const std::string &message) {
        d_.error(t.pos, t.kind == Tok::Bad ? t.text : message);
        throw SyntaxError{};
    }
    std::string describe(const Token &t) const {
        switch (t.kind) {
        case Tok::End: return "the end of the file";
        case Tok::String: return "a string";
        case Tok::Int:
        case Tok::Float: return "'" + t.text + "'";
        default: return "'" + t.text + "'";
        }
    }
    void expect(const char *p, const char *what = nullptr) {
        if (accept(p)) return;
        fail(std::string("expected ") + (what ? what : (std::string("'") + p + "'").c_str()) + " here, not " +
             describe(cur()));
    }
    std::string name(const char *what) {
        if (cur().kind != Tok::Name) {
            if (cur().kind == Tok::Keyword)
                fail("'" + cur().text + "' is a keyword and cannot name " + std::string(what));
            fail(std::string("expected ") + what + " here, not " + describe(cur()));
        }
        return t_[i_++].text;
    }
    NodeP node(N kind) { return std::make_unique<Node>(kind, cur().pos); }

    struct Depth {
        Parser &p;
        explicit Depth(Parser &pp) : p(pp) {
            if (++p.depth_ > MAX_DEPTH) {
                p.depth_--;
                p.fail("this is nested too deeply");
            }
        }
        ~Depth() { p.depth_--; }
    };

    // Skips to just after the next ';' or a closing '}' at this level, or to a
    // keyword that starts a top-level item.
    void recover_top() {
        int braces = 0;
        while (!at_end()) {
            if (braces == 0 && (is("process") || is("function") || is("import") || is("embed") || is("const") ||
                                is("type") || is("local")))
                return;
            if (is("{")) braces++;
            if (is("}")) {
                if (--braces <= 0) {
                    i_++;
                    return;
                }
            }
            if (is(";") && braces == 0) {
                i_++;
                return;
            }
            i_++;
        }
    }

    void recover_statement() {
        int braces = 0;
        while (!at_end()) {
            if (is("{")) braces++;
            else if (is("}")) {
                if (braces == 0) return; // the enclosing block's end
                if (--braces == 0) {
                    i_++;
                    return;
                }
            } else if (is(";") && braces == 0) {
                i_++;
                return;
            }
            i_++;
        }
    }

    // --- top level ---
    void top(std::vector<NodeP> &out) {
        if (is("import")) {
            i_++;
            do {
                NodeP n = node(N::Import);
                n->text = name("a module name");
                out.push_back(std::move(n));
            } while (accept(","));
            expect(";");
        } else if (is("embed")) {
            NodeP n = node(N::Embed);
            i_++;
            if (cur().kind != Tok::String) fail("expected the \"name\" of the embedded file here");
            n->text = t_[i_++].text;
            NodeP path = node(N::StrLit);
            path->text = n->text;
            if (cur().kind == Tok::Name && cur().text == "from") {
                i_++;
                if (cur().kind != Tok::String) fail("expected the \"path\" of the file to embed here");
                path->text = t_[i_++].text;
            }
            n->add(std::move(path));
            expect(";");
            out.push_back(std::move(n));
        } else if (is("const")) {
            NodeP n = node(N::Const);
            i_++;
            n->text = name("the constant's name");
            expect("=");
            n->add(expr());
            expect(";");
            out.push_back(std::move(n));
        } else if (is("type")) {
            NodeP n = node(N::TypeDecl);
            i_++;
            n->text = name("the type's name");
            expect("{");
            while (!is("}") && !at_end()) n->add(vardecl(SCOPE_MEMBER));
            expect("}");
            out.push_back(std::move(n));
        } else if (is("local")) {
            i_++;
            out.push_back(vardecl(SCOPE_LOCAL));
        } else if (is("process") || is("function")) {
            out.push_back(routine());
        } else if (starts_type()) {
            out.push_back(vardecl(SCOPE_GLOBAL));
        } else {
            fail("expected a declaration, a process or a function here, not " + describe(cur()));
        }
    }

    bool type_word() const {
        if (cur().kind != Tok::Keyword) return false;
        for (const char *w : TYPE_WORDS)
            if (cur().text == w) return true;
        return false;
    }

    // A declaration starts with a type word, or with a name followed by
    // '*'s and a name ("point p", "point *p").
    bool starts_type() const {
        if (type_word()) return !is_at(1, "(");  // int(x) is a conversion
        if (cur().kind != Tok::Name) return false;
        size_t n = 1;
        while (is_at(n, "*")) n++;
        return ahead(n).kind == Tok::Name && (n > 1 || !is_at(n + 1, "("));
    }

    TypeRef type_ref() {
        TypeRef r;
        r.pos = cur().pos;
        if (type_word()) r.name = t_[i_++].text;
        else r.name = name("a type");
        while (accept("*")) r.pointers++;
        return r;
    }

    NodeP vardecl(int scope) {
        NodeP n = node(N::VarDecl);
        n->flag = scope;
        n->type = type_ref();
        do {
            NodeP d = node(N::Declarator);
            d->text = name("the variable's name");
            while (accept("[")) {
                d->add(expr());
                expect("]");
            }
            if (accept("=")) {
                d->add(init());
                d->flag = 1; // the last kid is the initialiser
            }
            n->add(std::move(d));
        } while (accept(","));
        expect(";", "';' after the declaration");
        return n;
    }

    NodeP init() {
        Depth depth(*this);
        if (!is("{")) return expr();
        NodeP n = node(N::Init);
        i_++;
        if (!is("}")) {
            do n->add(init());
            while (accept(","));
        }
        expect("}");
        return n;
    }

    NodeP routine() {
        NodeP n = node(N::Routine);
        n->flag = is("function");
        i_++;
        if (n->flag && (type_word() || (cur().kind == Tok::Name && (ahead(1).kind == Tok::Name || is_at(1, "*")))))
            n->type = type_ref();
        n->text = name(n->flag ? "the function's name" : "the process's name");
        expect("(");
        if (!is(")")) {
            do {
                NodeP p = node(N::Param);
                p->type = type_ref();
                p->text = name("the parameter's name");
                n->add(std::move(p));
            } while (accept(","));
        }
        expect(")");
        n->add(block());
        return n;
    }

    // --- statements ---
    NodeP block() {
        Depth depth(*this);
        NodeP n = node(N::Block);
        expect("{");
        while (!is("}") && !at_end() && !d_.full()) {
            size_t before = i_;
            try {
                n->add(statement());
            } catch (SyntaxError &) {
                recover_statement();
            }
            if (i_ == before) i_++;
        }
        expect("}", "'}' to close the block");
        return n;
    }

    NodeP statement() {
        Depth depth(*this);
        if (is("{")) return block();
        if (is("public")) {
            i_++;
            return vardecl(SCOPE_PUBLIC);
        }
        if (starts_type()) return vardecl(SCOPE_PRIVATE);
        if (is("if")) return if_statement();
        if (is("while")) {
            NodeP n = node(N::While);
            i_++;
            n->add(expr());
            n->add(block());
            return n;
        }
        if (is("clone")) {
            NodeP n = node(N::Clone);
            i_++;
            n->add(block());
            return n;
        }
        if (is("loop")) {
            NodeP n = node(N::Loop);
            i_++;
            n->add(block());
            return n;
        }
        if (is("for")) return for_statement();
        if (is("switch")) return switch_statement();
        if (is("break") || is("continue")) {
            NodeP n = node(is("break") ? N::Break : N::Continue);
            i_++;
            expect(";");
            return n;
        }
        if (is("return")) {
            NodeP n = node(N::Return);
            i_++;
            if (!is(";")) n->add(expr());
            expect(";");
            return n;
        }
        if (is("frame")) {
            NodeP n = node(N::Frame);
            i_++;
            if (accept("(")) {
                n->add(expr());
                expect(")");
            }
            expect(";");
            return n;
        }
        if (is("debug")) {
            NodeP n = node(N::Debug);
            i_++;
            expect(";");
            return n;
        }
        if (is("on")) {
            NodeP n = node(N::OnExit);
            i_++;
            if (cur().kind == Tok::Name && cur().text == "error")
                fail("there is no 'on error' block: a run-time error ends the program, so no handler could run");
            if (cur().kind != Tok::Name || cur().text != "exit") fail("expected 'exit' after 'on'");
            i_++;
            n->add(block());
            return n;
        }
        NodeP n = simple();
        expect(";", "';' after the statement");
        return n;
    }

    NodeP if_statement() {
        Depth depth(*this);
        NodeP n = node(N::If);
        i_++;
        n->add(expr());
        n->add(block());
        if (accept("else")) n->add(is("if") ? if_statement() : block());
        return n;
    }

    NodeP for_statement() {
        NodeP n = node(N::For);
        i_++;
        expect("(");
        if (starts_type()) {
            n->add(vardecl(SCOPE_PRIVATE)); // "int i = 0;" takes the ';' with it
        } else {
            n->add(is(";") ? node(N::Empty) : simple());
            expect(";");
        }
        n->add(is(";") ? node(N::Empty) : expr());
        expect(";");
        n->add(is(")") ? node(N::Empty) : simple());
        expect(")");
        n->add(block());
        return n;
    }

    NodeP switch_statement() {
        NodeP n = node(N::Switch);
        i_++;
        n->add(expr());
        expect("{");
        bool had_default = false;
        while (!is("}") && !at_end()) {
            NodeP c = node(N::Case);
            if (accept("default")) {
                if (had_default) fail_at(t_[i_ - 1], "this switch already has a default");
                had_default = true;
            } else {
                expect("case", "'case' or 'default'");
                do {
                    NodeP l = node(N::CaseLabel);
                    l->add(expr());
                    if (accept("..")) l->add(expr());
                    c->add(std::move(l));
                } while (accept(","));
            }
            c->add(block());
            n->add(std::move(c));
        }
        expect("}");
        return n;
    }

    NodeP simple() {
        NodeP target = expr();
        for (const char *op : ASSIGN_OPS)
            if (is(op)) {
                NodeP n = std::make_unique<Node>(N::Assign, cur().pos);
                n->text = op;
                i_++;
                n->add(std::move(target));
                n->add(expr());
                return n;
            }
        if (is("++") || is("--")) {
            NodeP n = std::make_unique<Node>(N::IncDec, cur().pos);
            n->text = t_[i_++].text;
            n->add(std::move(target));
            return n;
        }
        NodeP n = std::make_unique<Node>(N::ExprStmt, target->pos);
        n->add(std::move(target));
        return n;
    }

    // --- expressions ---
    NodeP expr() {
        Depth depth(*this);
        NodeP cond = binary(0);
        if (!is("?")) return cond;
        NodeP n = node(N::Choice);
        i_++;
        n->add(std::move(cond));
        n->add(expr());
        expect(":", "':' between the two values of '?'");
        n->add(expr());
        return n;
    }

    NodeP binary(size_t level) {
        if (level == LEVELS.size()) return unary();
        Depth depth(*this);
        NodeP left = binary(level + 1);
        for (;;) {
            const std::string *op = nullptr;
            for (const std::string &o : LEVELS[level])
                if (cur().kind == Tok::Punct && cur().text == o) op = &o;
            if (!op) return left;
            NodeP n = std::make_unique<Node>(N::Binary, cur().pos);
            n->text = *op;
            i_++;
            n->add(std::move(left));
            n->add(binary(level + 1));
            left = std::move(n);
        }
    }

    NodeP unary() {
        Depth depth(*this);
        if (is("-") || is("!") || is("~") || is("&") || is("*")) {
            NodeP n = node(N::Unary);
            n->text = t_[i_++].text;
            n->add(unary());
            return n;
        }
        return postfix();
    }

    NodeP postfix() {
        NodeP n = primary();
        for (;;) {
            if (is("[")) {
                NodeP x = node(N::Index);
                i_++;
                x->add(std::move(n));
                x->add(expr());
                expect("]");
                n = std::move(x);
            } else if (is(".")) {
                NodeP x = node(N::Member);
                i_++;
                x->text = name("a member name");
                x->add(std::move(n));
                n = std::move(x);
            } else if (is("(")) {
                NodeP x = std::make_unique<Node>(N::Call, n->pos);
                i_++;
                x->add(std::move(n));
                if (!is(")")) {
                    do x->add(expr());
                    while (accept(","));
                }
                expect(")");
                n = std::move(x);
            } else {
                return n;
            }
        }
    }

    NodeP primary() {
        const Token &t = cur();
        switch (t.kind) {
        case Tok::Int: {
            NodeP n = node(N::IntLit);
            n->ivalue = t.ivalue;
            i_++;
            return n;
        }
        case Tok::Float: {
            NodeP n = node(N::FloatLit);
            n->fvalue = t.fvalue;
            i_++;
            return n;
        }
        case Tok::String: {
            NodeP n = node(N::StrLit);
            n->text = t.text;
            i_++;
            // Adjacent strings join: "a" "b" is "ab".
            while (cur().kind == Tok::String) n->text += t_[i_++].text;
            return n;
        }
        case Tok::Name: {
            NodeP n = node(N::Name);
            n->text = t.text;
            i_++;
            return n;
        }
        default: break;
        }
        if (is("true") || is("false")) {
            NodeP n = node(N::IntLit);
            n->ivalue = is("true");
            i_++;
            return n;
        }
        if ((is("int") || is("float") || is("string")) && is_at(1, "(")) {
            NodeP n = node(N::Convert);
            n->text = t_[i_].text;
            i_ += 2;
            n->add(expr());
            expect(")");
            return n;
        }
        if (is("sizeof")) {
            NodeP n = node(N::SizeOf);
            i_++;
            expect("(");
            if (type_word()) n->type = type_ref();
            else
                n->add(expr());
            expect(")");
            return n;
        }
        if (is("type")) {
            NodeP n = node(N::TypeOf);
            i_++;
            n->text = name("a process name");
            return n;
        }
        if (accept("(")) {
            NodeP n = expr();
            expect(")");
            return n;
        }
        fail("expected an expression here, not " + describe(t));
    }

    const std::vector<Token> &t_;
    Diagnostics &d_;
    size_t i_ = 0;
    int depth_ = 0;
};

} // namespace

std::vector<NodeP> parse(const std::vector<Token> &tokens, Diagnostics &diags) {
    return Parser(tokens, diags).program();
}

} // namespace orv::lang
