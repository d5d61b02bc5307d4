// Differential check of the interpreter: random valid programs (integer
// arithmetic of every width, strings, arrays, structures, function calls,
// processes that run across frames and change each other's status) run
// with fused sequences and inline calls, in the exact mode, and with nested
// calls; the three runs must leave the same globals and strings. Called
// functions read their family words, write their caller's locals, yield on
// some calls only and set exit handlers on some calls; MAIN rewrites its
// son word now and then.
//
// The seeds are printed. ORVANE_DIFF_SEED=N runs program N alone and lists
// it; ORVANE_DIFF_COUNT=N changes how many programs run.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/instance_lists.h"
#include "core/instance_pool.h"
#include "core/interp_internal.h"
#include "core/run_options.h"
#include "tests/unit/interp_fixture.h"

namespace {

// Global data the programs use (word indexes).
constexpr int INT_VARS = 0, INT_VAR_COUNT = 24;
constexpr int ARRAY = 32, ARRAY_MASK = 15;             // INT a[15]
constexpr int STRUCTS = 48, STRUCT_MASK = 7;           // STRUCT s[7] INT x, y, z; END
constexpr int STRINGS = 80, STRING_COUNT = 6;
constexpr int IDS = 90;                                // ids of the started workers
constexpr int SHARED_LOCAL = 44;                       // a local byte offset every worker writes
constexpr uint32_t SCRATCH = 16;                       // a private byte offset any process writes
constexpr int STATE_WORDS = 80;                        // globals compared (strings apart)

constexpr uint32_t INT_MODS[] = {MOD_INT, MOD_SHORT, MOD_CHAR, MOD_UNSIGNED, MOD_WORD, MOD_BYTE};

// The bytes of each area every process of the programs has (64 bytes of
// privates and of locals, no publics, 1 KiB of globals; each area has a word
// more, checked when a program is loaded), and the address instruction and
// load of each. Loads and stores at an area's end are decoded without the
// address check, those a byte beyond with it.
constexpr uint32_t PRIVATE_BYTES = 64;
struct AreaEnd {
    uint32_t addr, get, bytes;
    bool padded;   // followed by bytes of the instance's own block
};
constexpr AreaEnd AREA_ENDS[] = {
    {MN_PRIVATE, MN_GET_PRIVATE, PRIVATE_BYTES + 4, true},
    {MN_LOCAL, MN_GET_LOCAL, 64 + 4, true},
    {MN_PUBLIC, MN_GET_PUBLIC, 4, true},
    {MN_GLOBAL, MN_GET_GLOBAL, 1024 + 4, false},
};

// One process's code with labels resolved when done.
struct Code {
    std::vector<uint32_t> w;
    std::vector<std::pair<size_t, int>> fixups;
    std::vector<int> labels;
    Code &op(uint32_t word) { w.push_back(word); return *this; }
    Code &op(uint32_t word, int32_t operand) { w.push_back(word); w.push_back((uint32_t)operand); return *this; }
    int label() { labels.push_back(-1); return (int)labels.size() - 1; }
    Code &jump(uint32_t word, int l) { w.push_back(word); fixups.push_back({w.size(), l}); w.push_back(0); return *this; }
    Code &mark(int l) { labels[l] = (int)w.size(); return *this; }
    std::vector<uint32_t> done() {
        for (auto [at, l] : fixups) w[at] = (uint32_t)labels[l];
        return w;
    }
};

enum Role { FUNCTION, FRAMING_FUNCTION, WORKER, MAIN };

// Generates one program: function types first, then workers, then MAIN.
class Generator {
public:
    struct Proc {
        std::vector<uint32_t> code;
        int params, flags;
    };
    std::vector<Proc> procs;   // index + 1 = type (type 0 is a placeholder)

