// Declaration parser and layout (grammar and rules in decl_parser.h).
#include "tools/image/decl_parser.h"

#include <cctype>
#include <cstring>
#include <functional>

#include "core/datatypes.h"
#include "tools/image/asm_lexer.h"
#include "tools/image/asm_syntax.h"

namespace orv {

namespace {

// Recursive descent turns declaration text into descriptors, default bytes and string offsets
// appended to a data block. A statement reads a base type into a TypeValue; each item copies it,
// adds pointer and array chunks, overlays its initial values, and declare() places the result at
// the end of the block. A structure body runs the same statements against a fresh block, whose
// descriptors become a new varspace and whose bytes become the structure's defaults. Identifiers,
// string constants and varspaces go into the shared image model while parsing. The first error
// stays in err_, and ok() then ends the loops.
constexpr uint32_t MAX_ELEMENTS = 1u << 24;    // per dimension
// Checked before bytes are replicated, appended or resized, so 32-bit offsets into a block cannot
// wrap.
constexpr uint32_t MAX_BLOCK = 1u << 28;        // bytes of one data block
constexpr int MAX_NESTING = 64;                 // structures in structures, lists in lists

// One scalar leaf of a type: where it lies and how it is stored.
struct Leaf {
    // Relative to the start of the value being filled, not to the data block.
    uint32_t offset;
    uint8_t base;
};

// A parsed initialiser, flattened.
struct InitValue {
    Tok kind;           // Number (text may start with '-') or String
    std::string text;
    // Kept with the value because type errors are found in fill(), after the lexer has moved past
    // the whole list.
    int line;
};

// The value of a type being declared: descriptor plus default contents.
struct TypeValue {
    TypeDesc desc = {};
    // Holds exactly the bytes of one value of desc; apply_dims() and item() must change both
    // together, since store() writes at leaf offsets without a check of its own.
    std::vector<uint8_t> init;
    // Offsets of STRING leaves relative to the value's first byte; declare() adds the block
    // offset.
    std::vector<uint32_t> strings;
};

// The type from chunk `chunk` on.
TypeDesc chunks_from(const TypeDesc &t, int chunk) {
    TypeDesc e = t;
    // Each step replaces the copy with its element type, so chunk 0 gives the type itself and
    // chunk 1 the element of an array.
    for (int i = 0; i < chunk; i++) e = typedef_element(&e);
    return e;
}

// Expects upper-case input. Only name() asks, so that END cannot become a variable name and hide
// the end of a structure; type words such as INT are not in the list.
bool is_keyword(const std::string &up) {
    static const char *const words[] = {"END", "STRUCT", "TYPE", "POINTER"};
    for (const char *w : words)
        if (up == w) return true;
    return false;
}

// The default covers INT, DWORD, FLOAT and STRING, and also a pointer leaf, for which item()
// reserves 4 bytes.
uint32_t scalar_size(uint8_t base) {
    switch (base) {
    case TYPE_SHORT: case TYPE_WORD: return 2;
    case TYPE_SBYTE: case TYPE_BYTE: case TYPE_CHAR: return 1;
    default: return 4;
    }
}

// One instance parses one text. Methods that return bool have already recorded an error when they
// answer false, so callers just return.
class Parser {
public:
    Parser(const std::string &text, int first_line, DeclContext &ctx, unsigned flags)
        : lex_(text, first_line, false), ctx_(ctx), image_(*ctx.image), raw_(flags & DECL_RAW),
          merge_(flags & DECL_MERGE) {}

    bool run(ImageData &block) {
        while (ok() && lex_.peek().kind != Tok::End) statement(block, false);
        // A lexer failure also ends the loop above. Reporting it here ensures a message exists
        // even when no parsing step noticed it; error_at() keeps an earlier one.
        if (lex_.failed()) error_at(lex_.error_line(), lex_.error());
        return ok();
    }
    const DeclError &error() const { return err_; }
    bool at_end() { return ok() && lex_.peek().kind == Tok::End; }

private:
    bool ok() const { return err_.message.empty() && !lex_.failed(); }

