// Helpers shared by the asset loaders and savers (FPG, MAP, PAL and the
// published image formats): signatures, palette sections, pixel rows, size
// plausibility and registration in the system library.
//
// Every helper keeps its working state on the caller's stack, so loaders
// may run on background threads. Registry changes (system palette, system
// library) take the registry lock.
#pragma once

#include <cstdint>

struct FileHandle;
struct Graph;
struct Palette;

constexpr int ASSET_SIGNATURE_SIZE = 8;
constexpr int ASSET_PALETTE_SIZE = 768;
constexpr int ASSET_GAMMA_SIZE = 576;
constexpr int ASSET_NAME_SIZE = 32;

// A signature letter triple and the pixel depth it stands for.
struct AssetSignature {
    const char *letters;
    int depth;
};

// The depth of the first entry of `table` (ended by a null `letters`) whose
// letters match bytes 0..2 and whose bytes 3..6 are 0x1A 0x0D 0x0A 0x00; the
// version byte is not examined. 0 when none matches.
int gr_asset_match(const uint8_t sig[ASSET_SIGNATURE_SIZE], const AssetSignature *table);
// Writes the signature for `letters` with version byte 0; 1 on success.
int gr_asset_write_signature(FileHandle *f, const char *letters);

// Bytes between the file position and the end of the file (0 for none).
int64_t gr_asset_remaining(FileHandle *f);
// Logs one error line naming the file as the program gave it, the reason
// and the path tried: "<what> '<path>': <why> (tried <absolute path>)".
void gr_asset_error(const char *what, const char *path, const char *why);
// The same line for a file that could not be opened, with the reason
// ("not found", "permission denied" ...) found by the file layer.
void gr_asset_open_error(const char *what, const char *path);

// Room for a reason made by gr_asset_truncated.
constexpr int ASSET_WHY_SIZE = 128;
// Writes into `why` the reason for a part of a file that ends too early and
// answers `why`: "truncated <part>: needs <needed> bytes at offset <start>,
// the file has <n>" (n: the bytes from `start` to the end), or, for a part
// of unknown length (`needed` 0), "truncated <part> from offset <start>: the
// file ends at offset <size>".
const char *gr_asset_truncated(char (&why)[ASSET_WHY_SIZE], const char *part, FileHandle *f, int64_t start,
                               int64_t needed);

// Copies a 32-byte name field into the graph's name (at most 31 characters).
void gr_asset_set_name(Graph *g, const char field[ASSET_NAME_SIZE]);
// The graph's name as a zero-filled 32-byte field (no terminator at 32).
void gr_asset_name_field(const Graph *g, char field[ASSET_NAME_SIZE]);

// Reads height rows of row_bytes into the graph. A row of 1 or 8 bits must
// arrive whole when `whole_small_rows`; otherwise a row fails only when no
// pixel at all arrives (the missing part of a short row is zeroed).
bool gr_asset_read_rows(FileHandle *f, Graph *g, bool whole_small_rows);
// Writes the rows (little-endian words); false at the first row of which
// nothing could be written.
bool gr_asset_write_rows(FileHandle *f, const Graph *g);
// Largest width or height of a graph read from an FPG or MAP file (the
// largest a MAP file can store). With every row but the last required whole,
// a file of n bytes can thus never make the loader allocate more than
// n + 256 KiB of pixels.
constexpr int64_t ASSET_GRAPH_SIDE_MAX = 65535;
// Fewest bytes the rows of a graph of this size can come from (every row
// whole but the last, which holds at least one pixel word); a side above
// ASSET_GRAPH_SIDE_MAX gives 2^50, more than any file holds.
int64_t gr_asset_min_row_bytes(int64_t width, int64_t height, int depth);

// The colours an 8-bit graph is saved with: its palette, else the system
// palette, else the default palette.
const uint8_t *gr_asset_palette_rgb(const Graph *g);
// Writes the palette section (components shifted right by 2) and the gamma
// block of zeros; 1 on success.
int gr_asset_write_palette(FileHandle *f, const uint8_t rgb[ASSET_PALETTE_SIZE]);
// Installs a copy of p as the system palette when there is none yet
// (raising palette_changed). Nothing for a missing p.
void gr_asset_offer_system_palette(const Palette *p);
// Gives an unregistered 8-bit graph the palette p (one new use).
void gr_asset_attach_palette(Graph *g, Palette *p);

// Registers a loaded graph in the system library under a fresh code: the
// code, or 0 (the graph is destroyed) when none could be given.
int gr_asset_register(Graph *g);

// The whole file in one malloc'd buffer (*size bytes), or none after one of
// the messages "Could not open '%s'" (with the reason and the path tried),
// "Could not load '%s': empty file" (with the path tried), "Could not
// allocate memory for '%s'" or "Error reading data from '%s'" with
// "expected to read %d bytes and got %d".
uint8_t *gr_asset_read_whole(const char *path, int *size);
// The largest image (in bytes at 4 per pixel) a compressed file of `bytes`
// bytes is believed to hold; larger claims are refused as damaged.
int64_t gr_asset_plausible_bytes(int64_t bytes);
