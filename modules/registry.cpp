// The master list of modules: symbol_list (what the toolchain reads) and
// symbol_list_runtime (what the run-time binds and calls), same index, in
// registry order. sysproc_init() finds a module by "<name>.fakelib".
//
// Runtime rows hold {globals_fixup, locals_fixup, module_initialize,
// module_finalize, instance_create_hook, instance_destroy_hook,
// process_exec_hook, handler_hooks}; the comment above each row names the
// entries the module has. Entries whose code is not written yet are null.
#include "modules/modules.h"

#include "input/event_pump.h"
#include "input/gamecontroller.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/touch.h"
#include "input/window_events.h"
#include "modules/libfont/libfont.h"
#include "modules/libgrbase/libgrbase.h"
#include "modules/libjoy/libjoy.h"
#include "modules/libsdlhandler/libsdlhandler.h"
#include "modules/libkey/libkey.h"
#include "modules/librender/librender.h"
#include "modules/libscroll/libscroll.h"
#include "modules/libtext/libtext.h"
#include "modules/libvideo/libvideo.h"
#include "modules/libmouse/libmouse.h"
#include "modules/libwm/libwm.h"
#include "modules/mod_debug/mod_debug.h"
#include "modules/mod_dir/mod_dir.h"
#include "modules/mod_file/mod_file.h"
#include "modules/mod_fsock/mod_fsock.h"
#include "modules/mod_gamecontroller/mod_gamecontroller.h"
#include "modules/mod_grproc/mod_grproc.h"
#include "modules/mod_map/map_fonts.h"
#include "modules/mod_math/mod_math.h"
#include "modules/mod_multi/mod_multi.h"
#include "modules/mod_path/mod_path.h"
#include "modules/mod_mem/mod_mem.h"
#include "modules/mod_proc/mod_proc.h"
#include "modules/mod_rand/mod_rand.h"
#include "modules/mod_regex/mod_regex.h"
#include "modules/mod_sort/mod_sort.h"
#include "modules/mod_sound/mod_sound.h"
#include "modules/mod_string/mod_string.h"
#include "modules/mod_sys/mod_sys.h"
#include "modules/mod_theora/mod_theora.h"
#include "modules/mod_time/mod_time.h"
#include "modules/mod_timers/mod_timers.h"
#include "render/frame.h"
#include "render/instance_draw.h"
#include "render/video.h"

