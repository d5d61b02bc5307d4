// Reference descriptions of mod_grproc (see modules/docs.h).
#include "modules/docs.h"

// Holds the reference text for the module's script functions and its one reserved structure, as
// constant tables with no logic of their own. A function row gives the script name, the parameter
// signature, the parameter names, the result and the failure result, and a row of nulls ends each
// table. The `extern` matters: a const object at namespace scope otherwise has internal linkage in
// C++ and could not be reached from another source file.
extern const char mod_grproc_summary[] = "graphs of instances: collisions, distances, angles, movement";

// Each signature letter pairs with one comma-separated parameter name: GET_REAL_POINT matches
// "IPP" to point, &x and &y. An empty last string means that no separate failure result is
// described.
extern const FunctionDoc mod_grproc_function_docs[] = {
    {"ADVANCE", "I", "distance",
     "moves the caller by the distance along its angle; 1",
     ""},
    {"XADVANCE", "II", "angle, distance",
     "1; moves the caller along the given angle",
     ""},
    {"GET_ANGLE", "I", "id",
     "angle from the caller to the instance (between -90000 and 270000)",
     "-1 when the caller or the instance is missing"},
    {"GET_DIST", "I", "id",
     "distance from the caller to the instance in the caller's resolution units",
     "-1 when the caller or the instance is missing"},
    {"COLLISION", "I", "target",
     "pixel-exact test, see below",
     ""},
    {"COLLISION_BOX", "I", "target",
     "bounding-box test",
     ""},
    {"COLLISION_CIRCLE", "I", "target",
     "bounding-circle test",
     ""},
    {"GET_REAL_POINT", "IPP", "point, &x, &y",
     "stores the position of the caller's control point in its own coordinates (mirroring, rotation and size applied); 1",
     "0 when the caller has no graph or no such point; nothing is stored"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_grproc_variable_docs[] = {
    {"_MOD_GRPROC_RESERVED", "state of GET_ID-style scans; not for programs"},
    {nullptr, nullptr},
};