    // The first error wins; a token the lexer could not read explains the
    // parse error it causes.
    void error_at(int line, const std::string &m) {
        if (!err_.message.empty()) return;
        err_.line = lex_.failed() ? lex_.error_line() : line;
        err_.message = lex_.failed() ? lex_.error() : m;
    }
    void error(const std::string &m) { error_at(lex_.peek().line, m); }

    // Consumes the token only on a match, so callers can try alternatives in turn.
    bool accept(const char *punct) {
        const Token &t = lex_.peek();
        if (t.kind == Tok::Punct && t.text == punct) {
            lex_.next();
            return true;
        }
        return false;
    }
    bool expect(const char *punct) {
        if (accept(punct)) return true;
        error(std::string("expected '") + punct + "'" + near());
        return false;
    }
    std::string near() {
        const Token &t = lex_.peek();
        if (t.kind == Tok::End) return " at end of text";
        if (t.kind == Tok::String) return " before \"" + t.text + "\"";
        return " before '" + t.text + "'";
    }
    // The word to compare with must be given in upper case, because only the token is converted.
    bool peek_word(const char *w) {
        const Token &t = lex_.peek();
        return t.kind == Tok::Word && asm_upper(t.text) == w;
    }

    bool number(uint32_t &v) {
        // The lexer hands over the minus as a separate token, so it is joined to the digits again
        // before conversion.
        bool neg = accept("-");
        Token t = lex_.next();
        auto n = t.kind == Tok::Number ? asm_parse_int((neg ? "-" : "") + t.text) : std::nullopt;
        if (!n) {
            error_at(t.line, "expected a number");
            return false;
        }
        v = *n;
        return true;
    }

    // One statement; inside a structure body `in_struct` forbids raw forms.
    void statement(ImageData &block, bool in_struct) {
        const Token &t = lex_.peek();
        if (t.kind != Tok::Word) {
            error("expected a declaration" + near());
            return;
        }
        std::string up = asm_upper(t.text);
        if (up == "STRUCT") return struct_variable(block);
        if (up == "TYPE") return named_type();
        // Outside structures the explicit words are tried before type names, so with DECL_RAW a
        // type called SIZE or VAR is reachable only inside a structure body.
        if (raw_ && !in_struct && raw_statement(block, up)) return;
        TypeValue base;
        if (!type(base)) return;
        do {
            // Every item starts from the same base, so in `INT a[3], b;` the array chunk of a does
            // not reach b.
            item(block, base);
        } while (ok() && accept(","));
        if (ok()) expect(";");
    }

    // type := INT | ... | SIGNED BYTE | typename
    bool type(TypeValue &out) {
        Token t = lex_.next();
        std::string up = asm_upper(t.text);
        if (up == "SIGNED" || up == "UNSIGNED") {
            Token n = lex_.next();
            std::string w = asm_upper(n.text);
            static const struct { const char *sign, *word; BaseType code; } combos[] = {
                {"SIGNED", "BYTE", TYPE_SBYTE}, {"SIGNED", "SHORT", TYPE_SHORT},
                {"SIGNED", "INT", TYPE_INT},    {"UNSIGNED", "BYTE", TYPE_BYTE},
                {"UNSIGNED", "SHORT", TYPE_WORD}, {"UNSIGNED", "INT", TYPE_DWORD},
                {"UNSIGNED", "CHAR", TYPE_BYTE},
            };
            // Sign and word must match as a pair: UNSIGNED SHORT gives WORD and UNSIGNED INT gives
            // DWORD, while SIGNED CHAR has no entry and ends in the error below.
            for (const auto &c : combos)
                if (up == c.sign && w == c.word) return scalar(out, c.code);
            error_at(n.line, "expected BYTE, SHORT or INT after " + up);
            return false;
        }
        static const struct { const char *word; BaseType code; } scalars[] = {
            {"INT", TYPE_INT}, {"DWORD", TYPE_DWORD}, {"SHORT", TYPE_SHORT}, {"WORD", TYPE_WORD},
            {"BYTE", TYPE_BYTE}, {"CHAR", TYPE_CHAR}, {"FLOAT", TYPE_FLOAT}, {"STRING", TYPE_STRING},
        };
        for (const auto &s : scalars)
            if (up == s.word) return scalar(out, s.code);
        // Named types are looked up after the built-in words, so a built-in word wins over a named
        // type with the same spelling.
        auto named = ctx_.types.find(up);
        if (t.kind == Tok::Word && named != ctx_.types.end()) {
            out.desc = named->second.desc;
            // The copy carries the member defaults, which an initialiser can then override for one
            // variable without touching the type.
            out.init = named->second.init;
            out.strings = named->second.strings;
            return true;
        }
        error_at(t.line, t.kind == Tok::Word ? "unknown type '" + t.text + "'"
                                             : "expected a type" + std::string(t.kind == Tok::End ? " at end of text" : ""));
        return false;
    }

