// Game-controller handles: see gamecontroller.h.
#include "input/gamecontroller.h"

#include <SDL.h>

#include <cstdlib>

#include "input/joystick.h"

// Keeps the controllers a program opens in a growable array and answers button, axis, name and
// rumble requests by handle. Opening takes a slot from controller_free_slot and stores SDL's
// pointer there. The later calls go through controller_get, which turns a handle into a pointer or
// null, so the tests on a handle stand in one place. The array, its counts and the subsystem flag
// are shared by these functions without a lock.
static SDL_GameController **controllers = nullptr;
static int controller_count = 0, controller_capacity = 0;
// Set only when gamecontroller_init itself started the subsystem, so shutdown leaves one that was
// already running alone.
static bool controller_started_subsystem = false;

void gamecontroller_init(void) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) controller_started_subsystem = true;
}

void gamecontroller_shutdown(void) {
    for (int i = 0; i < controller_count; i++) controller_close(i);
    free(controllers);
    controllers = nullptr;
    controller_count = controller_capacity = 0;
    if (controller_started_subsystem && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    controller_started_subsystem = false;
}

static SDL_GameController *controller_get(int h) {
    if (h < 0 || h >= controller_count || !controllers[h]) return nullptr;
    // Attachment is asked again on each call, so a handle that worked before starts to fail once
    // its controller is unplugged.
    return SDL_GameControllerGetAttached(controllers[h]) ? controllers[h] : nullptr;
}

int check_controller_id(int h) { return controller_get(h) ? 1 : 0; }

void controller_close(int h) {
    if (SDL_GameController *c = controller_get(h)) {
        SDL_GameControllerClose(c);
        controllers[h] = nullptr;
    }
}

// Counts plain joysticks too; gamecontroller_open refuses those that SDL does not know as
// controllers.
int gamecontroller_num(void) { return SDL_NumJoysticks(); }

// Index of the first empty entry, growing the array when none is free;
// -1 when out of memory.
static int controller_free_slot(void) {
    for (int i = 0; i < controller_count; i++)
        if (!controllers[i]) return i;
    if (controller_count == controller_capacity) {
        // Doubling zero gives zero, hence the floor of count + 1: the capacity runs 0, 1, 2, 4, 8.
        int cap = controller_capacity * 2;
        if (cap < controller_count + 1) cap = controller_count + 1;
        // The result goes to p first, because a failed realloc leaves the old block valid and
        // controllers must keep pointing to it.
        void *p = realloc(controllers, sizeof(*controllers) * cap);
        if (!p) return -1;
        controllers = (SDL_GameController **)p;
        controller_capacity = cap;
    }
    // realloc does not clear the added memory, so the entry is emptied before it is counted.
    controllers[controller_count] = nullptr;
    return controller_count++;
}

int gamecontroller_open(int device) {
    if (device < 0 || device >= SDL_NumJoysticks() || !SDL_IsGameController(device)) return -1;
    int slot = controller_free_slot();
    if (slot < 0) return -1;
    controllers[slot] = SDL_GameControllerOpen(device);
    return slot;
}

int gamecontroller_close(int h) {
    if (!controller_get(h)) return -1;
    controller_close(h);
    return 0;
}

int gamecontroller_get_button(int h, int b) {
    SDL_GameController *c = controller_get(h);
    if (!c) return -1;
    return SDL_GameControllerGetButton(c, (SDL_GameControllerButton)b) ? 1 : 0;
}

int gamecontroller_get_axis(int h, int a) {
    SDL_GameController *c = controller_get(h);
    if (!c) return -1;
    return SDL_GameControllerGetAxis(c, (SDL_GameControllerAxis)a);
}

const char *gamecontroller_name(int h) {
    SDL_GameController *c = controller_get(h);
    const char *name = c ? SDL_GameControllerName(c) : nullptr;
    return name ? name : "INVALID";
}

int gamecontroller_rumble(int h, int low, int high, int ms) {
    SDL_GameController *c = controller_get(h);
    if (!c) return -1;
    // A negative duration becomes 0; cast directly, -1 would turn into 4294967295 ms.
    return SDL_GameControllerRumble(c, joy_rumble_strength(low), joy_rumble_strength(high),
                                    (Uint32)(ms < 0 ? 0 : ms));
}
