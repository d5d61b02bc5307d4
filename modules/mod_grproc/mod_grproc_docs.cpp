// Reference descriptions of mod_grproc (see modules/docs.h).
#include "modules/docs.h"

extern const char mod_grproc_summary[] = "graphs of instances: collisions, distances, angles, movement";

extern const FunctionDoc mod_grproc_function_docs[] = {
    {"ADVANCE", "I", "distance",
     "moves the caller by the distance along its angle; 1",
     ""},
    {"XADVANCE", "II", "angle, distance",
     "1; moves the caller along the given angle",
     ""},
    {"GET_ANGLE", "I", "id",
     "angle from the caller to the instance, -1 if it does not exist",
     "angle from the caller to the instance, -1 if it does not exist"},
    {"GET_DIST", "I", "id",
     "distance from the caller to the instance in the caller's resolution units, -1 if it does not exist",
     "distance from the caller to the instance in the caller's resolution units, -1 if it does not exist"},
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
     "1 and the position of a control point in the caller's coordinates, or 0",
     "1 and the position of a control point in the caller's coordinates, or 0"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_grproc_variable_docs[] = {
    {"_MOD_GRPROC_RESERVED", "state of GET_ID-style scans; not for programs"},
    {nullptr, nullptr},
};