    explicit Generator(uint32_t seed) : rng(seed) {
        functions = 1 + pick(4);
        workers = pick(3);
        framing = functions > 1 ? pick(2) : 0;   // the last `framing` functions yield once
        for (int f = 0; f < functions; f++) {
            role = f >= functions - framing ? FRAMING_FUNCTION : FUNCTION;
            self = f;
            procs.push_back({function_body(), 2, (int)PROC_FLAG_WAIT_RETURN});
        }
        for (int k = 0; k < workers; k++) {
            role = WORKER;
            self = functions;
            procs.push_back({worker_body(), 0, 0});
        }
        role = MAIN;
        self = functions;
        procs.push_back({main_body(), 0, 0});
    }

private:
    std::mt19937 rng;
    int functions, workers, framing;
    Role role = MAIN;
    int self = 0;          // functions below this index may be called
    int loops = 0;         // loop nesting (private counters at 8, 12)
    int budget = 0;        // statements left in the body

    int pick(int n) { return (int)(rng() % (uint32_t)n); }
    bool chance(int percent) { return pick(100) < percent; }
    uint32_t any(std::initializer_list<uint32_t> l) { return l.begin()[pick((int)l.size())]; }
    int32_t constant() {
        switch (pick(4)) {
        case 0: return pick(8);
        case 1: return pick(2000) - 1000;
        case 2: return (int32_t)rng();
        default: return any({0x7FFFFFFF, 0x80000000u, 0xFFFF, 0x8000, 0xFF, 0x80, 0xFFFFFFFFu});
        }
    }
    int type_of_function(int f) const { return 1 + f; }
    int type_of_worker(int k) const { return 1 + functions + k; }
    int callable() const { return role == MAIN ? functions : role == WORKER ? functions - framing : self; }
    static uint32_t global_off(int word) { return (uint32_t)word * 4; }

