// mod_file: file functions over the file layer, with handle tables.
//
// Guarantees:
// - every program address and descriptor is checked (vm_args) before use;
// - typed transfers use the SAVE/LOAD encoding of the data types;
// - a handle opened for writing is flushed when it is closed; a write or
//   flush that fails makes the function answer its failure value (SAVE,
//   FWRITE, FPUTS: 0; FFLUSH: -1), and FCLOSE of a handle that ever failed
//   to write answers 0, so a program can always tell that data did not reach
//   the file;
// - invalid type descriptions are refused before any file is touched;
// - files a program leaves open are closed, with their data written out,
//   when the module ends.
#include "modules/mod_file/mod_file.h"

#include <libgen.h>

#include <cstring>
#include <string>

#include "core/datatypes.h"
#include "files/file.h"
#include "core/handles.h"
#include "modules/native_args.h"

namespace {

enum { O_READ = 0, O_READWRITE = 1, O_WRITE = 2, O_ZREAD = 3, O_ZWRITE = 4 };

struct OpenMode {
    const char *mode;
    bool writing;
};

// Indexed by the O_ constants.
const OpenMode open_modes[] = {
    {"rb0", false}, {"r+b0", true}, {"wb0", true}, {"rb", false}, {"wb6", true},
};

struct ScriptFile {
    FileHandle *file;
    bool writing;
    bool failed = false;  // a write or flush did not reach the file
};

HandleTable<ScriptFile> &files() {
    static HandleTable<ScriptFile> table;
    return table;
}

FileHandle *handle_file(int handle) {
    const ScriptFile *sf = files().get(handle);
    return sf ? sf->file : nullptr;
}

// Records the outcome of a write on `handle`; answers `result` unchanged.
int note_write(int handle, bool ok, int result) {
    if (!ok) files().get(handle)->failed = true;
    return result;
}

// Pushes buffered output to the file; false when that fails. Gzip streams
// keep their last block until they are closed, which cannot be observed.
bool file_sync(FileHandle *f) {
    switch (f->kind) {
    case FK_PLAIN: return file_flush(f) == 0;
    case FK_RWOPS: return file_seek(f, 0, 1) >= 0;  // the stream flushes before it moves
    default: return true;
    }
}

// Typed transfer of a V++ argument; the result is the byte count, 0 when
// the argument is refused.
int typed_transfer(FileHandle *f, const VmTypedArg &v, bool writing) {
    TypeDesc *t = const_cast<TypeDesc *>(v.types.data());
    const int n = (int)v.types.size();
    if (!writing) return loadtypes(f, v.data, t, n, 0);
    const int written = savetypes(f, v.data, t, n, 0);
    return written == (int)v.size ? written : 0;
}

}  // namespace

FileHandle *modfile_handle(int handle) { return handle_file(handle); }

void mod_file_module_finalize(void) {
    files().clear([](ScriptFile *sf) {
        file_close(sf->file);
        delete sf;
    });
}

int modfile_save(Instance *, int *params) {
    StringArg name(params[0]);
    VmTypedArg v;
    // An invalid description is refused before the file is truncated.
    if (!vmarg_typed(params + 1, false, &v) || !v.valid_types) return 0;
    FileHandle *f = file_open(name.text(), "wb0");
    if (!f) return 0;
    int written = typed_transfer(f, v, true);
    if (!file_sync(f)) written = 0;
    file_close(f);
    return written;
}

int modfile_load(Instance *, int *params) {
    StringArg name(params[0]);
    VmTypedArg v;
    if (!vmarg_typed(params + 1, false, &v) || !v.valid_types) return 0;
    FileHandle *f = file_open(name.text(), "rb0");
    if (!f) return 0;
    const int read = typed_transfer(f, v, false);
    file_close(f);
    return read;
}

int modfile_fopen(Instance *, int *params) {
    StringArg name(params[0]);
    const int mode = params[1];
    if (mode < O_READ || mode > O_ZWRITE) return 0;
    FileHandle *f = file_open(name.text(), open_modes[mode].mode);
    if (!f) return 0;
    ScriptFile *sf = new ScriptFile{f, open_modes[mode].writing};
    const int handle = files().put(sf);
    if (!handle) {
        file_close(f);
        delete sf;
    }
    return handle;
}

int modfile_fclose(Instance *, int *params) {
    ScriptFile *sf = files().take(params[0]);
    if (!sf) return 0;
    const bool synced = !sf->writing || file_sync(sf->file);
    const bool ok = synced && !sf->failed;
    file_close(sf->file);
    delete sf;
    return ok ? 1 : 0;
}

int modfile_fread(Instance *, int *params) {
    FileHandle *f = handle_file(params[0]);
    VmTypedArg v;
    if (!f || !vmarg_typed(params + 1, false, &v) || !v.valid_types) return 0;
    return typed_transfer(f, v, false);
}

int modfile_fwrite(Instance *, int *params) {
    FileHandle *f = handle_file(params[0]);
    VmTypedArg v;
    if (!f || !vmarg_typed(params + 1, false, &v) || !v.valid_types) return 0;
    const int written = typed_transfer(f, v, true);
    return note_write(params[0], written == (int)v.size, written);
}

int modfile_fread_raw(Instance *, int *params) {
    FileHandle *f = handle_file(params[2]);
    uint8_t *p = vmarg_range(params[0], params[1]);
    if (!f || !p || params[1] == 0) return 0;
    return file_read(f, p, params[1]);
}

