// The module registry: system-function slots, call-code matching, hook lists
// and the start-up fake-loading of the modules an image imports.
//
// Guarantees:
// - `sysprocs` always holds the three built-in copy functions in slots 0..2
//   and a null function right after the last used slot; at most
//   MAX_SYSPROCS - 1 slots are used.
// - The call-code map always matches the slots' current codes after
//   sysprocs_fixup(); for a code held by several slots the slot registered
//   last wins. Codes outside the map resolve to null.
// - The handler list is ordered by descending priority; hooks of equal
//   priority keep their registration order.
#include "core/sysproc.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/datatypes.h"
#include "core/dcb.h"
#include "core/runtime_error.h"
#include "core/string_pool.h"
#include "core/vm_mem.h"

namespace {

constexpr int BUILTIN_SYSPROCS = 3;
constexpr int HOOK_GROWTH = 5;
// A map entry per code up to this bound; codes above it (only a damaged
// image holds them) are found by a scan instead of a huge map.
constexpr int MAP_CODE_LIMIT = 1 << 20;

// Each parameter count equals the length of its signature, the measure sysproc_add() uses too:
// "PV++I" counts 5 because the two plus signs count as characters. The identifier codes start at
// -1 and are looked up by sysprocs_fixup().
const SysProc builtin_sysprocs[BUILTIN_SYSPROCS] = {
    {-1, "#COPY#", "PV++I", TYPE_POINTER, 5, orv_copy_struct, -1},
    {-1, "#MEMCOPY#", "PPI", TYPE_INT, 3, orv_internal_memcopy, -1},
    {-1, "#COPYSTRA#", "PPI", TYPE_INT, 3, orv_internal_copy_string_array, -1},
};

// Index of the next free slot, which is also where the terminating null function sits.
int used = BUILTIN_SYSPROCS;
const ModuleRecord *module_list = symbol_list;
const ModuleRuntime *module_runtime = symbol_list_runtime;
// Indexed by call code and pointing into `sysprocs`; null with size 0 until sysprocs_fixup()
// builds it. Functions added later are not in it until the next fixup.
SysProc **code_map = nullptr;
int code_map_size = 0;

// Capacity grows 0, 5, 10 and so on; the first call passes a null list, which realloc treats as
// malloc. Items are moved bytewise, so T must be a plain type.
template <typename T>
void hook_append(T *&list, int &count, int &allocated, T item) {
    if (count >= allocated) {
        T *grown = (T *)realloc(list, sizeof(T) * (allocated + HOOK_GROWTH));
        if (!grown) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "No memory for alloc hook\n");
            exit(-1);
        }
        list = grown;
        allocated += HOOK_GROWTH;
    }
    list[count++] = item;
}

template <typename T>
void hook_clear(T *&list, int &count, int &allocated) {
    // Frees only the array. Zeroing the capacity along with the pointer makes the next append
    // allocate afresh instead of writing through null.
    free(list);
    list = nullptr;
    count = allocated = 0;
}

#define HOOK_APPEND(name, item) hook_append(name##_list, name##_count, name##_allocated, item)
#define HOOK_CLEAR(name) hook_clear(name##_list, name##_count, name##_allocated)

// Sizes the map by the highest matched code: with codes 4 and 9 it gets 10 entries, and the other
// eight stay null.
void build_code_map() {
    int highest = -1;
    for (int i = 0; i < used; i++)
        if (sysprocs[i].code < MAP_CODE_LIMIT) highest = std::max(highest, sysprocs[i].code);
    free(code_map);
    // With nothing matched `highest` is -1 and one entry is still allocated, since calloc of zero
    // bytes may return null and would be taken for lack of memory.
    code_map_size = highest + 1 > 0 ? highest + 1 : 1;
    code_map = (SysProc **)calloc(code_map_size, sizeof(SysProc *));
    if (!code_map) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "ERROR: Runtime error - no memory for the system function map\n");
        exit(-1);
    }
    // Ascending order matters: a later slot overwrites an earlier one with the same code, which
    // makes the last registration win.
    for (int i = 0; i < used; i++)
        if (sysprocs[i].code >= 0 && sysprocs[i].code < code_map_size)
            code_map[sysprocs[i].code] = &sysprocs[i];
}

// Compares all but the code, which only has to fit a non-negative int because negative values mean
// unmatched. A null signature in the reference equals an empty one, as in sysproc_add().
bool matches(const SysProc &p, const SysProcRef &ref) {
    return ref.type == (uint32_t)p.type && ref.params == (uint32_t)p.params &&
           ref.id == (uint32_t)p.id && ref.code <= (uint32_t)INT32_MAX &&
           strcmp(ref.paramtypes ? ref.paramtypes : "", p.paramtypes) == 0;
}

