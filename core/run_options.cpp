/*
 * Defines the single options object shared through run_options.h, starting from its defaults.
 */
#include "core/run_options.h"

RunOptions run_options;
