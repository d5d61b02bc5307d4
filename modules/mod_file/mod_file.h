// mod_file: the file functions programs call — whole-variable SAVE/LOAD,
// handle-based typed and raw reading and writing, lines, positioning,
// existence, removal, renaming and path splitting.
//
// Programs hold files as small integer handles (0 is never a handle). A bad
// handle, address or mode answers the function's failure value. A write that
// does not reach the file completely is reported by the function's result.
#pragma once

#include "core/sysproc.h"

struct FileHandle;

int modfile_save(Instance *caller, int *params);
int modfile_load(Instance *caller, int *params);
int modfile_fopen(Instance *caller, int *params);
int modfile_fclose(Instance *caller, int *params);
int modfile_fread(Instance *caller, int *params);
int modfile_fread_raw(Instance *caller, int *params);
int modfile_fwrite(Instance *caller, int *params);
int modfile_fwrite_raw(Instance *caller, int *params);
int modfile_fseek(Instance *caller, int *params);
int modfile_frewind(Instance *caller, int *params);
int modfile_ftell(Instance *caller, int *params);
int modfile_fflush(Instance *caller, int *params);
int modfile_flength(Instance *caller, int *params);
int modfile_fputs(Instance *caller, int *params);
int modfile_fgets(Instance *caller, int *params);
int modfile_feof(Instance *caller, int *params);
int modfile_file(Instance *caller, int *params);
int modfile_exists(Instance *caller, int *params);
int modfile_remove(Instance *caller, int *params);
int modfile_move(Instance *caller, int *params);
int modfile_dirname(Instance *caller, int *params);
int modfile_basename(Instance *caller, int *params);

// Module end: closes (and so flushes) every file the program left open.
void mod_file_module_finalize(void);

// The FileHandle behind a program's file handle, null when it is not live
// (for other modules that accept file handles).
FileHandle *modfile_handle(int handle);

extern const ExportedFunction mod_file_exported_functions[];