// Binds every fixup of a null-terminated array.
void bind_fixups(DlVarFixup *fixups, VarDesc *vars, int count, int base) {
    for (DlVarFixup *f = fixups; f && f->var; f++) sysproc_bind_fixup(f, vars, count, base);
}

// The pre-execute and pos-execute lists get nothing here, as ModuleRuntime has no fields for them.
// Handler records are copied, so sorting the list later leaves the module's own table as it was.
void collect_hooks(const ModuleRuntime &rt) {
    if (rt.module_initialize) HOOK_APPEND(module_initialize, rt.module_initialize);
    if (rt.module_finalize) HOOK_APPEND(module_finalize, rt.module_finalize);
    if (rt.instance_create_hook) HOOK_APPEND(instance_create_hook, rt.instance_create_hook);
    if (rt.instance_destroy_hook) HOOK_APPEND(instance_destroy_hook, rt.instance_destroy_hook);
    if (rt.process_exec_hook) HOOK_APPEND(process_exec_hook, rt.process_exec_hook);
    for (const HandlerHook *h = rt.handler_hooks; h && h->hook; h++) HOOK_APPEND(handler_hook, *h);
}

// First module record whose name is a prefix of `fake`, or -1.
int find_fake(const char *fake) {
    // Record names already carry the ".fakelib" suffix, so "mod_say.fakelib" has to match in full;
    // text after it in `fake` is ignored. The first match in table order wins.
    for (int i = 0; module_list[i].name; i++)
        if (strncmp(module_list[i].name, fake, strlen(module_list[i].name)) == 0) return i;
    return -1;
}

// Fake-loads one imported module: binds, registers, collects hooks.
void load_module(const char *module) {
    char fake[4096];
    snprintf(fake, sizeof fake, "%s.fakelib", module ? module : "");
    int index = find_fake(fake);
    int *handle = nullptr;
    if (index >= 0) {
        handle = (int *)malloc(sizeof(int));
        if (!handle) {
            printf("Couldn't allocate resources for fake-loading the module %s :(\n", fake);
            index = -1;
        }
    }
    if (index < 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "FATAL ERROR: Couldn't open library \"%s\", quitting. \"%s\"\n",
                     fake, "");
        runtime_fail();
    }
    *handle = index;
    const ModuleRuntime &rt = module_runtime[*handle];
    // Globals are bound relative to the global data block, giving VM addresses; locals use base 0,
    // so their fixups hold plain offsets. Both are bound before sysproc_init() runs any
    // initialiser.
    bind_fixups(rt.globals_fixup, dcb.glovar, (int)dcb.data.global_var_count, (int)vm_addr(globaldata));
    bind_fixups(rt.locals_fixup, dcb.locvar, (int)dcb.data.local_var_count, 0);
    sysproc_add_tab(module_list[*handle].exported_functions);
    collect_hooks(rt);
    free(handle);
}

}  // namespace

// The remaining slots are zero-initialised, so slot 3 already serves as the terminating null
// function.
SysProc sysprocs[MAX_SYSPROCS] = {builtin_sysprocs[0], builtin_sysprocs[1], builtin_sysprocs[2]};

#define ORV_HOOK_DEFINE(type, name) \
    type *name##_list = nullptr;    \
    int name##_count = 0;           \
    int name##_allocated = 0;
ORV_HOOK_DEFINE(HookFunc, module_initialize)
ORV_HOOK_DEFINE(HookFunc, module_finalize)
ORV_HOOK_DEFINE(InstanceHookFunc, instance_create_hook)
ORV_HOOK_DEFINE(InstanceHookFunc, instance_destroy_hook)
ORV_HOOK_DEFINE(InstanceHookFunc, instance_pre_execute_hook)
ORV_HOOK_DEFINE(InstanceHookFunc, instance_pos_execute_hook)
ORV_HOOK_DEFINE(InstanceHookFunc, process_exec_hook)
ORV_HOOK_DEFINE(HandlerHook, handler_hook)
#undef ORV_HOOK_DEFINE

int sysproc_add(const char *name, const char *paramtypes, int type, SysFunc f) {
    if (!name) return -1;
    // The last slot is kept for the terminator: the final accepted call fills slot 3070 and puts
    // the null function in 3071.
    if (used >= MAX_SYSPROCS - 1) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "ERROR: Runtime error - too many system functions\n");
        return -1;
    }
    if (!paramtypes) paramtypes = "";
    const int slot = used++;
    // Only the pointers to the name and signature are stored, so both strings must outlive the
    // registration.
    sysprocs[slot] = SysProc{-1, name, paramtypes, type, (int)strlen(paramtypes), f, getid(name)};
    sysprocs[used] = SysProc{};
    return slot;
}

