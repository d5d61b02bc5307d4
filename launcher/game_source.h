// Running a program from its source: `orvane game.orv` compiles the program
// in memory and runs the image as main.dcb.
#pragma once

// True when `path` names a program in the Orvane language (".orv").
bool game_is_source(const char *path);

// Compiles the source file `path` (with its source lines, the trace off
// unless --trace set it) into an in-memory file that opening "main.dcb" reaches. The working
// folder must already be the source's folder. Prints the errors and answers
// false when the program does not compile.
bool game_compile_source(const char *path);