    bool scalar(TypeValue &out, BaseType code) {
        out.desc = type_simple(code);
        out.init.assign(scalar_size(code), 0);
        out.strings.clear();
        // The whole value is one STRING leaf, hence a single offset of 0.
        if (code == TYPE_STRING) out.strings.push_back(0);
        return true;
    }

    bool name(std::string &out) {
        Token t = lex_.next();
        // Upper-casing here is what makes names case-insensitive; the keyword test and the type
        // map rely on it.
        out = asm_upper(t.text);
        if (t.kind != Tok::Word || is_keyword(out)) {
            error_at(t.line, "expected a name");
            return false;
        }
        return true;
    }

    // {'[' N ']'}: counts N + 1, outermost first.
    bool dimensions(std::vector<uint32_t> &dims) {
        while (ok() && accept("[")) {
            uint32_t n;
            if (!number(n)) return false;
            // The signed test catches bounds written with a minus. The largest bound accepted is
            // 2^24 - 1, which gives 2^24 elements.
            if ((int32_t)n < 0 || n >= MAX_ELEMENTS) {
                error("array bound out of range");
                return false;
            }
            // The written bound is the last index: `[9]` stores 10, and `[0]` is an array of one
            // element.
            dims.push_back(n + 1);
            if (!expect("]")) return false;
        }
        // False when the lexer failed on the token after the last bracket.
        return ok();
    }

    // Replicates a value over array dimensions (innermost applied first).
    bool apply_dims(TypeValue &v, const std::vector<uint32_t> &dims, int line) {
        // Going backwards puts the outermost dimension in front of the descriptor. For `INT
        // a[1][2]` dims is {2, 3}: 4 bytes become 12 for three elements, then 24 for two rows.
        for (size_t k = dims.size(); k-- > 0;) {
            uint32_t n = dims[k];
            if (!type_array(v.desc, n)) {
                error_at(line, "too many array dimensions");
                return false;
            }
            // The product is taken in 64 bits and tested before the copy; repeated dimensions
            // could otherwise wrap past 32 bits.
            if ((uint64_t)v.init.size() * n > MAX_BLOCK) {
                error_at(line, "array too large");
                return false;
            }
            std::vector<uint8_t> bytes;
            std::vector<uint32_t> strings;
            uint32_t size = (uint32_t)v.init.size();
            for (uint32_t i = 0; i < n; i++) {
                bytes.insert(bytes.end(), v.init.begin(), v.init.end());
                // Copy i starts at i * size, so a STRING at offset 8 of a 12-byte structure is
                // recorded at 8, 20 and 32 for three elements.
                for (uint32_t s : v.strings) strings.push_back(i * size + s);
            }
            v.init = std::move(bytes);
            v.strings = std::move(strings);
        }
        return true;
    }

    // item := [POINTER] name {'[' N ']'} ['=' init]
    void item(ImageData &block, const TypeValue &base) {
        TypeValue v = base;
        int line = lex_.peek().line;
        while (ok() && peek_word("POINTER")) {
            lex_.next();
            if (!type_pointer(v.desc)) return error("too many type chunks");
            // A pointer takes 4 zero bytes whatever it points to, so the defaults and string
            // offsets of the base type are dropped. Dimensions are applied later: `POINTER p[3]`
            // is an array of four pointers, 16 bytes.
            v.init.assign(4, 0);
            v.strings.clear();
        }
        std::string n;
        std::vector<uint32_t> dims;
        // Dimensions are applied before the initialiser is read, so fill() sees the leaves of the
        // whole array and overrides replicated defaults.
        if (!name(n) || !dimensions(dims) || !apply_dims(v, dims, line)) return;
        if (accept("=")) {
            std::vector<InitValue> values;
            if (!init(values)) return;
            if (!fill(v, values)) return;
        }
        declare(block, n, v, line);
    }

