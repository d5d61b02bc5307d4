/*
 * Lists the event hooks run by number; libwm's wm_events, at 4700, falls between them.
 */
#include "modules/libsdlhandler/libsdlhandler.h"

#include "input/event_pump.h"

HandlerHook libsdlhandler_handler_hooks[] = {
    {5000, dump_new_events},
    {4600, quit_unclaimed},
    {0, nullptr},
};