// Every module's tables are named after it (modules/modules.h), wherever in
// the module's folder they are defined.
#define MODULE_RECORD(m)                                                                     \
    {#m ".fakelib", m##_module_dependencies, m##_constants_def, m##_types_def, m##_globals_def, \
     m##_locals_def, m##_exported_functions}

const ModuleRecord symbol_list[] = {
    MODULE_RECORD(libsdlhandler),
    MODULE_RECORD(mod_gamecontroller),
    MODULE_RECORD(libjoy),
    MODULE_RECORD(mod_joy),
    MODULE_RECORD(libgrbase),
    MODULE_RECORD(libblit),
    MODULE_RECORD(libvideo),
    MODULE_RECORD(librender),
    MODULE_RECORD(libmouse),
    MODULE_RECORD(libfont),
    MODULE_RECORD(libtext),
    MODULE_RECORD(libscroll),
    MODULE_RECORD(libkey),
    MODULE_RECORD(libdraw),
    MODULE_RECORD(libwm),
    MODULE_RECORD(mod_say),
    MODULE_RECORD(mod_string),
    MODULE_RECORD(mod_math),
    MODULE_RECORD(mod_time),
    MODULE_RECORD(mod_file),
    MODULE_RECORD(mod_sound),
    MODULE_RECORD(mod_proc),
    MODULE_RECORD(mod_sort),
    MODULE_RECORD(mod_timers),
    MODULE_RECORD(mod_regex),
    MODULE_RECORD(mod_video),
    MODULE_RECORD(mod_mouse),
    MODULE_RECORD(mod_map),
    MODULE_RECORD(mod_dir),
    MODULE_RECORD(mod_text),
    MODULE_RECORD(mod_rand),
    MODULE_RECORD(mod_grproc),
    MODULE_RECORD(mod_scroll),
    MODULE_RECORD(mod_key),
    MODULE_RECORD(mod_draw),
    MODULE_RECORD(mod_screen),
    MODULE_RECORD(mod_path),
    MODULE_RECORD(mod_wm),
    MODULE_RECORD(mod_sys),
    MODULE_RECORD(mod_mem),
    MODULE_RECORD(mod_debug),
    MODULE_RECORD(mod_effects),
    MODULE_RECORD(mod_multi),
    MODULE_RECORD(mod_fsock),
    MODULE_RECORD(mod_theora),
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

#undef MODULE_RECORD

const ModuleRuntime symbol_list_runtime[] = {
    // libsdlhandler: handler 5000
    {libsdlhandler_globals_fixup, libsdlhandler_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, libsdlhandler_handler_hooks},
    // mod_gamecontroller: initialize, finalize
    {mod_gamecontroller_globals_fixup, mod_gamecontroller_locals_fixup,
     mod_gamecontroller_module_initialize, mod_gamecontroller_module_finalize, nullptr, nullptr, nullptr, nullptr},
    // libjoy: initialize, finalize
    {libjoy_globals_fixup, libjoy_locals_fixup,
     libjoy_module_initialize, libjoy_module_finalize, nullptr, nullptr, nullptr, nullptr},
    // mod_joy: no runtime entries
    {mod_joy_globals_fixup, mod_joy_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // libgrbase: initialize
    {libgrbase_globals_fixup, libgrbase_locals_fixup,
     libgrbase_module_initialize, nullptr, nullptr, nullptr, nullptr, nullptr},
    // libblit: no runtime entries
    {libblit_globals_fixup, libblit_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // libvideo: initialize, finalize
    {libvideo_globals_fixup, libvideo_locals_fixup,
     libvideo_module_initialize, libvideo_module_finalize, nullptr, nullptr, nullptr, nullptr},
    // librender: initialize, finalize, create, destroy, handlers 9500 and 9000
    {librender_globals_fixup, librender_locals_fixup,
     librender_module_initialize, librender_module_finalize, librender_instance_create_hook,
     librender_instance_destroy_hook, nullptr, librender_handler_hooks},
    // libmouse: initialize, handler 4800
    {libmouse_globals_fixup, libmouse_locals_fixup,
     libmouse_module_initialize, nullptr, nullptr, nullptr, nullptr, libmouse_handler_hooks},
    // libfont: initialize
    {libfont_globals_fixup, libfont_locals_fixup,
     libfont_module_initialize, nullptr, nullptr, nullptr, nullptr, nullptr},
    // libtext: initialize
    {libtext_globals_fixup, libtext_locals_fixup,
     libtext_module_initialize, nullptr, nullptr, nullptr, nullptr, nullptr},
    // libscroll: initialize
    {libscroll_globals_fixup, libscroll_locals_fixup,
     libscroll_module_initialize, nullptr, nullptr, nullptr, nullptr, nullptr},
    // libkey: initialize, finalize, handler 4900
    {libkey_globals_fixup, libkey_locals_fixup,
     libkey_module_initialize, libkey_module_finalize, nullptr, nullptr, nullptr, libkey_handler_hooks},
    // libdraw: no runtime entries
    {libdraw_globals_fixup, libdraw_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // libwm: initialize, handler 4700
    {libwm_globals_fixup, libwm_locals_fixup,
     libwm_module_initialize, nullptr, nullptr, nullptr, nullptr, libwm_handler_hooks},
    // mod_say: no runtime entries
    {mod_say_globals_fixup, mod_say_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_string: no runtime entries
    {mod_string_globals_fixup, mod_string_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_math: no runtime entries
    {mod_math_globals_fixup, mod_math_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_time: initialize, finalize
    {mod_time_globals_fixup, mod_time_locals_fixup,
     mod_time_module_initialize, mod_time_module_finalize, nullptr, nullptr, nullptr, nullptr},
    // mod_file: finalize
    {mod_file_globals_fixup, mod_file_locals_fixup,
     nullptr, mod_file_module_finalize, nullptr, nullptr, nullptr, nullptr},
    // mod_sound: initialize, finalize
    {mod_sound_globals_fixup, mod_sound_locals_fixup,
     mod_sound_module_initialize, mod_sound_module_finalize, nullptr, nullptr, nullptr, nullptr},
    // mod_proc: exec
    {mod_proc_globals_fixup, mod_proc_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, modproc_process_exec_hook, nullptr},
    // mod_sort: no runtime entries
    {mod_sort_globals_fixup, mod_sort_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_timers: handler 100
    {mod_timers_globals_fixup, mod_timers_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, mod_timers_handler_hooks},
    // mod_regex: no runtime entries
    {mod_regex_globals_fixup, mod_regex_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_video: no runtime entries
    {mod_video_globals_fixup, mod_video_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_mouse: no runtime entries
    {mod_mouse_globals_fixup, mod_mouse_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_map: finalize
    {mod_map_globals_fixup, mod_map_locals_fixup,
     nullptr, mod_map_module_finalize, nullptr, nullptr, nullptr, nullptr},
    // mod_dir: no runtime entries
    {mod_dir_globals_fixup, mod_dir_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_text: no runtime entries
    {mod_text_globals_fixup, mod_text_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_rand: no runtime entries
    {mod_rand_globals_fixup, mod_rand_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_grproc: finalize, exec
    {mod_grproc_globals_fixup, mod_grproc_locals_fixup,
     nullptr, mod_grproc_finalize, nullptr, nullptr, mod_grproc_process_exec_hook, nullptr},
    // mod_scroll: no runtime entries
    {mod_scroll_globals_fixup, mod_scroll_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_key: no runtime entries
    {mod_key_globals_fixup, mod_key_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_draw: no runtime entries
    {mod_draw_globals_fixup, mod_draw_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_screen: no runtime entries
    {mod_screen_globals_fixup, mod_screen_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_path: finalize
    {mod_path_globals_fixup, mod_path_locals_fixup,
     nullptr, modpath_finalize, nullptr, nullptr, nullptr, nullptr},
    // mod_wm: no runtime entries
    {mod_wm_globals_fixup, mod_wm_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_sys: no runtime entries
    {mod_sys_globals_fixup, mod_sys_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_mem: no runtime entries
    {mod_mem_globals_fixup, mod_mem_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_debug: initialize, finalize, exec
    {mod_debug_globals_fixup, mod_debug_locals_fixup,
     mod_debug_module_initialize, mod_debug_module_finalize, nullptr, nullptr,
     mod_debug_process_exec_hook, nullptr},
    // mod_effects: no runtime entries
    {mod_effects_globals_fixup, mod_effects_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_multi: initialize, handler 5500
    {mod_multi_globals_fixup, mod_multi_locals_fixup,
     mod_multi_module_initialize, nullptr, nullptr, nullptr, nullptr, mod_multi_handler_hooks},
    // mod_fsock: no runtime entries
    {mod_fsock_globals_fixup, mod_fsock_locals_fixup,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // mod_theora: initialize, finalize, handler 3000
    {mod_theora_globals_fixup, mod_theora_locals_fixup,
     mod_theora_module_initialize, mod_theora_module_finalize, nullptr, nullptr, nullptr, mod_theora_handler_hooks},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

static_assert(sizeof(symbol_list) / sizeof(symbol_list[0]) == ORV_MODULE_COUNT + 1);
static_assert(sizeof(symbol_list_runtime) / sizeof(symbol_list_runtime[0]) == ORV_MODULE_COUNT + 1);