    void expr(Code &c, int depth) {
        int kind = depth > 3 ? pick(4) : pick(17);
        switch (kind) {
        case 0: c.op(MN_PUSH, constant()); return;
        case 1: c.op(MN_GET_GLOBAL | INT_MODS[pick(6)], global_off(INT_VARS + pick(INT_VAR_COUNT))); return;
        case 2:
            if (chance(25)) { c.op(MN_GET_PRIVATE, SCRATCH); return; }
            if (role <= FRAMING_FUNCTION) { c.op(MN_GET_PRIVATE, 4 * pick(2)); return; }
            if (loops) { c.op(MN_GET_PRIVATE, 8 + 4 * pick(loops)); return; }
            c.op(MN_PUSH, constant());
            return;
        case 3:
            c.op(MN_GET_GLOBAL, global_off(INT_VARS + pick(INT_VAR_COUNT)));
            return;
        case 4: case 5: case 6: {
            expr(c, depth + 1);
            bool divides = chance(20);
            if (divides) {
                expr(c, depth + 1);
                c.op(MN_PUSH, 1).op(MN_BOR);
                c.op(chance(50) ? any({MN_DIV, MN_MOD, MN_DIV | MOD_SHORT, MN_MOD | MOD_CHAR})
                                : any({MN_DIV | MOD_UNSIGNED, MN_MOD | MOD_BYTE, MN_MOD | MOD_WORD}));
                return;
            }
            if (chance(40)) c.op(MN_PUSH, chance(70) ? pick(40) - 5 : constant());
            else expr(c, depth + 1);
            c.op(any({MN_ADD, MN_SUB, MN_MUL, MN_MUL | MOD_SHORT, MN_MUL | MOD_BYTE, MN_BAND, MN_BOR, MN_BXOR,
                      MN_BAND | MOD_UNSIGNED, MN_EQ, MN_NE, MN_LT, MN_GT, MN_LTE, MN_GTE, MN_LT | MOD_UNSIGNED,
                      MN_GTE | MOD_UNSIGNED, MN_ROL, MN_ROR, MN_ROR | MOD_UNSIGNED, MN_ROL | MOD_CHAR,
                      MN_ROR | MOD_WORD, MN_AND, MN_OR, MN_XOR}));
            return;
        }
        case 7:
            expr(c, depth + 1);
            c.op(any({MN_NEG, MN_NOT, MN_BNOT, MN_BNOT | MOD_SHORT, MN_BNOT | MOD_BYTE}));
            if (chance(30)) c.op(any({MN_INT2WORD, MN_INT2BYTE}), 0);
            return;
        case 8:
            element(c, depth);
            c.op(MN_PTR | any({MOD_INT, MOD_SHORT, MOD_BYTE}));
            return;
        case 9:
            c.op(MN_GLOBAL, global_off(STRUCTS));
            expr(c, depth + 1);
            c.op(MN_PUSH, STRUCT_MASK).op(MN_BAND).op(MN_ARRAY, 12).op(MN_INDEX, 4 * pick(3)).op(MN_PTR);
            return;
        case 10:
            c.op(MN_GET_GLOBAL | MOD_STRING, global_off(STRINGS + pick(STRING_COUNT)));
            if (chance(50)) {
                c.op(MN_STR2INT, 0);
                return;
            }
            c.op(MN_GET_GLOBAL | MOD_STRING, global_off(STRINGS + pick(STRING_COUNT)));
            c.op(any({MN_EQ, MN_NE, MN_LT, MN_GTE}) | MOD_STRING);
            return;
        case 11:
            if (callable() > 0) {
                int f = pick(callable());
                expr(c, depth + 1);
                expr(c, depth + 1);
                c.op(MN_CALL, type_of_function(f));
                return;
            }
            c.op(MN_PUSH, constant());
            return;
        case 12:
            // through a float and back
            expr(c, depth + 1);
            c.op(MN_PUSH, pick(100)).op(MN_INT2FLOAT, 0).op(MN_INT2FLOAT, 1);
            c.op(any({MN_ADD, MN_SUB, MN_MUL}) | MOD_FLOAT).op(MN_FLOAT2INT, 0);
            return;
        case 14:
            area_end_load(c, depth);
            return;
        case 13:
            if (role <= FRAMING_FUNCTION && chance(50)) {
                // the family as a called function sees it: its father's son
                // (itself) and its older brother, relative to its own id
                if (chance(50)) c.op(MN_GET_LOCAL, 4 * LOC_FATHER).op(MN_GET_REMOTE, 4 * LOC_SON);
                else c.op(MN_GET_LOCAL, 4 * LOC_BIGBRO);
                c.op(MN_GET_LOCAL, 4 * LOC_ID).op(MN_SUB);
                return;
            }
            if (role == MAIN && workers) {
                // a worker's shared local or its siblings (MAIN's children)
                c.op(MN_GET_GLOBAL, global_off(IDS + pick(workers)));
                c.op(MN_GET_REMOTE, (int32_t)any({SHARED_LOCAL, SHARED_LOCAL, 4 * LOC_SMALLBRO, 4 * LOC_BIGBRO}));
                return;
            }
            c.op(MN_GET_LOCAL, SHARED_LOCAL);
            return;
        default:
            expr(c, depth + 1);
            c.op(MN_PUSH, pick(64)).op(any({MN_ADD, MN_SUB, MN_LT, MN_MUL}));
            return;
        }
    }

    // A load at the end of an area: the last bytes inside, or a word that
    // reaches a byte beyond (into the block's padding) combined with a value
    // and cut to the low 24 bits, which the byte beyond cannot change.
    void area_end_load(Code &c, int depth) {
        const AreaEnd &a = AREA_ENDS[pick(4)];
        if (!a.padded || chance(50)) {
            uint32_t mod = INT_MODS[pick(6)], width = mod == MOD_INT || mod == MOD_UNSIGNED ? 4 : mod == MOD_SHORT || mod == MOD_WORD ? 2 : 1;
            if (chance(50)) {
                c.op(a.get | mod, a.bytes - width);
                return;
            }
            expr(c, depth + 1);
            c.op(a.get, a.bytes - 4).op(any({MN_ADD, MN_SUB, MN_BXOR, MN_LT}));
            return;
        }
        expr(c, depth + 1);
        c.op(a.get, a.bytes - 3).op(any({MN_ADD, MN_SUB, MN_BXOR, MN_BOR})).op(MN_PUSH, 0xFFFFFF).op(MN_BAND);
    }