    // init := number | float | "string" | '(' init {',' init} ')'
    bool init(std::vector<InitValue> &out, int depth = 0) {
        if (accept("(")) {
            // depth counts the lists already open, so 64 levels are accepted and the next one is
            // refused, which bounds the recursion.
            if (depth >= MAX_NESTING) {
                error("initial values nested too deeply");
                return false;
            }
            do {
                if (!init(out, depth + 1)) return false;
            } while (accept(","));
            return expect(")");
        }
        bool neg = accept("-");
        Token t = lex_.next();
        if (t.kind == Tok::Number || (t.kind == Tok::String && !neg)) {
            // The minus stays in the text because store() uses it to tell -1 from 0xFFFFFFFF. A
            // minus before a string has already been refused.
            out.push_back({t.kind, (neg ? "-" : "") + t.text, t.line});
            return true;
        }
        error_at(t.line, "expected an initial value");
        return false;
    }

    // The scalar leaves of a type in memory order, at most `limit` of them.
    void leaves(const TypeDesc &t, int chunk, uint32_t offset, std::vector<Leaf> &out, int depth, size_t limit) {
        // The limit keeps a large array from being expanded for a few values, and depth bounds the
        // recursion through structures.
        if (chunk >= MAX_TYPECHUNKS || depth > MAX_NESTING || out.size() >= limit) return;
        uint8_t b = t.base[chunk];
        if (b == TYPE_ARRAY) {
            // The distance between elements is the size of the type left after this chunk, so
            // nested arrays recurse with a smaller step each time.
            uint32_t elem = type_size(chunks_from(t, chunk + 1), image_.varspaces);
            for (uint32_t i = 0; i < t.count[chunk] && out.size() < limit; i++)
                leaves(t, chunk + 1, offset + i * elem, out, depth, limit);
        } else if (b == TYPE_STRUCT) {
            // An explicit descriptor may carry any varspace number, so an index outside the table
            // yields no leaves.
            if (t.varspace >= image_.varspaces.size()) return;
            for (const VarDesc &m : image_.varspaces[t.varspace])
                leaves(m.type, 0, offset + m.offset, out, depth + 1, limit);
        } else if (b != TYPE_UNDEFINED) {
            // A pointer is a leaf too; the chunks behind it describe its target and are not
            // followed.
            out.push_back({offset, b});
        }
    }

    bool store(TypeValue &v, const Leaf &leaf, const InitValue &iv) {
        uint32_t bits = 0;
        if (leaf.base == TYPE_STRING) {
            if (iv.kind != Tok::String) {
                error_at(iv.line, "a STRING needs a string value");
                return false;
            }
            // The variable holds the id of the string constant, not its characters.
            bits = image_.constant(iv.text);
        } else if (iv.kind == Tok::String) {
            // Only one-character strings reach a CHAR here; fill() has already spread the other
            // lengths over consecutive CHAR leaves.
            if (leaf.base != TYPE_CHAR || iv.text.size() != 1) {
                error_at(iv.line, "a string value needs a STRING or CHAR variable");
                return false;
            }
            bits = (uint8_t)iv.text[0];
        } else if (leaf.base == TYPE_FLOAT) {
            auto f = asm_is_float_literal(iv.text) ? asm_parse_float(iv.text) : std::nullopt;
            if (!f) {
                auto i = asm_parse_int(iv.text);
                if (!i) return bad_number(iv);
                // An integer given to a FLOAT is converted by value: 3 is stored as 3.0, bits
                // 0x40400000.
                float x = (float)(int32_t)*i;
                memcpy(&bits, &x, 4);
            } else {
                bits = *f;
            }
        } else {
            auto i = asm_parse_int(iv.text);
            if (!i) return bad_number(iv);
            bits = *i;
            uint32_t size = scalar_size(leaf.base);
            if (size < 4) {
                // Without a minus the value counts as unsigned, so a BYTE accepts -1 but refuses
                // 0xFFFFFFFF, which is 4294967295 here.
                int64_t s = iv.text[0] == '-' ? (int64_t)(int32_t)bits : (int64_t)bits;
                // The range joins the signed and unsigned ones: -128 to 255 for one byte, -32768
                // to 65535 for two. Four-byte leaves skip this test.
                int64_t lo = -(1ll << (size * 8 - 1)), hi = (1ll << (size * 8)) - 1;
                if (s < lo || s > hi) {
                    error_at(iv.line, iv.text + " does not fit in " + asm_type_name(leaf.base));
                    return false;
                }
            }
        }
        uint32_t size = scalar_size(leaf.base);
        // Low byte first whatever the host order: 0x12345678 is stored as 78 56 34 12, and a
        // shorter leaf keeps only the low bytes.
        for (uint32_t k = 0; k < size; k++) v.init[leaf.offset + k] = (uint8_t)(bits >> (8 * k));
        return true;
    }