int sysproc_add_tab(const ExportedFunction *table) {
    int added = 0;
    // A refused entry is not counted, and the loop still goes on to the next one.
    for (const ExportedFunction *e = table; e && e->name; e++)
        if (sysproc_add(e->name, e->paramtypes, e->type, e->func) >= 0) added++;
    return added;
}

// Starts every slot from -1 again, so it can be repeated after more functions are added. Without a
// reference table all slots stay unmatched.
void sysprocs_fixup(void) {
    const int refs = sysproc_code_ref ? (int)dcb.data.sysproc_count : 0;
    for (int i = 0; i < used; i++) {
        SysProc &p = sysprocs[i];
        p.code = -1;
        p.id = getid(p.name);
        for (int r = 0; r < refs; r++)
            if (matches(p, sysproc_code_ref[r])) {
                p.code = (int)sysproc_code_ref[r].code;
                break;
            }
    }
    build_code_map();
}

SysProc *sysproc_get(int code) {
    if (code < 0) return nullptr;
    if (code < code_map_size) return code_map[code];
    // The map covers every matched code below the limit, so a code past its end but under the
    // limit belongs to no slot.
    if (code < MAP_CODE_LIMIT) return nullptr;
    // Scans backwards so that the slot registered last wins here as well.
    for (int i = used - 1; i >= 0; i--)
        if (sysprocs[i].code == code) return &sysprocs[i];
    return nullptr;
}

// Searches the image's references rather than the slots, so it can name a call code that no
// registered function matched.
const char *sysproc_name(int code) {
    if (!sysproc_code_ref) return nullptr;
    for (uint32_t r = 0; r < dcb.data.sysproc_count; r++)
        if (sysproc_code_ref[r].code == (uint32_t)code) return getid_name((int)sysproc_code_ref[r].id);
    return nullptr;
}

int compare_priority(const void *a, const void *b) {
    // Subtracting in 64 bits and clamping keeps the sign right for extreme priorities. For
    // priorities 10 and 50 the result is 40, which puts the second record first.
    const int64_t d = (int64_t)((const HandlerHook *)b)->prio - ((const HandlerHook *)a)->prio;
    return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : (int)d;
}

int module_find(const char *name) {
    if (!name) return -1;
    const size_t n = strlen(name);
    // The remainder after the name must be exactly the suffix, so "mod_s" does not find
    // "mod_say.fakelib". The search stays on symbol_list even when sysproc_use_module_tables() has
    // set other lists.
    for (int i = 0; symbol_list[i].name; i++)
        if (strncmp(symbol_list[i].name, name, n) == 0 && strcmp(symbol_list[i].name + n, ".fakelib") == 0)
            return i;
    return -1;
}

int sysproc_used(void) { return used; }

void sysproc_init(void) {
    for (uint32_t i = 0; dcb.imports && i < dcb.data.import_count; i++)
        load_module(string_get((int)dcb.imports[i]));
    // Must follow the loading of all imports, because only functions registered by then receive
    // codes.
    sysprocs_fixup();  // also builds the call-code map
    std::stable_sort(handler_hook_list, handler_hook_list + handler_hook_count,
                     [](const HandlerHook &a, const HandlerHook &b) { return compare_priority(&a, &b) < 0; });
    // Runs last, in import order, when fixups are bound, call codes resolve and handlers are
    // sorted.
    for (int i = 0; i < module_initialize_count; i++) module_initialize_list[i]();
}

void sysproc_use_module_tables(const ModuleRecord *list, const ModuleRuntime *runtime) {
    // The two lists are indexed in parallel, so if either is null both fall back to the built-in
    // pair.
    module_list = list && runtime ? list : symbol_list;
    module_runtime = list && runtime ? runtime : symbol_list_runtime;
}

void sysproc_reset(void) {
    // Clearing the whole table also restores the null function after the built-ins. The module
    // lists chosen for lookup are left unchanged.
    for (int i = 0; i < MAX_SYSPROCS; i++) sysprocs[i] = i < BUILTIN_SYSPROCS ? builtin_sysprocs[i] : SysProc{};
    used = BUILTIN_SYSPROCS;
    free(code_map);
    code_map = nullptr;
    code_map_size = 0;
    HOOK_CLEAR(module_initialize);
    HOOK_CLEAR(module_finalize);
    HOOK_CLEAR(instance_create_hook);
    HOOK_CLEAR(instance_destroy_hook);
    HOOK_CLEAR(instance_pre_execute_hook);
    HOOK_CLEAR(instance_pos_execute_hook);
    HOOK_CLEAR(process_exec_hook);
    HOOK_CLEAR(handler_hook);
}
