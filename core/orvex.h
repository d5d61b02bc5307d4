// Run-time entry, exit and background loader.
#pragma once

void orvex_entry(int argc, char **argv);
[[noreturn]] void orvex_exit(int status);
int bgload(int (*loader)(const char *), int *params);

extern char *appname, *appexename, *appexepath, *appexefullpath, *apptitle;