    // The address of an element of the global array: indexed by a loop
    // counter (always in range) or by an expression cut to the array.
    void element(Code &c, int depth) {
        c.op(MN_GLOBAL, global_off(ARRAY));
        if (loops && chance(60)) {
            c.op(MN_GET_PRIVATE, 8 + 4 * pick(loops)).op(MN_ARRAY, 4);
            return;
        }
        expr(c, depth + 1);
        c.op(MN_PUSH, ARRAY_MASK).op(MN_BAND).op(MN_ARRAY, 4);
    }

    // A private word every role may read: its scratch word, a loop counter
    // in a loop, a parameter in a function.
    uint32_t private_word() {
        int n = 1 + loops + (role <= FRAMING_FUNCTION ? 2 : 0);
        int k = pick(n);
        if (k == 0) return SCRATCH;
        if (k <= loops) return 8 + 4 * (k - 1);
        return 4 * (k - loops - 1);
    }

    void block(Code &c, int n) {
        for (int i = 0; i < n && budget > 0; i++) statement(c);
    }

    void statement(Code &c) {
        budget--;
        int var = INT_VARS + pick(INT_VAR_COUNT);
        switch (pick(16)) {
        case 0: case 1:
            c.op(MN_GLOBAL, global_off(var));
            expr(c, 0);
            c.op(MN_LETNP | any({MOD_INT, MOD_INT, MOD_SHORT, MOD_CHAR, MOD_WORD, MOD_BYTE}));
            return;
        case 2: {
            uint32_t mod = INT_MODS[pick(6)];
            c.op(MN_GLOBAL | mod, global_off(var));
            expr(c, 0);
            if (chance(25)) c.op(MN_PUSH, 1).op(MN_BOR).op(any({MN_VARDIV, MN_VARMOD}) | mod);
            else c.op(any({MN_VARADD, MN_VARSUB, MN_VARMUL, MN_VARAND, MN_VAROR, MN_VARXOR, MN_VARROL, MN_VARROR}) | mod);
            c.op(MN_POP);
            return;
        }
        case 3:
            if (loops && chance(50)) {   // a loop counter only grows, so loops end
                c.op(MN_PRIVATE, 8 + 4 * pick(loops)).op(any({MN_INC, MN_POSTINC}), 1).op(MN_POP);
                return;
            }
            c.op(MN_GLOBAL, global_off(var));
            c.op(any({MN_INC, MN_DEC, MN_POSTINC, MN_POSTDEC}) | any({MOD_INT, MOD_INT, MOD_SHORT, MOD_BYTE}),
                 1 + pick(3));
            c.op(MN_POP);
            return;
        case 4:
            element(c, 1);
            if (chance(30)) c.op(MN_PUSH, constant()).op(MN_LETNP | any({MOD_INT, MOD_BYTE}));
            else expr(c, 1), c.op(MN_LETNP);
            return;
        case 5:
            c.op(MN_GLOBAL, global_off(STRUCTS));
            expr(c, 1);
            c.op(MN_PUSH, STRUCT_MASK).op(MN_BAND).op(MN_ARRAY, 12).op(MN_INDEX, 4 * pick(3));
            expr(c, 1);
            if (chance(50)) c.op(MN_LETNP);
            else c.op(MN_VARADD).op(MN_POP);
            return;
        case 6: {
            int s = STRINGS + pick(STRING_COUNT);
            c.op(MN_GLOBAL, global_off(s));
            if (chance(20)) {
                c.op(MN_PUSH | MOD_STRING, 0);
            } else {
                c.op(MN_GET_GLOBAL | MOD_STRING, global_off(STRINGS + pick(STRING_COUNT)));
                expr(c, 1);
                c.op(MN_INT2STR | any({MOD_INT, MOD_UNSIGNED, MOD_BYTE}), 0).op(MN_ADD | MOD_STRING);
            }
            c.op(MN_LETNP | MOD_STRING);
            return;
        }
        case 7: case 8: {   // if / if-else on a comparison
            int skip = c.label(), end = c.label();
            expr(c, 1);
            if (chance(50)) c.op(MN_PUSH, pick(50) - 10);
            else expr(c, 1);
            c.op(any({MN_EQ, MN_NE, MN_LT, MN_GT, MN_LTE, MN_GTE}));
            c.jump(MN_JFALSE, skip);
            block(c, 1 + pick(3));
            bool has_else = chance(40);
            if (has_else) c.jump(MN_JUMP, end);
            c.mark(skip);
            if (has_else) block(c, 1 + pick(2));
            c.mark(end);
            return;
        }
        case 9: {   // counted loop on a private counter
            if (loops == 2) return statement(c);
            int off = 8 + 4 * loops, top = c.label(), out = c.label();
            c.op(MN_PRIVATE, off).op(MN_PUSH, 0).op(MN_LETNP);
            c.mark(top).op(MN_GET_PRIVATE, off).op(MN_PUSH, 1 + pick(4)).op(MN_LT).jump(MN_JFALSE, out);
            loops++;
            block(c, 1 + pick(3));
            loops--;
            c.op(MN_PRIVATE, off).op(MN_INC, 1).op(MN_POP).jump(MN_JUMP, top).mark(out);
            return;
        }
        case 10: {   // switch with one case
            int next = c.label();
            expr(c, 1);
            c.op(MN_PUSH, 8).op(MN_BAND).op(MN_SWITCH).op(MN_PUSH, pick(8)).op(MN_CASE).jump(MN_JNOCASE, next);
            block(c, 1 + pick(2));
            c.mark(next);
            return;
        }
        case 14: {
            // the last word of an area, set or stepped
            const AreaEnd &a = AREA_ENDS[pick(4)];
            c.op(a.addr, a.bytes - 4);
            if (chance(50)) c.op(MN_PUSH, constant()).op(MN_LETNP);
            else c.op(any({MN_INC, MN_DEC}), 1 + pick(3)).op(MN_POP);
            return;
        }
        case 13:
            // a private scratch word made from two privates (parameters,
            // loop counters or itself)
            c.op(MN_PRIVATE, SCRATCH).op(MN_GET_PRIVATE, private_word()).op(MN_GET_PRIVATE, private_word());
            c.op(any({MN_ADD, MN_SUB})).op(MN_LETNP);
            return;
        case 11:
            if (role == MAIN || role == FRAMING_FUNCTION) {
                c.op(MN_PUSH, 100).op(MN_FRAME);
                return;
            }
            // its own shared local, or a function its caller's (the
            // caller's block is dirtied by its callee's run)
            if (role == FUNCTION && chance(50)) c.op(MN_GET_LOCAL, 4 * LOC_FATHER).op(MN_REMOTE, SHARED_LOCAL);
            else c.op(MN_LOCAL, SHARED_LOCAL);
            expr(c, 1);
            c.op(MN_LETNP);
            return;
        case 12:
            if (callable() > 0) {
                expr(c, 1);
                expr(c, 1);
                c.op(MN_CALL, type_of_function(pick(callable()))).op(MN_POP);
                return;
            }
            return statement(c);
        default:
            if (role == MAIN && chance(15)) {
                // MAIN's son word rewritten before the next calls: no child,
                // a worker (not always the youngest), MAIN itself
                c.op(MN_LOCAL, 4 * LOC_SON);
                if (workers && chance(50)) c.op(MN_GET_GLOBAL, global_off(IDS + pick(workers)));
                else if (chance(50)) c.op(MN_GET_LOCAL, 4 * LOC_ID);
                else c.op(MN_PUSH, 0);
                c.op(MN_LETNP);
                return;
            }
            if (role == MAIN && workers && loops == 0) {
                // a signal: sleep, freeze or wake a worker
                c.op(MN_GET_GLOBAL, global_off(IDS + pick(workers))).op(MN_REMOTE, 4 * LOC_STATUS);
                c.op(MN_PUSH, (int32_t)any({STATUS_RUNNING, STATUS_SLEEPING, STATUS_FROZEN, STATUS_RUNNING}));
                c.op(MN_LETNP);
                return;
            }
            c.op(MN_GLOBAL, global_off(var));
            expr(c, 0);
            c.op(MN_LETNP);
            return;
        }
    }

