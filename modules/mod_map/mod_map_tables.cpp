// Definition tables of mod_map: map, library, colour and font functions.
#include "core/dcb.h"
#include "modules/mod_map/map_fonts.h"
#include "modules/mod_map/mod_map.h"
#include "modules/modules.h"

// Publishes the module to the runtime as static tables: the libraries it needs, its constants, its
// functions and its variable fixups. A function row ties a script name and a string of parameter
// letters to a return type and a native function. One name may fill several rows that differ in
// their letters, so RGB with BBB reaches modmap_rgb while RGB with BBBI reaches modmap_rgb_depth.
// Two names may also share one native, as MAP_DEL and MAP_UNLOAD do. The arrays carry no count; a
// null row closes each, so new rows go before it.
const char *mod_map_module_dependencies[] = {"libgrbase", "libvideo", "libblit", "libfont", "libtext", nullptr};

// The values are codes local to one group of functions, not unique numbers: G_HEIGHT, B_CLEAR,
// CHARSET_CP850 and NFB_FIXEDWIDTH are all 1, and only the argument they are passed in tells them
// apart. Both word orders of the centre names are kept as synonyms, so G_CENTER_X and G_X_CENTER
// both give 2, and G_CENTER_Y and G_Y_CENTER both give 3. Change the two spellings of a pair
// together, or programs using one would ask for a different field than programs using the other.
const ConstantDef mod_map_constants_def[] = {
    {"G_WIDTH", TYPE_INT, 0},
    {"G_HEIGHT", TYPE_INT, 1},
    {"G_CENTER_X", TYPE_INT, 2},
    {"G_X_CENTER", TYPE_INT, 2},
    {"G_CENTER_Y", TYPE_INT, 3},
    {"G_Y_CENTER", TYPE_INT, 3},
    {"G_PITCH", TYPE_INT, 4},
    {"G_DEPTH", TYPE_INT, 5},
    {"B_CLEAR", TYPE_INT, 1},
    {"CHARSET_ISO8859", TYPE_INT, 0},
    {"CHARSET_CP850", TYPE_INT, 1},
    {"NFB_VARIABLEWIDTH", TYPE_INT, 0},
    {"NFB_FIXEDWIDTH", TYPE_INT, 1},
    {nullptr, 0, 0},
};

const char mod_map_types_def[] = "";

const char mod_map_globals_def[] = "";

const char mod_map_locals_def[] = "";

