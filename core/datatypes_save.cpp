// The SAVE/LOAD encoding: described data written to and read from a file.
//
// Guarantees: plain kinds are transferred as little-endian values (the hosts
// are little-endian, so the data's own bytes are the encoding). A string that
// cannot be loaded completely (the file ends inside its length or its text)
// yields -1 for its item and leaves the variable holding the string it held
// before: no half-read text ever becomes a string. A damaged length cannot
// make the loader allocate more than the file actually delivers, because the
// text is read in bounded chunks.
#include <SDL.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/datatypes.h"
#include "core/string_pool.h"
#include "core/vm_access.h"
#include "files/file.h"

static_assert(std::endian::native == std::endian::little,
              "the save encoding is the little-endian memory image of plain data");

namespace {

constexpr uint32_t TEXT_CHUNK = 65536;

int save_string(FileHandle *f, int32_t id) {
    const char *text = string_get(id);
    const uint32_t len = text ? (uint32_t)strlen(text) : 0;
    if (file_write(f, &len, 4) != 4) return 0;
    if (len && file_write(f, text, (int)len) != (int)len) return 0;
    return 4;
}

// Reads `len` bytes of text into a fresh NUL-terminated buffer; null when the
// file ends first (*oom set when memory ran out).
char *read_text(FileHandle *f, uint32_t len, bool *oom) {
    uint32_t have = 0, cap = 0;
    char *buf = nullptr;
    *oom = false;
    do {
        const uint32_t want = len - have < TEXT_CHUNK ? len - have : TEXT_CHUNK;
        if (have + want + 1 > cap) {
            cap = have + want + 1;
            char *grown = (char *)realloc(buf, cap);
            if (!grown) {
                free(buf);
                *oom = true;
                return nullptr;
            }
            buf = grown;
        }
        if (want && file_read(f, buf + have, (int)want) != (int)want) {
            free(buf);
            return nullptr;
        }
        have += want;
    } while (have < len);
    buf[len] = 0;
    return buf;
}

// Loads one string element in text mode; 4 on success, -1 otherwise.
int load_string(FileHandle *f, uint8_t *slot) {
    uint32_t len;
    if (file_read(f, &len, 4) != 4 || len > 0x7ffffffe) return -1;
    bool oom;
    char *text = read_text(f, len, &oom);
    if (!text) {
        if (oom) SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "loadtype: out of memory\n");
        return -1;
    }
    const int id = string_new(text);
    free(text);
    string_use(id);
    string_discard(mem_load<int32_t>(slot));
    mem_store<int32_t>(slot, id);
    return 4;
}

// Plain data, raw string ids: the bytes as they lie in memory.
int transfer(FileHandle *f, uint8_t *data, int size, bool loading) {
    if (size == 0) return 0;
    return loading ? file_read(f, data, size) : file_write(f, data, size);
}

int encode_walked(FileHandle *f, uint8_t *data, const TypeWalk &w, int raw, bool loading);

// True when the item's encoding is its memory image.
bool plain(const TypeWalk &w, int raw) { return !w.has_invalid && (raw || !w.has_strings); }

// Structures element by element. Each member is walked once for the whole
// array, and runs of consecutive plain members move in one transfer.
int encode_struct(FileHandle *f, uint8_t *data, const TypeWalk &w, int raw, bool loading) {
    if (w.count == 0) return 0;
    const int n = w.members->count;
    std::vector<TypeWalk> members((size_t)n);
    std::vector<bool> valid((size_t)n);
    for (int m = 0; m < n; m++) valid[(size_t)m] = typedef_walk(&w.members->vars[m].type, &members[(size_t)m]);
    int total = 0;
    for (uint32_t e = 0; e < w.count; e++) {
        uint8_t *run = data;
        for (int m = 0; m < n; m++) {
            const TypeWalk &mw = members[(size_t)m];
            const uint32_t size = mw.count * mw.element_size;
            if (valid[(size_t)m] && plain(mw, raw)) {
                data += size;
                continue;
            }
            total += transfer(f, run, (int)(data - run), loading);
            total += valid[(size_t)m] ? encode_walked(f, data, mw, raw, loading) : -1;
            data += size;
            run = data;
        }
        total += transfer(f, run, (int)(data - run), loading);
    }
    return total;
}

int encode_strings(FileHandle *f, uint8_t *data, uint32_t count, bool loading) {
    int total = 0;
    for (uint32_t i = 0; i < count; i++) {
        if (loading) {
            if (load_string(f, data + 4 * i) < 0) return -1;
            total += 4;
        } else {
            total += save_string(f, mem_load<int32_t>(data + 4 * i));
        }
    }
    return total;
}

int encode_walked(FileHandle *f, uint8_t *data, const TypeWalk &w, int raw, bool loading) {
    if (plain(w, raw)) return transfer(f, data, (int)(w.count * w.element_size), loading);
    if (w.kind == TYPEKIND_STRING) return encode_strings(f, data, w.count, loading);
    return encode_struct(f, data, w, raw, loading);
}

int encode(FileHandle *f, uint8_t *data, const TypeDesc *t, int raw, bool loading) {
    TypeWalk w;
    if (!typedef_walk(t, &w)) return -1;
    return encode_walked(f, data, w, raw, loading);
}

int encode_types(FileHandle *f, void *data, TypeDesc *t, int n, int raw, bool loading) {
    uint8_t *p = (uint8_t *)data;
    int total = 0;
    for (int i = 0; i < n; i++) {
        total += encode(f, p, &t[i], raw, loading);
        p += typedef_size(&t[i]);
    }
    return total;
}

int encode_vars(FileHandle *f, void *data, VarDesc *v, int n, int raw, bool loading) {
    uint8_t *p = (uint8_t *)data;
    int total = 0;
    for (int i = 0; i < n; i++) {
        total += encode(f, p, &v[i].type, raw, loading);
        p += typedef_size(&v[i].type);
    }
    return total;
}

}  // namespace

int savetype(FileHandle *f, void *data, TypeDesc *t, int raw_strings) {
    return encode(f, (uint8_t *)data, t, raw_strings, false);
}

int loadtype(FileHandle *f, void *data, TypeDesc *t, int raw_strings) {
    return encode(f, (uint8_t *)data, t, raw_strings, true);
}

int savetypes(FileHandle *f, void *data, TypeDesc *t, int ntypes, int raw_strings) {
    return encode_types(f, data, t, ntypes, raw_strings, false);
}

int loadtypes(FileHandle *f, void *data, TypeDesc *t, int ntypes, int raw_strings) {
    return encode_types(f, data, t, ntypes, raw_strings, true);
}

int savevars(FileHandle *f, void *data, VarDesc *v, int n, int raw_strings) {
    return encode_vars(f, data, v, n, raw_strings, false);
}

int loadvars(FileHandle *f, void *data, VarDesc *v, int n, int raw_strings) {
    return encode_vars(f, data, v, n, raw_strings, true);
}
