// The module tables: 45 modules in registry order with their constants and
// dependencies, and declaration texts that lay out into variables their own
// fixups bind to.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/vm_mem.h"
#include "modules/mod_say/mod_say.h"
#include "modules/modules.h"
#include "sysproc_test_support.h"
#include "tools/image/decl_parser.h"

using namespace sysproc_test;

namespace {

// Expected order of the module table, as bare names without the suffix the table stores. A name's
// position is its module's index in symbol_list, and the tests below use one index for both
// arrays, so a module added in the middle must be added at the same place here.
const char *const registry_order[] = {
    "libsdlhandler", "mod_gamecontroller", "libjoy", "mod_joy", "libgrbase", "libblit", "libvideo",
    "librender", "libmouse", "libfont", "libtext", "libscroll", "libkey", "libdraw", "libwm",
    "mod_say", "mod_string", "mod_math", "mod_time", "mod_file", "mod_sound", "mod_proc",
    "mod_sort", "mod_timers", "mod_regex", "mod_video", "mod_mouse", "mod_map", "mod_dir",
    "mod_text", "mod_rand", "mod_grproc", "mod_scroll", "mod_key", "mod_draw", "mod_screen",
    "mod_path", "mod_wm", "mod_sys", "mod_mem", "mod_debug", "mod_effects", "mod_multi",
    "mod_fsock", "mod_theora"};

// A null table counts as empty; otherwise the entries end at the first one with a null name.
int count_constants(const ConstantDef *c) {
    int n = 0;
    while (c && c[n].name) n++;
    return n;
}

TEST(Modules, RegistryListsTheModulesInOrderWithParallelRuntimeRows) {
    int n = 0;
    while (symbol_list[n].name) n++;
    // A wrong count ends the test here, before the loop uses it to index registry_order.
    ASSERT_EQ(n, ORV_MODULE_COUNT);
    for (int i = 0; i < n; i++) {
        // The stored name carries a suffix while the lookup takes the bare name: row 15 holds
        // "mod_say.fakelib" and module_find("mod_say") gives 15.
        EXPECT_EQ(std::string(symbol_list[i].name), std::string(registry_order[i]) + ".fakelib");
        EXPECT_EQ(module_find(registry_order[i]), i);
    }
    // The runtime list has the same length (its terminator is all null).
    const ModuleRuntime &end = symbol_list_runtime[n];
    EXPECT_EQ(end.globals_fixup, nullptr);
    EXPECT_EQ(end.handler_hooks, nullptr);
    // The lookup is exact: a mere prefix, the stored name with its suffix, an empty name and
    // another letter case all give -1.
    for (const char *bad : {"mod_ma", "mod_map.fakelib", "", "MOD_MAP"}) EXPECT_EQ(module_find(bad), -1) << bad;
}

TEST(Modules, ConstantsAndDependenciesAreAsDeclared) {
    // Modules left out of this map are expected to have no constants, so the first constant given
    // to such a module needs an entry here.
    const std::map<std::string, int> constants = {
        {"mod_gamecontroller", 26}, {"libjoy", 9},  {"libblit", 7},  {"libvideo", 18},
        {"librender", 8},           {"libscroll", 11}, {"libkey", 120}, {"mod_math", 1},
        {"mod_file", 9},            {"mod_sound", 3}, {"mod_proc", 21}, {"mod_map", 13},
        {"mod_text", 10},           {"mod_path", 2},  {"mod_wm", 3},   {"mod_sys", 2},
        {"mod_effects", 12},        {"mod_multi", 1}};
    const std::set<int> constant_types = {TYPE_INT, TYPE_DWORD, TYPE_BYTE};
    for (int i = 0; symbol_list[i].name; i++) {
        const ModuleRecord &m = symbol_list[i];
        const std::string name = registry_order[i];
        auto it = constants.find(name);
        EXPECT_EQ(count_constants(m.constants_def), it == constants.end() ? 0 : it->second) << name;
        std::set<std::string> seen;
        // The set is made anew for each module: a name may not repeat within one table, but two
        // modules may share it.
        for (const ConstantDef *c = m.constants_def; c && c->name; c++) {
            EXPECT_TRUE(constant_types.count(c->type)) << c->name;
            EXPECT_TRUE(seen.insert(c->name).second) << "duplicate constant " << c->name;
        }
        // The dependency list may be null and otherwise ends with a null pointer. Its entries are
        // bare names that module_find must know, and a module may not list itself.
        for (const char **d = m.module_dependencies; d && *d; d++) {
            EXPECT_GE(module_find(*d), 0) << name << " depends on unknown " << *d;
            EXPECT_NE(name, *d);
        }
        // The three texts must be present even where a module declares nothing, because the layout
        // test hands each of them to the parser without a null check.
        ASSERT_NE(m.types_def, nullptr);
        ASSERT_NE(m.globals_def, nullptr);
        ASSERT_NE(m.locals_def, nullptr);
    }
    // A few values that programs depend on.
    auto value = [](const char *module, const char *constant) {
        // Callers must name a registered module that has a constants table: neither the lookup
        // result nor the table pointer is checked here.
        for (const ConstantDef *c = symbol_list[module_find(module)].constants_def; c->name; c++)
            if (strcmp(c->name, constant) == 0) return c->value;
        // Differs from each value expected below, so a missing constant fails its comparison.
        return -12345;
    };
    EXPECT_EQ(value("libkey", "_ESC"), 1);
    EXPECT_EQ(value("libkey", "_F10"), 68);
    EXPECT_EQ(value("libkey", "STAT_SHIFT"), 1024);
    EXPECT_EQ(value("libscroll", "C_9"), 512);
    EXPECT_EQ(value("mod_proc", "S_FREEZE_TREE_FORCE"), 153);
    EXPECT_EQ(value("librender", "SCREEN"), -1);
    EXPECT_EQ(value("mod_math", "PI"), 180000);
}

TEST(Modules, SayIsRegisteredUnderItsCallCodes) {
    // The functions are compared by pointer as well as by name, so two rows with swapped
    // implementations would be noticed. The null name at index 2 fixes the table at two entries.
    const ExportedFunction *f = symbol_list[module_find("mod_say")].exported_functions;
    ASSERT_STREQ(f[0].name, "SAY");
    EXPECT_STREQ(f[0].paramtypes, "S");
    EXPECT_EQ(f[0].type, 0);
    EXPECT_EQ(f[0].func, modsay_say);
    ASSERT_STREQ(f[1].name, "SAY_FAST");
    EXPECT_EQ(f[1].func, modsay_say_fast);
    EXPECT_EQ(f[2].name, nullptr);
}

// Each module's texts, laid out after the reserved variables, give an image
// in which every fixup naming one of the module's own (or the reserved)
// variables binds inside the data it belongs to.
class ModulesLayout : public testing::Test {
protected:
    // These tests load images and replace the module tables, which outlast a single test, so the
    // core is renewed both before and after each one.
    void SetUp() override { fresh_core(); }
    void TearDown() override { fresh_core(); }
};

// Reduces a fixup path to its variable in the upper case identifiers are compared in:
// "scroll[9].follow" gives "SCROLL". The cast matters because toupper is undefined for negative
// char values.
std::string head_name(const char *path) {
    std::string n;
    for (const char *p = path; *p && *p != '.' && *p != '['; p++) n += (char)toupper((unsigned char)*p);
    return n;
}

// Finding the name among the identifiers is not enough, since globals and locals share that table.
// The identifier's code must also belong to a variable of the given block.
bool declares(const orv::ImageModel &m, const orv::ImageData &block, const std::string &name) {
    for (size_t i = 0; i < m.identifiers.size(); i++)
        if (m.identifiers[i].name == name)
            for (const VarDesc &v : block.vars)
                if (v.id == orv::identifier_code(m, i)) return true;
    return false;
}

TEST_F(ModulesLayout, EveryModulesOwnFixupsBindToItsDeclarations) {
    // Module hooks stay out of this test: only the real fixup tables are bound.
    std::vector<ModuleRuntime> runtime;
    for (int i = 0; symbol_list[i].name; i++)
        runtime.push_back({symbol_list_runtime[i].globals_fixup, symbol_list_runtime[i].locals_fixup,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    // The empty row ends the list, as the all-null row does in symbol_list_runtime.
    runtime.push_back({});

    for (int i = 0; symbol_list[i].name; i++) {
        SCOPED_TRACE(registry_order[i]);
        // Each module gets an image of its own, so declarations of one cannot satisfy the fixups
        // of another.
        fresh_core();
        sysproc_use_module_tables(symbol_list, runtime.data());
        orv::ImageModel model;
        model.constant("");
        orv::DeclContext ctx{&model, {}};
        orv::DeclError err;
        // The reserved variables are laid out first and without the merge flag; the module's texts
        // are then merged into the same blocks.
        ASSERT_TRUE(orv::decl_parse("INT argc; STRING argv[32]; INT os_id;", ctx, model.globals, 0, err));
        ASSERT_TRUE(orv::decl_parse("INT id; STRUCT reserved INT process_type, frame_share, status, prev_status, "
                                    "sorted_priority; END INT father, son, smallbro, bigbro, priority;",
                                    ctx, model.locals, 0, err));
        // Data laid out by the types text lands in this block and is dropped. Only the context and
        // the model carry over to the globals and locals texts.
        orv::ImageData scratch;
        const ModuleRecord &m = symbol_list[i];
        EXPECT_TRUE(orv::decl_parse(m.types_def, ctx, scratch, orv::DECL_MERGE, err)) << "types: " << err.message;
        EXPECT_TRUE(orv::decl_parse(m.globals_def, ctx, model.globals, orv::DECL_MERGE, err))
            << "globals line " << err.line << ": " << err.message;
        EXPECT_TRUE(orv::decl_parse(m.locals_def, ctx, model.locals, orv::DECL_MERGE, err))
            << "locals line " << err.line << ": " << err.message;
        model.imports = {registry_order[i]};
        ASSERT_TRUE(load_image(model));
        sysproc_init();

        const uint32_t gbase = vm_addr(globaldata), gsize = dcb.data.global_size;
        for (DlVarFixup *f = runtime[i].globals_fixup; f && f->var; f++) {
            // A module may have fixups for variables another module declares. Those are absent
            // from this image, so they are passed over.
            if (!declares(model, model.globals, head_name(f->var))) continue;
            EXPECT_GT(f->size, 0) << f->var;
            EXPECT_GE(f->elements, 1) << f->var;
            EXPECT_GE((uint32_t)f->data, gbase) << f->var;
            // For globals, data is a VM address, so the base is subtracted first; the check above
            // keeps that unsigned difference from wrapping. The whole array must fit: ten elements
            // of 4 bytes need 40 bytes from their offset on.
            EXPECT_LE((uint32_t)f->data - gbase + (uint32_t)(f->size * f->elements), gsize) << f->var;
        }
        for (DlVarFixup *f = runtime[i].locals_fixup; f && f->var; f++) {
            if (!declares(model, model.locals, head_name(f->var))) continue;
            EXPECT_GT(f->size, 0) << f->var;
            EXPECT_GE(f->elements, 1) << f->var;
            // For locals, data is already an offset into the local block, so it is compared with
            // local_size directly.
            EXPECT_LE((uint32_t)f->data + (uint32_t)(f->size * f->elements), (uint32_t)local_size) << f->var;
        }
    }
}

TEST_F(ModulesLayout, DeclaredLayoutsMatchWhatTheModulesRead) {
    // Spot checks of sizes and counts the engine relies on.
    struct Case { const char *module; const char *path; bool local; int size, elements; };
    // Size is that of one element. A whole "scroll" entry takes 48 + 8 + 4 + 28 = 88 bytes and
    // there are 10 of them, while an indexed member path gives a single element. The 67 bytes of
    // "mouse" show that its trailing bytes are not padded.
    const Case cases[] = {
        {"libscroll", "scroll", false, 4 * 12 + 8 + 4 + 4 * 7, 10},
        {"libscroll", "scroll[9].follow", false, 4, 1},
        {"libmouse", "mouse", false, 16 * 4 + 3, 1},
        {"libmouse", "mouse.modb", false, 1, 1},
        {"mod_timers", "timer", false, 4, 10},
        {"mod_regex", "regex_reg", false, 4, 16},
        {"mod_dir", "fileinfo", false, 40, 1},
        {"libvideo", "scale_quality", false, 1, 1},
        {"librender", "_render_reserved_._saved_", true, 15 * 4, 1},
        {"librender", "modb", true, 1, 1},
        {"mod_proc", "mod_proc_reserved.signal_action", true, 4, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + c.path);
        fresh_core();
        orv::ImageModel model;
        model.constant("");
        orv::DeclContext ctx{&model, {}};
        orv::DeclError err;
        const ModuleRecord &m = symbol_list[module_find(c.module)];
        // Only the block the case looks at is parsed, without the types text or the reserved
        // variables, so that text must be complete by itself.
        ASSERT_TRUE(orv::decl_parse(c.local ? m.locals_def : m.globals_def, ctx,
                                    c.local ? model.locals : model.globals, orv::DECL_MERGE, err))
            << err.line << ": " << err.message;
        ASSERT_TRUE(load_image(model));
        // The last two fields start at -1, which no case expects, so a path that fails to bind
        // cannot pass by leaving them untouched.
        DlVarFixup f{c.path, 0, -1, -1};
        // A base of 0 will do for both blocks, because only size and element count are compared,
        // not the resulting address.
        sysproc_bind_fixup(&f, c.local ? dcb.locvar : dcb.glovar,
                           (int)(c.local ? dcb.data.local_var_count : dcb.data.global_var_count), 0);
        EXPECT_EQ(f.size, c.size);
        EXPECT_EQ(f.elements, c.elements);
    }
}

}  // namespace
