// Definition tables of libtext: text objects.
#include "modules/modules.h"

const char *libtext_module_dependencies[] = {"libgrbase", "libblit", "librender", "libfont", nullptr};

const ConstantDef libtext_constants_def[] = {
    {nullptr, 0, 0},
};

const char libtext_types_def[] = "";

// Larger z values are drawn first, so the default of -256 puts texts in front of instances left at
// their default z of 0.
const char libtext_globals_def[] =
    "INT text_z = -256;\n"
    "INT text_flags = 0;\n";

const char libtext_locals_def[] = "";

const ExportedFunction libtext_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

// Only an end row, as no locals are bound.
DlVarFixup libtext_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
