// mod_dir: the directory functions programs call — working directory,
// directory creation and removal, file deletion, pattern listings that fill
// the global `fileinfo`, and the platform's base and preference directories.
//
// Listings are held as small integer handles (0 is never a handle); GLOB
// keeps one listing of its own for the last pattern it was given.
#pragma once

#include "core/sysproc.h"

int moddir_cd(Instance *caller, int *params);
int moddir_chdir_result(Instance *caller, int *params);
int moddir_chdir(Instance *caller, int *params);
int moddir_mkdir(Instance *caller, int *params);
int moddir_rmdir(Instance *caller, int *params);
int moddir_rm(Instance *caller, int *params);
int moddir_glob(Instance *caller, int *params);
int moddir_open(Instance *caller, int *params);
int moddir_close(Instance *caller, int *params);
int moddir_read(Instance *caller, int *params);
int moddir_get_base_path(Instance *caller, int *params);
int moddir_get_pref_path(Instance *caller, int *params);

extern const ExportedFunction mod_dir_exported_functions[];

// Binds `fileinfo` (a STRUCT of 10 words: path, name, directory, hidden,
// readonly, size, created, modified, accessed, statechg).
extern DlVarFixup mod_dir_globals_fixup[];

// Test support: closes the GLOB listing and every listing handle.
void moddir_reset(void);
