// mod_map: the script functions on graphs, graphic libraries, colours and
// fades. Each unpacks its parameter words, calls the graphics core and
// returns the result; graphs are named by (file, code) through bitmap_get.
// Every address a program passes is checked against the VM address space.
#pragma once

#include "core/sysproc.h"

// Graph information and control points (map_info.cpp).
int modmap_map_info_set(Instance *caller, int *params);
int modmap_map_info(Instance *caller, int *params);
int modmap_map_colormod_set(Instance *caller, int *params);
int modmap_point_get(Instance *caller, int *params);
int modmap_point_set(Instance *caller, int *params);
int modmap_center_set(Instance *caller, int *params);

// Graphs and libraries: creation, copies, names, unloading (map_graphs.cpp).
int modmap_map_new(Instance *caller, int *params);
int modmap_map_new_flags(Instance *caller, int *params);
int modmap_map_clear(Instance *caller, int *params);
int modmap_map_clone(Instance *caller, int *params);
int modmap_map_name(Instance *caller, int *params);
int modmap_map_set_name(Instance *caller, int *params);
int modmap_map_exists(Instance *caller, int *params);
int modmap_map_buffer(Instance *caller, int *params);
int modmap_map_unload(Instance *caller, int *params);
int modmap_fpg_new(Instance *caller, int *params);
int modmap_fpg_exists(Instance *caller, int *params);
int modmap_fpg_add(Instance *caller, int *params);
int modmap_fpg_unload(Instance *caller, int *params);

// Drawing one graph into another (map_put.cpp).
int modmap_map_put(Instance *caller, int *params);
int modmap_map_xput(Instance *caller, int *params);
int modmap_map_xputnp(Instance *caller, int *params);
int modmap_map_block_copy(Instance *caller, int *params);

// Colours and fades (map_colour.cpp).
int modmap_rgb(Instance *caller, int *params);
int modmap_rgba(Instance *caller, int *params);
int modmap_rgb_depth(Instance *caller, int *params);
int modmap_rgba_depth(Instance *caller, int *params);
int modmap_get_rgb(Instance *caller, int *params);
int modmap_get_rgba(Instance *caller, int *params);
int modmap_get_rgb_depth(Instance *caller, int *params);
int modmap_get_rgba_depth(Instance *caller, int *params);
int modmap_fade(Instance *caller, int *params);
int modmap_fade_in(Instance *caller, int *params);
int modmap_fade_out(Instance *caller, int *params);

// Loading and saving graphs, libraries and images (map_files.cpp). The "SP"
// forms (suffix _bg) start a background load and return 0 at once.
int modmap_map_load(Instance *caller, int *params);
int modmap_map_load_bg(Instance *caller, int *params);
int modmap_map_save(Instance *caller, int *params);
int modmap_fpg_load(Instance *caller, int *params);
int modmap_fpg_load_bg(Instance *caller, int *params);
int modmap_fpg_save(Instance *caller, int *params);
int modmap_png_load(Instance *caller, int *params);
int modmap_png_load_bg(Instance *caller, int *params);
int modmap_jpg_load(Instance *caller, int *params);
int modmap_jpg_load_bg(Instance *caller, int *params);
int modmap_webp_load(Instance *caller, int *params);
int modmap_webp_load_bg(Instance *caller, int *params);
int modmap_pcx_load(Instance *caller, int *params);
int modmap_pcx_load_bg(Instance *caller, int *params);
int modmap_image_load(Instance *caller, int *params);
int modmap_png_save(Instance *caller, int *params);
