// The desktop front end's search for the game: which folder or image file
// GAME names, whether a loadable program image is there, and the game's
// name for the window title. Failures are explained on stderr, naming what
// was searched and why it does not run.
#pragma once

#include <string>

// Enters GAME's folder (GAME is a folder holding the image or the image
// file itself; null: the current folder) and checks the image's header.
// On success sets `name` to the game's name (the folder's name, or the
// image file's name without its extension) and returns true. Otherwise
// explains the failure on stderr (and in a message box when no terminal is
// attached) and returns false.
bool game_enter(const char *game, std::string &name);