    bool bad_number(const InitValue &iv) {
        error_at(iv.line, "bad number '" + iv.text + "'");
        return false;
    }

    // Initial values into the scalar leaves, in memory order.
    bool fill(TypeValue &v, const std::vector<InitValue> &values) {
        size_t limit = 1; // one more than the values can use, to detect too many
        // A string may use one leaf per character plus one for the NUL. Two numbers give a limit
        // of 3, so a huge array lists three leaves at most.
        for (const InitValue &iv : values) limit += iv.kind == Tok::String ? iv.text.size() + 1 : 1;
        std::vector<Leaf> ls;
        leaves(v.desc, 0, 0, ls, 0, limit);
        size_t at = 0;
        // Leaves beyond the last value keep the defaults already in v.init.
        for (const InitValue &iv : values) {
            if (at >= ls.size()) {
                error_at(iv.line, "too many initial values");
                return false;
            }
            // A one-character string goes to store() and fills a single CHAR without a NUL, so a
            // list of such strings sets neighbouring elements. An empty string does enter this
            // branch and writes just the NUL.
            if (iv.kind == Tok::String && ls[at].base == TYPE_CHAR && iv.text.size() != 1) {
                // A string fills consecutive CHAR leaves, then a NUL when there is room.
                for (size_t k = 0; k <= iv.text.size(); k++, at++) {
                    if (at >= ls.size() || ls[at].base != TYPE_CHAR) {
                        // Only the NUL may be missing: "abc" exactly fills the three elements of
                        // `CHAR a[2]`, while `CHAR a[3]` also receives the 0.
                        if (k == iv.text.size()) break;
                        error_at(iv.line, "string longer than its CHAR array");
                        return false;
                    }
                    v.init[ls[at].offset] = k < iv.text.size() ? (uint8_t)iv.text[k] : 0;
                }
                continue;
            }
            if (!store(v, ls[at++], iv)) return false;
        }
        return true;
    }

    void declare(ImageData &block, const std::string &n, const TypeValue &v, int line) {
        uint32_t id = image_.ident(n);
        // Module texts may repeat a structure member (the layout keeps both
        // copies; the name finds the first) and may redeclare a variable of the
        // same shape that another module declared (one variable).
        bool repeated_member = merge_ && depth_ > 0;
        for (const VarDesc &d : block.vars) {
            if (d.id != id || repeated_member) continue;
            // The earlier declaration stands with its offset and contents; the initial bytes of
            // the repeated one are not stored.
            if (merge_ && same_shape(d.type, v.desc)) return;
            return error_at(line, "'" + n + "' is already declared");
        }
        if (block.bytes.size() + v.init.size() > MAX_BLOCK) return error_at(line, "data block too large");
        // The current end of the block becomes the offset, which is why variables are packed in
        // order of declaration. It must be read before the bytes are appended.
        uint32_t offset = (uint32_t)block.bytes.size();
        block.bytes.insert(block.bytes.end(), v.init.begin(), v.init.end());
        for (uint32_t s : v.strings) block.strings.push_back(offset + s);
        block.vars.push_back(var_desc(v.desc, id, offset));
    }

