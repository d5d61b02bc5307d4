// Fixed-width transfers in the host's byte order (little-endian on every
// supported target; nothing is converted). The single forms answer the byte
// count transferred, the array forms the number of whole elements; an array
// whose byte length would not fit an int transfers nothing.
#include <climits>
#include <cstdint>

#include "files/file.h"

template <typename T> static int read_array(FileHandle *f, T *v, int n) {
    if (n < 0 || n > INT_MAX / (int)sizeof(T)) return 0;
    return file_read(f, v, n * (int)sizeof(T)) / (int)sizeof(T);
}

template <typename T> static int write_array(FileHandle *f, T *v, int n) {
    if (n < 0 || n > INT_MAX / (int)sizeof(T)) return 0;
    return file_write(f, v, n * (int)sizeof(T)) / (int)sizeof(T);
}

#define FILE_FIXED_WIDTH(Name, T)                                                    \
    int file_read##Name(FileHandle *f, T *v) { return file_read(f, v, sizeof(T)); }   \
    int file_write##Name(FileHandle *f, T *v) { return file_write(f, v, sizeof(T)); } \
    int file_read##Name##A(FileHandle *f, T *v, int n) { return read_array(f, v, n); } \
    int file_write##Name##A(FileHandle *f, T *v, int n) { return write_array(f, v, n); }

FILE_FIXED_WIDTH(Sint8, int8_t)
FILE_FIXED_WIDTH(Uint8, uint8_t)
FILE_FIXED_WIDTH(Sint16, int16_t)
FILE_FIXED_WIDTH(Uint16, uint16_t)
FILE_FIXED_WIDTH(Sint32, int32_t)
FILE_FIXED_WIDTH(Uint32, uint32_t)