// The module's functions in table order.
const ExportedFunction mod_map_exported_functions[] = {
    {"MAP_BLOCK_COPY", "IIIIIIIIII", TYPE_INT, modmap_map_block_copy},
    {"MAP_PUT", "IIIII", TYPE_INT, modmap_map_put},
    {"MAP_XPUT", "IIIIIIII", TYPE_INT, modmap_map_xput},
    {"MAP_NEW", "III", TYPE_INT, modmap_map_new},
    {"MAP_NEW", "IIII", TYPE_INT, modmap_map_new_flags},
    {"MAP_CLEAR", "III", TYPE_INT, modmap_map_clear},
    {"MAP_CLONE", "II", TYPE_INT, modmap_map_clone},
    {"MAP_NAME", "II", TYPE_STRING, modmap_map_name},
    {"MAP_SET_NAME", "IIS", TYPE_INT, modmap_map_set_name},
    {"MAP_EXISTS", "II", TYPE_INT, modmap_map_exists},
    {"MAP_XPUTNP", "IIIIIIIIII", TYPE_INT, modmap_map_xputnp},
    {"MAP_DEL", "II", TYPE_INT, modmap_map_unload},
    {"MAP_UNLOAD", "II", TYPE_INT, modmap_map_unload},
    {"MAP_LOAD", "S", TYPE_INT, modmap_map_load},
    {"MAP_LOAD", "SP", TYPE_INT, modmap_map_load_bg},
    {"MAP_SAVE", "IIS", TYPE_INT, modmap_map_save},
    {"MAP_BUFFER", "II", TYPE_POINTER, modmap_map_buffer},
    {"FPG_ADD", "IIII", TYPE_INT, modmap_fpg_add},
    {"FPG_NEW", "", TYPE_INT, modmap_fpg_new},
    {"FPG_EXISTS", "I", TYPE_INT, modmap_fpg_exists},
    {"FPG_LOAD", "S", TYPE_INT, modmap_fpg_load},
    {"FPG_LOAD", "SP", TYPE_INT, modmap_fpg_load_bg},
    {"FPG_SAVE", "IS", TYPE_INT, modmap_fpg_save},
    {"FPG_DEL", "I", TYPE_INT, modmap_fpg_unload},
    {"FPG_UNLOAD", "I", TYPE_INT, modmap_fpg_unload},
    {"RGB", "BBBI", TYPE_INT, modmap_rgb_depth},
    {"RGBA", "BBBBI", TYPE_INT, modmap_rgba_depth},
    {"RGB_GET", "IPPPI", TYPE_INT, modmap_get_rgb_depth},
    {"RGBA_GET", "IPPPPI", TYPE_INT, modmap_get_rgba_depth},
    {"RGB", "BBB", TYPE_INT, modmap_rgb},
    {"RGBA", "BBBB", TYPE_INT, modmap_rgba},
    {"RGB_GET", "IPPP", TYPE_INT, modmap_get_rgb},
    {"RGBA_GET", "IPPPP", TYPE_INT, modmap_get_rgba},
    {"FADE", "IIIII", TYPE_INT, modmap_fade},
    {"FADE_IN", "", TYPE_INT, modmap_fade_in},
    {"FADE_OUT", "", TYPE_INT, modmap_fade_out},
    {"MAP_INFO_SET", "IIII", TYPE_INT, modmap_map_info_set},
    {"MAP_INFO_GET", "III", TYPE_INT, modmap_map_info},
    {"MAP_INFO", "III", TYPE_INT, modmap_map_info},
    {"GRAPHIC_SET", "IIII", TYPE_INT, modmap_map_info_set},
    {"GRAPHIC_INFO", "III", TYPE_INT, modmap_map_info},
    {"MAP_COLORMOD_SET", "IIIII", TYPE_INT, modmap_map_colormod_set},
    {"POINT_GET", "IIIPP", TYPE_INT, modmap_point_get},
    {"POINT_SET", "IIIII", TYPE_INT, modmap_point_set},
    {"CENTER_SET", "IIII", TYPE_INT, modmap_center_set},
    {"FNT_LOAD", "S", TYPE_INT, modmap_fnt_load},
    {"FNT_LOAD", "SP", TYPE_INT, modmap_fnt_load_bg},
    {"FNT_UNLOAD", "I", TYPE_INT, modmap_fnt_unload},
    {"FNT_SAVE", "IS", TYPE_INT, modmap_fnt_save},
    {"FNT_NEW", "I", TYPE_INT, modmap_fnt_new},
    {"FNT_NEW", "II", TYPE_INT, modmap_fnt_new_charset},
    {"FNT_NEW", "IIIIIIII", TYPE_INT, modmap_fnt_new_from_bitmap},
    {"TTF_LOAD", "S", TYPE_INT, modmap_ttf_load},
    {"TTF_SET_SIZE", "II", TYPE_INT, modmap_ttf_set_size},
    {"TTF_GET_FAMILY", "I", TYPE_STRING, modmap_ttf_get_family},
    {"TTF_GET_STYLE", "I", TYPE_STRING, modmap_ttf_get_style},
    {"BDF_LOAD", "S", TYPE_INT, modmap_bdf_load},
    {"BDF_LOAD", "SP", TYPE_INT, modmap_bdf_load_bg},
    {"GLYPH_GET", "II", TYPE_INT, modmap_glyph_get},
    {"GLYPH_SET", "IIII", TYPE_INT, modmap_glyph_set},
    {"PNG_LOAD", "S", TYPE_INT, modmap_png_load},
    {"PNG_LOAD", "SP", TYPE_INT, modmap_png_load_bg},
    {"JPG_LOAD", "S", TYPE_INT, modmap_jpg_load},
    {"JPG_LOAD", "SP", TYPE_INT, modmap_jpg_load_bg},
    {"WEBP_LOAD", "S", TYPE_INT, modmap_webp_load},
    {"WEBP_LOAD", "SP", TYPE_INT, modmap_webp_load_bg},
    {"IMAGE_LOAD", "S", TYPE_INT, modmap_image_load},
    {"PCX_LOAD", "S", TYPE_INT, modmap_pcx_load},
    {"PCX_LOAD", "SP", TYPE_INT, modmap_pcx_load_bg},
    {"PNG_SAVE", "IIS", TYPE_INT, modmap_png_save},
    {nullptr, nullptr, 0, nullptr},
};

// Holds nothing but its closing row, so this module binds no global variable by name. A module
// that needs one lists it ahead of the null name. The array is not const, unlike the constant and
// function tables.
DlVarFixup mod_map_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

// The same layout for local variables, again with the closing row alone. The natives therefore get
// no local variable offset through this table.
DlVarFixup mod_map_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