    // Equal descriptors, or structures (each with its own varspace) of one size.
    bool same_shape(const TypeDesc &a, const TypeDesc &b) {
        if (memcmp(&a, &b, sizeof a) == 0) return true;
        TypeDesc x = a, y = b;
        // Every structure body gets its own varspace number, so two equal declarations differ
        // there. With the number cleared, the remaining chunks and the total size decide; member
        // names and types are not compared.
        x.varspace = y.varspace = 0;
        return memcmp(&x, &y, sizeof x) == 0 &&
               type_size(a, image_.varspaces) == type_size(b, image_.varspaces);
    }

    // Members up to END into a fresh block; answers the varspace's value.
    bool struct_body(TypeValue &v) {
        // depth_ limits the nesting and also tells declare() that it is handling members. It is
        // not restored on errors, since parsing stops then.
        if (++depth_ > MAX_NESTING) {
            error("structures nested too deeply");
            return false;
        }
        // Starting from an empty block makes member offsets relative to the structure.
        ImageData members;
        while (ok() && !peek_word("END")) {
            if (lex_.peek().kind == Tok::End) {
                error("missing END of structure");
                return false;
            }
            statement(members, true);
        }
        if (!ok()) return false;
        depth_--;
        lex_.next();
        accept(";");
        // Added only when the body is complete, so a nested structure's varspace gets a lower
        // number than the one around it.
        image_.varspaces.push_back(members.vars);
        v.desc = type_struct((uint32_t)image_.varspaces.size() - 1);
        v.init = std::move(members.bytes);
        v.strings = std::move(members.strings);
        return true;
    }

    void struct_variable(ImageData &block) {
        int line = lex_.next().line; // STRUCT
        std::string n;
        std::vector<uint32_t> dims;
        if (!name(n) || !dimensions(dims)) return;
        TypeValue v;
        // The dimensions were read before the body but can be applied only now, when the size and
        // defaults of one element are known. `STRUCT s[9] INT x = 5; END` stores ten copies of 5.
        if (!struct_body(v) || !apply_dims(v, dims, line)) return;
        declare(block, n, v, line);
    }

    void named_type() {
        int line = lex_.next().line; // TYPE
        std::string n;
        if (!name(n)) return;
        if (ctx_.types.count(n)) return error_at(line, "type '" + n + "' is already declared");
        // The type's name is entered before its members, so a new name comes ahead of new member
        // names in the identifier table.
        image_.ident(n);
        TypeValue v;
        if (!struct_body(v)) return;
        // Registered after the body, so a structure cannot use its own name as a member type.
        ctx_.types[n] = {v.desc, v.init, v.strings};
    }

    // --- explicit form -------------------------------------------------

    bool raw_statement(ImageData &block, const std::string &up) {
        // True means the word was recognised, even if its statement then failed; the failure is
        // found in err_.
        if (up == "SIZE") return raw_size(block), true;
        if (up == "VAR") return raw_var(block.vars), true;
        if (up == "STRINGS") return raw_strings(block), true;
        if (up == "BYTES") return raw_bytes(block), true;
        return false;
    }

    void raw_size(ImageData &block) {
        lex_.next();
        uint32_t n;
        if (!number(n)) return;
        if (n > MAX_BLOCK) return error("data block too large");
        // Added bytes are zero. This has to come before the `bytes` statements, which may only
        // write inside the current size.
        block.bytes.resize(n);
        expect(";");
    }

public:
    bool name_ref(uint32_t &code) {
        Token t = lex_.next();
        // A code after # is taken as given and is not looked up in the identifier table.
        if (t.kind == Tok::Punct && t.text == "#") return number(code);
        if (t.kind == Tok::String) {
            // Quoted names keep their case, unlike bare words, which are upper-cased.
            code = image_.ident(t.text);
            return true;
        }
        if (t.kind == Tok::Word) {
            code = image_.ident(asm_upper(t.text));
            return true;
        }
        error_at(t.line, "expected a name");
        return false;
    }

