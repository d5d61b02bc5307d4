// Definition tables of mod_text: text functions.
#include "core/dcb.h"
#include "modules/mod_text/mod_text.h"
#include "modules/modules.h"

// Registers the text module with the runtime: the libraries it depends on, the alignment constants
// and the functions with their signatures. It adds no types, globals or locals, so those texts are
// empty and the fixup lists hold just their end marker.
const char *mod_text_module_dependencies[] = {"libgrbase", "libblit", "libtext", "libfont", nullptr};

// The alignments are numbered row by row, three to a row: value = 3 * row + column, so
// ALIGN_CENTER_RIGHT is 3 * 1 + 2 = 5.
const ConstantDef mod_text_constants_def[] = {
    {"ALIGN_TOP_LEFT", TYPE_INT, 0},
    {"ALIGN_TOP", TYPE_INT, 1},
    {"ALIGN_TOP_RIGHT", TYPE_INT, 2},
    {"ALIGN_CENTER_LEFT", TYPE_INT, 3},
    {"ALIGN_CENTER", TYPE_INT, 4},
    {"ALIGN_CENTER_RIGHT", TYPE_INT, 5},
    {"ALIGN_BOTTOM_LEFT", TYPE_INT, 6},
    {"ALIGN_BOTTOM", TYPE_INT, 7},
    {"ALIGN_BOTTOM_RIGHT", TYPE_INT, 8},
    {"ALL_TEXT", TYPE_INT, 0},
    {nullptr, 0, 0},
};

const char mod_text_types_def[] = "";

const char mod_text_globals_def[] = "";

const char mod_text_locals_def[] = "";

// The position of S, P or V++ in a signature fixes the index the native reads: "IIIIS" puts the
// string at 4, "IIIIIS" with z at 5. Changing a signature means changing write_static, write_var
// or write_typed as well.
const ExportedFunction mod_text_exported_functions[] = {
    {"WRITE", "IIIIS", TYPE_INT, modtext_write},
    {"WRITE", "IIIIIS", TYPE_INT, modtext_write2},
    {"WRITE_INT", "IIIIP", TYPE_INT, modtext_write_int},
    {"WRITE_INT", "IIIIIP", TYPE_INT, modtext_write_int2},
    {"MOVE_TEXT", "III", TYPE_INT, modtext_move_text},
    {"MOVE_TEXT", "IIII", TYPE_INT, modtext_move_text2},
    {"DELETE_TEXT", "I", TYPE_INT, modtext_delete_text},
    {"WRITE_IN_MAP", "ISI", TYPE_INT, modtext_write_in_map},
    {"TEXT_WIDTH", "IS", TYPE_INT, modtext_text_width},
    {"TEXT_HEIGHT", "IS", TYPE_INT, modtext_text_height},
    {"GET_TEXT_COLOR", "", TYPE_INT, modtext_get_text_color},
    {"GET_TEXT_COLOR", "I", TYPE_INT, modtext_get_text_color2},
    {"SET_TEXT_COLOR", "I", TYPE_INT, modtext_set_text_color},
    {"SET_TEXT_COLOR", "II", TYPE_INT, modtext_set_text_color2},
    {"WRITE_VAR", "IIIIV++", TYPE_INT, modtext_write_var},
    {"WRITE_VAR", "IIIIIV++", TYPE_INT, modtext_write_var2},
    {"WRITE_FLOAT", "IIIIP", TYPE_INT, modtext_write_float},
    {"WRITE_FLOAT", "IIIIIP", TYPE_INT, modtext_write_float2},
    {"WRITE_STRING", "IIIIP", TYPE_INT, modtext_write_string},
    {"WRITE_STRING", "IIIIIP", TYPE_INT, modtext_write_string2},
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_text_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_text_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