    // Code that runs `then` when bit `bit` of a global is set.
    template <class F> void when_bit(Code &c, int bit, F then) {
        int skip = c.label();
        c.op(MN_GET_GLOBAL, global_off(INT_VARS + pick(INT_VAR_COUNT))).op(MN_PUSH, 1 << bit).op(MN_BAND);
        c.jump(MN_JFALSE, skip);
        then();
        c.mark(skip);
    }

    // A framing function yields on every call or on some only; any function
    // may set an exit handler on some calls (it counts its runs in a global).
    std::vector<uint32_t> function_body() {
        Code c;
        budget = 2 + pick(6);
        if (role == FRAMING_FUNCTION) {
            if (chance(50)) c.op(MN_PUSH, 100).op(MN_FRAME);
            else when_bit(c, pick(4), [&] { c.op(MN_PUSH, 100).op(MN_FRAME); });
        }
        int handler = chance(30) ? c.label() : -1;
        if (handler >= 0) when_bit(c, pick(4), [&] { c.jump(MN_MN_EXITHNDLR, handler); });
        block(c, budget);
        expr(c, 0);
        c.op(MN_RETURN);
        if (handler >= 0) {
            c.mark(handler);
            c.op(MN_GLOBAL, global_off(INT_VARS + pick(INT_VAR_COUNT))).op(MN_INC, 1).op(MN_POP).op(MN_END);
        }
        return c.done();
    }