    // Chunk form: ARRAY(n)... POINTER... scalar | STRUCT(v) | RAW(...)
    bool chunk_type(TypeDesc &t) {
        // Clearing first leaves unused chunks, counts and the varspace at zero, the state
        // decl_type_text() compares against.
        t = {};
        for (int i = 0;; i++) {
            Token w = lex_.next();
            std::string up = asm_upper(w.text);
            if (w.kind == Tok::Word && up == "RAW" && i == 0) return raw_type(t);
            int code = w.kind == Tok::Word ? asm_type_code(up) : -1;
            // This is the one chunk written as two words, so the second is consumed here.
            if (up == "SIGNED" && peek_word("BYTE")) {
                lex_.next();
                code = TYPE_SBYTE;
            }
            if (code < 0) {
                error_at(w.line, "expected a type chunk");
                return false;
            }
            if (i >= MAX_TYPECHUNKS) {
                error_at(w.line, "too many type chunks");
                return false;
            }
            t.base[i] = (uint8_t)code;
            if (code == TYPE_ARRAY || code == TYPE_STRUCT) {
                uint32_t n;
                if (!expect("(") || !number(n) || !expect(")")) return false;
                if (code == TYPE_ARRAY) t.count[i] = n;
                else t.varspace = n;
            }
            // Arrays and pointers need a chunk after them; any other chunk completes the
            // descriptor. ARRAY(10) POINTER INT therefore fills chunks 0 to 2.
            if (code != TYPE_ARRAY && code != TYPE_POINTER) return true;
        }
    }

private:
    bool raw_type(TypeDesc &t) {
        if (!expect("(")) return false;
        // Each group must list exactly MAX_TYPECHUNKS numbers, including those of unused chunks.
        for (int i = 0; i < MAX_TYPECHUNKS; i++) {
            uint32_t n;
            if ((i && !expect(",")) || !number(n)) return false;
            t.base[i] = (uint8_t)n;
        }
        if (!expect(";")) return false;
        for (int i = 0; i < MAX_TYPECHUNKS; i++)
            if ((i && !expect(",")) || !number(t.count[i])) return false;
        return expect(";") && number(t.varspace) && expect(")");
    }

    void raw_var(std::vector<VarDesc> &vars) {
        lex_.next();
        VarDesc v = {};
        if (!name_ref(v.id) || !chunk_type(v.type) || !expect("@") || !number(v.offset)) return;
        if (peek_word("RESERVED")) {
            lex_.next();
            if (!number(v.reserved)) return;
        }
        // The descriptor is added only once the whole statement has been read; its offset is kept
        // as written, not compared with the block size.
        if (expect(";")) vars.push_back(v);
    }

    void raw_strings(ImageData &block) {
        lex_.next();
        do {
            uint32_t n;
            if (!number(n)) return;
            // Offsets are appended, so a long list may be split over several `strings` statements.
            block.strings.push_back(n);
        } while (accept(","));
        expect(";");
    }

    void raw_bytes(ImageData &block) {
        lex_.next();
        uint32_t at;
        if (!expect("@") || !number(at)) return;
        Token t = lex_.next();
        std::string bytes;
        if (t.kind != Tok::String || !asm_unhex(t.text, bytes)) return error_at(t.line, "expected a \"hex\" string");
        // Widening to 64 bits keeps a large offset plus the length from wrapping to a small sum
        // that would pass.
        if ((uint64_t)at + bytes.size() > block.bytes.size()) return error_at(t.line, "bytes beyond the block's size");
        memcpy(block.bytes.data() + at, bytes.data(), bytes.size());
        expect(";");
    }

    Lexer lex_;
    DeclContext &ctx_;
    // Taken from ctx.image in the constructor, so that pointer must be set before a Parser is
    // made.
    ImageModel &image_;
    bool raw_;
    bool merge_;
    // Structure bodies currently open; 0 means the declaration belongs to the block itself.
    int depth_ = 0;
    // An empty message means that no error has been recorded.
    DeclError err_;
};

} // namespace

bool decl_parse(const std::string &text, DeclContext &ctx, ImageData &block, unsigned flags, DeclError &err,
                int first_line) {
    Parser p(text, first_line, ctx, flags);
    bool ok = p.run(block);
    if (!ok) err = p.error();
    return ok;
}

bool decl_name_ref(ImageModel &image, const std::string &text, uint32_t &code) {
    DeclContext ctx;
    ctx.image = &image;
    // The temporary context has no named types, which a name reference does not need. The at_end()
    // test refuses text that continues after the reference.
    Parser p(text, 1, ctx, DECL_RAW);
    return p.name_ref(code) && p.at_end();
}

} // namespace orv
