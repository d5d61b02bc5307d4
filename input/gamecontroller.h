// Game controllers opened and closed by the program.
//
// A program's controller handle is an index into a growable array of SDL
// controllers. Closing empties an entry; opening takes the first empty
// entry, else appends. A handle is usable when it is in range, its entry
// is not empty and SDL reports the controller attached; every function
// answers its failure value otherwise. Main thread only.
#pragma once

void gamecontroller_init(void);
void gamecontroller_shutdown(void);

int check_controller_id(int h);   // 1 when valid and attached, else 0
void controller_close(int h);     // closes a valid attached handle

int gamecontroller_num(void);
int gamecontroller_open(int device);            // handle, or -1
int gamecontroller_close(int h);                // 0, or -1
int gamecontroller_get_button(int h, int b);    // 1/0, or -1
int gamecontroller_get_axis(int h, int a);      // value, or -1
const char *gamecontroller_name(int h);         // "INVALID" for a bad handle
int gamecontroller_rumble(int h, int low, int high, int ms);