    std::vector<uint32_t> worker_body() {
        Code c;
        int top = c.label();
        c.mark(top);
        budget = 2 + pick(5);
        block(c, budget);
        c.op(MN_LOCAL, SHARED_LOCAL);
        expr(c, 1);
        c.op(MN_LETNP).op(MN_PUSH, 100).op(MN_FRAME).jump(MN_JUMP, top);
        return c.done();
    }

    std::vector<uint32_t> main_body() {
        Code c;
        // Workers start first (CALL of a process: its id at its first FRAME).
        for (int k = 0; k < workers; k++)
            c.op(MN_GLOBAL, global_off(IDS + k)).op(MN_CALL, type_of_worker(k)).op(MN_LETNP);
        budget = 8 + pick(25);
        while (budget > 0) statement(c);
        for (int k = 0; k < workers; k++)
            c.op(MN_GET_GLOBAL, global_off(IDS + k)).op(MN_REMOTE, 4 * LOC_STATUS).op(MN_PUSH, STATUS_KILLED)
                .op(MN_LETNP);
        c.op(MN_PUSH, 0).op(MN_RETURN);
        return c.done();
    }
};

// The state a run leaves: the compared globals and the strings' texts.
struct Outcome {
    std::vector<int32_t> words;
    std::vector<std::string> texts;
    bool operator==(const Outcome &) const = default;
};

std::string describe_difference(const Outcome &a, const Outcome &b) {
    for (size_t i = 0; i < a.words.size(); i++)
        if (a.words[i] != b.words[i])
            return " at global word " + std::to_string(i) + ": " + std::to_string(a.words[i]) + " vs " +
                   std::to_string(b.words[i]);
    for (size_t i = 0; i < a.texts.size(); i++)
        if (a.texts[i] != b.texts[i]) return " in string " + std::to_string(i) + ": \"" + a.texts[i] + "\" vs \"" + b.texts[i] + "\"";
    return "";
}

uint32_t env_number(const char *name, uint32_t fallback) {
    const char *v = getenv(name);
    return v && *v ? (uint32_t)strtoul(v, nullptr, 10) : fallback;
}

uint32_t current_seed;
// A program that stops the process (a run-time error) names itself.
void report_seed_at_exit() {
    if (current_seed) fprintf(stderr, "differential check stopped in program %u\n", current_seed);
}

class InterpDifferential : public VmTest {
protected:
    void TearDown() override {
        interp_inline_calls = 1;
        VmTest::TearDown();
    }

