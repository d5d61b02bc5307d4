// The checker and code generator: a syntax tree to assembly text.
//
// The program's declarations are laid out first by the assembler itself (a
// header of imports, data blocks and empty processes), so every offset and
// type the generator uses is the one the final image will have. The bodies
// are then checked and turned into instruction lines; each line remembers
// the source position it came from, so an error the assembler reports in the
// generated text is shown at the source construct.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/image/image_writer.h"
#include "tools/lang/lang_ast.h"
#include "tools/lang/lang_diag.h"

namespace orv::lang {

// The kind of a value on the stack.
enum class VK { Int, Dword, Float, String, Pointer, None };

struct VT {
    VK k = VK::Int;
    TypeDesc target{};   // pointer target (base[0] TYPE_UNDEFINED: unknown)
};

// A compile-time constant.
struct Const {
    VK k = VK::Int;
    int32_t i = 0;
    float f = 0;
    std::string s;
};

// Where a variable is: a fixed offset in a data block (nothing on the
// stack), in another instance's locals or publics (its id on the stack), or
// at an address on the stack.
struct Place {
    enum How { Static, Remote, Address, Value } how = Static;   // Value: a character already loaded
    std::string block;     // Static: global/local/private/public; Remote: remote/remote_public
    uint32_t offset = 0;
    TypeDesc type{};
    std::string path;      // source path for comments and typedesc; empty when dynamic
};

struct Routine {
    const Node *node = nullptr;
    std::string name;      // upper case
    bool function = false;
    VT result;             // functions: the declared result (int by default)
    std::vector<VT> params;
    size_t index = 0;      // into the image's processes
};

// A one-dimensional array of CHAR holds a text: strings are stored into it
// and read from it.
bool is_char_array(const TypeDesc &t);

// The run-time's built-in typed copy, which structure assignment calls.
inline constexpr const char *COPY_NAME = "#COPY#";
inline constexpr const char *COPY_SIGNATURE = "PV++I";

bool same_type(const TypeDesc &a, const TypeDesc &b);

// A structure or an array other than a text: assigned by copying it whole.
bool is_whole(const TypeDesc &t);

// A variable, an element, a member or what a pointer points at.
bool names_a_place(const Node &n);

struct Line {
    std::string text;
    Pos pos;
};

class CodeGen {
public:
    // `base_dir`: the folder that paths of embedded files start from.
    CodeGen(const std::vector<NodeP> &program, Diagnostics &diags, const std::string &source_name, bool debug,
            const std::string &base_dir);
    // Assembly text of the whole program; empty with errors reported.
    bool run(std::vector<Line> &out);

private:
    friend struct Emitter;
    // lang_codegen.cpp: declarations and layout
    void collect();
    void collect_privates(const Node &n, Routine &r, std::vector<std::string> &privates,
                          std::vector<std::string> &publics);
    // `skip`: declarators left out (variables declared before).
    std::string decl_text(const Node &decl, bool with_scalar_init, const std::set<const Node *> *skip = nullptr);
    std::optional<std::string> type_text(const TypeRef &t, bool param);
    VT pointer_result(const TypeRef &t) const;
    std::string init_text(const Node &n, const TypeRef &t);
    bool copies_variable(const Node &declarator);
    bool layout(const std::vector<Line> &header);
    void map_asm_errors(const std::vector<std::string> &errors, const std::vector<Line> &lines);

    // lang_expr.cpp: values and places
    std::optional<Const> fold(const Node &n);
    VT expr(const Node &n);
    void push_const(const Const &c, Pos pos);
    bool place(const Node &n, Place &p);
    bool name_place(const std::string &name, Pos pos, Place &p);
    const Place *lookup(const std::string &upper_name);
    void member(Place &p, const std::string &name, Pos pos);
    void to_address(Place &p, Pos pos);
    void index_by(const Node &index, uint32_t size, Pos pos);
    VT load(Place &p, Pos pos);
    bool convert(VT from, VT to, int depth, Pos pos, const char *what);
    VT binary(const Node &n);
    // False, with an error, when both are pointers to different known types.
    bool pointer_fits(const VT &to, const VT &from, Pos pos);
    VT pointer_arithmetic(const std::string &op, VT a, VT b, size_t b_line, Pos pos);
    VT unary(const Node &n);
    void cond_jump(const Node &n, bool when, const std::string &label);
    VT value_of(const TypeDesc &t) const;

    // lang_calls.cpp: routine and native calls
    VT call(const Node &n, bool statement);
    VT call_routine(const Routine &r, const Node &n, bool statement);
    VT call_native(const std::string &name, const Node &n, bool statement);

    // lang_stmt.cpp: statements and routines
    void routine_code(Routine &r);
    void statement(const Node &n);
    void block(const Node &n);
    void assign(const Node &n);
    void store(Place &p, VT value, Pos pos);
    void copy_whole(const TypeDesc &type, const Node &src);
    void switch_statement(const Node &n);
    void declare_init(const Node &decl);

    // emission
    void emit(const std::string &text, Pos pos);
    std::string new_label();
    void label(const std::string &l, Pos pos);
    void error(Pos pos, const std::string &message) { diags_.error(pos, message); }
    void discard(VT v, Pos pos);
    std::string modifier(const TypeDesc &t) const;
    uint32_t size_of(const TypeDesc &t) const;

    const std::vector<NodeP> &program_;
    Diagnostics &diags_;
    std::string source_name_;
    bool debug_;
    std::string base_dir_;

    std::vector<std::string> modules_;            // imports with their dependencies
    std::map<std::string, Const> consts_;         // program constants, upper-case names
    std::map<std::string, Routine> routines_;     // by upper-case name
    std::vector<Routine *> order_;                // in definition order
    std::set<std::string> type_names_;            // program types, upper case
    std::vector<const Node *> types_, globals_, locals_;
    ImageModel layout_;                           // the header as the assembler laid it out
    // Variables declared with a process as their type ("ship s;"): by
    // "ROUTINE:NAME" ("" as the routine for globals and locals), the process.
    std::map<std::string, std::string> process_vars_;
    void note_process_var(const std::string &routine, const Node &decl_or_param);
    const Routine *process_of(const std::string &name);

    // per routine
    Routine *cur_ = nullptr;
    std::map<std::string, std::optional<Place>> names_;   // lookup() results
    std::vector<Line> *code_ = nullptr;
    Pos line_pos_;
    int labels_ = 0;
    struct LoopLabels {
        std::string brk, cont;
    };
    std::vector<LoopLabels> loops_;
    std::string exit_label_;
    bool uses_copy_ = false;                      // some code calls the typed copy
    bool in_exit_ = false;
};

} // namespace orv::lang