int modfile_fwrite_raw(Instance *, int *params) {
    FileHandle *f = handle_file(params[2]);
    const uint8_t *p = vmarg_range(params[0], params[1]);
    if (!f || !p || params[1] == 0) return 0;
    const int written = file_write(f, p, params[1]);
    return note_write(params[2], written == params[1], written);
}

int modfile_fseek(Instance *, int *params) {
    FileHandle *f = handle_file(params[0]);
    if (!f || params[2] < 0 || params[2] > 2) return -1;
    return file_seek(f, params[1], params[2]);
}

int modfile_frewind(Instance *, int *params) {
    if (FileHandle *f = handle_file(params[0])) file_rewind(f);
    return 0;
}

int modfile_ftell(Instance *, int *params) {
    FileHandle *f = handle_file(params[0]);
    return f ? file_pos(f) : -1;
}

// Also pushes the output of SDL streams, which file_flush leaves alone.
int modfile_fflush(Instance *, int *params) {
    FileHandle *f = handle_file(params[0]);
    if (!f) return -1;
    const int result = f->kind == FK_RWOPS ? (file_sync(f) ? 0 : -1) : file_flush(f);
    return note_write(params[0], result == 0, result);
}

int modfile_flength(Instance *, int *params) {
    FileHandle *f = handle_file(params[0]);
    return f ? file_size(f) : 0;
}

// The line end is part of the line: when it cannot be written, the call
// answers 0 like a failed text write.
int modfile_fputs(Instance *, int *params) {
    StringArg text(params[1]);
    FileHandle *f = handle_file(params[0]);
    if (!f) return 0;
    const char *s = text.text();
    const size_t len = strlen(s);
    const int written = file_puts(f, s);
    if (written != (int)len) return note_write(params[0], false, written);
    if (len && s[len - 1] == '\n') return written;
    return file_puts(f, "\r\n") == 2 ? written : note_write(params[0], false, 0);
}

int modfile_fgets(Instance *, int *params) {
    FileHandle *f = handle_file(params[0]);
    std::string line;
    char buf[1024];
    int n;
    while (f && (n = file_gets(f, buf, sizeof buf)) > 0) {
        const char last = buf[n - 1];
        if (last == '\r' || last == '\n') {
            n--;
            if (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n')) n--;
            line.append(buf, n);
            break;
        }
        line.append(buf, n);
    }
    return string_result(line);
}

int modfile_feof(Instance *, int *params) {
    FileHandle *f = handle_file(params[0]);
    return f ? file_eof(f) : 1;  // a bad handle has nothing left to read
}

int modfile_file(Instance *, int *params) {
    StringArg name(params[0]);
    std::string text;
    if (FileHandle *f = file_open(name.text(), "rb")) {
        char buf[1025];
        while (!file_eof(f)) {
            const int n = file_read(f, buf, 1024);
            if (n <= 0) break;
            buf[n] = 0;
            text.append(buf, strlen(buf));  // a zero byte ends the piece's text
        }
        file_close(f);
    }
    return string_result(text);
}

int modfile_exists(Instance *, int *params) {
    StringArg name(params[0]);
    return file_exists(name.text());
}

int modfile_remove(Instance *, int *params) {
    StringArg name(params[0]);
    return file_remove(name.text());
}

int modfile_move(Instance *, int *params) {
    StringArg from(params[0]), to(params[1]);
    return file_move(from.text(), to.text());
}

int modfile_dirname(Instance *, int *params) {
    StringArg path(params[0]);
    std::string copy = path.text();
    return string_result(dirname(copy.data()));
}

int modfile_basename(Instance *, int *params) {
    StringArg path(params[0]);
    std::string copy = path.text();
    return string_result(basename(copy.data()));
}

const ExportedFunction mod_file_exported_functions[] = {
    {"SAVE", "SV++", 1, modfile_save},
    {"LOAD", "SV++", 1, modfile_load},
    {"FOPEN", "SI", 1, modfile_fopen},
    {"FCLOSE", "I", 1, modfile_fclose},
    {"FREAD", "IV++", 1, modfile_fread},
    {"FREAD", "PII", 1, modfile_fread_raw},
    {"FWRITE", "IV++", 1, modfile_fwrite},
    {"FWRITE", "PII", 1, modfile_fwrite_raw},
    {"FSEEK", "III", 1, modfile_fseek},
    {"FREWIND", "I", 0, modfile_frewind},
    {"FTELL", "I", 1, modfile_ftell},
    {"FFLUSH", "I", 1, modfile_fflush},
    {"FLUSH", "I", 1, modfile_fflush},
    {"FLENGTH", "I", 1, modfile_flength},
    {"FPUTS", "IS", 1, modfile_fputs},
    {"FGETS", "I", 16, modfile_fgets},
    {"FEOF", "I", 1, modfile_feof},
    {"FILE", "S", 16, modfile_file},
    {"FEXISTS", "S", 1, modfile_exists},
    {"FILE_EXISTS", "S", 1, modfile_exists},
    {"FREMOVE", "S", 1, modfile_remove},
    {"FMOVE", "SS", 1, modfile_move},
    {"DIRNAME", "S", 16, modfile_dirname},
    {"BASENAME", "S", 16, modfile_basename},
    {nullptr, nullptr, 0, nullptr},
};