    void load(const Generator &g) {
        add_proc({MN_END});
        for (const auto &p : g.procs) {
            codes.emplace_back(p.code);
            ProcDef d{};
            d.code = codes.back().data();
            d.code_size = (int)p.code.size() * 4;
            d.private_size = (int)PRIVATE_BYTES;
            d.params = p.params;
            d.flags = p.flags;
            d.type = (int)defs.size();
            d.name = "P";
            defs.push_back(d);
        }
        procdef_count = (int)defs.size();
        const BlockLayout &l = pool_for(&defs.back())->layout;
        ASSERT_EQ(l.privates_bytes, AREA_ENDS[0].bytes);
        ASSERT_EQ(l.locals_bytes, AREA_ENDS[1].bytes);
        ASSERT_EQ(l.publics_bytes, AREA_ENDS[2].bytes);
        ASSERT_EQ(dcb.data.global_size + 4, AREA_ENDS[3].bytes);
    }

    Outcome run_once(bool exact, bool inline_calls) {
        instance_reset_all();
        interp_reset_cache();
        memset(globaldata, 0, GLOBAL_BYTES + 4);   // with the word programs set at its end
        interp_force_exact = exact;
        interp_inline_calls = inline_calls;
        instance_new(proc((int)defs.size() - 1), nullptr);
        run_options.frames = 10000;   // a fault that keeps a program alive still ends
        instance_go_all();
        run_options.frames = 0;
        Outcome o;
        o.words.assign((int32_t *)globaldata, (int32_t *)globaldata + STATE_WORDS);
        for (int s = 0; s < STRING_COUNT; s++) {
            const char *t = string_get(global(STRINGS + s));
            o.texts.push_back(t ? t : "(none)");
        }
        instance_reset_all();
        for (int s = 0; s < STRING_COUNT; s++) {
            string_discard(global(STRINGS + s));
            global(STRINGS + s) = 0;
        }
        interp_force_exact = 0;
        interp_inline_calls = 1;
        return o;
    }
};

TEST_F(InterpDifferential, FastExactAndNestedRunsAgree) {
    uint32_t only = env_number("ORVANE_DIFF_SEED", 0);
    uint32_t first = only ? only : 1;
    uint32_t count = only ? 1 : env_number("ORVANE_DIFF_COUNT", 5000);
    printf("differential check: programs %u..%u (ORVANE_DIFF_SEED=N repeats one)\n", first, first + count - 1);
    atexit(report_seed_at_exit);
    int failures = 0;
    for (uint32_t seed = first; seed < first + count && failures < 3; seed++) {
        current_seed = seed;
        Generator g(seed);
        defs.clear();
        codes.clear();
        load(g);
        if (only)
            for (size_t t = 1; t < defs.size(); t++) {
                printf("type %zu:", t);
                for (int i = 0; i < defs[t].code_size / 4; i++) printf(" %X", defs[t].code[i]);
                printf("\n");
            }
        Outcome fast = run_once(false, true);
        Outcome exact = run_once(true, true);
        Outcome nested = run_once(false, false);
        for (const auto &[name, other] : {std::pair{"exact", &exact}, std::pair{"nested", &nested}}) {
            if (fast == *other) continue;
            ADD_FAILURE() << "program " << seed << ": fast and " << name << " runs differ"
                          << describe_difference(fast, *other);
            failures++;
        }
    }
    current_seed = 0;
}

} // namespace
