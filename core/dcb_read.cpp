// Reading the sections of a program image into a DcbStage.
//
// Guarantees: every section is read only after its extent (64-bit offset +
// count * record size) has been checked to lie inside the file, so no count
// in the header can make the loader allocate more than the file holds; the
// sections together may claim at most a small multiple of the file's size
// (overlapping sections cannot multiply it). Sections with a count of 0 are
// not read and their offsets are not looked at.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "core/dcb_image.h"
#include "files/file.h"

bool DcbFault::fail(const char *fmt, ...) {
    if (set()) return false;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return false;
}

void dcb_le32_words(void *words, size_t count) {
    if constexpr (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
        uint32_t *w = static_cast<uint32_t *>(words);
        for (size_t i = 0; i < count; i++) w[i] = SDL_SwapLE32(w[i]);
    } else {
        (void)words;
        (void)count;
    }
}

void dcb_arrange_vardescs(VarDesc *vars, size_t count) {
    for (size_t i = 0; i < count; i++) {
        dcb_le32_words(vars[i].type.count, MAX_TYPECHUNKS + 1);  // counts and varspace
        dcb_le32_words(&vars[i].id, 3);
    }
}

namespace {

// Bounded reads from the image: positions are relative to the image start.
class ImageReader {
public:
    ImageReader(FileHandle *file, int64_t base, int64_t avail, DcbFault &fault)
        : file_(file), base_(base), avail_(avail), budget_(4 * (uint64_t)avail + 4096),
          fault_(fault) {}

    // True when `len` bytes at `off` lie inside the image (an empty extent
    // anywhere when `anchored` is false: its offset is never used).
    bool fits(uint64_t off, uint64_t len, const char *what, bool anchored = false) {
        if ((len == 0 && !anchored) ||
            (off <= (uint64_t)avail_ && len <= (uint64_t)avail_ - off))
            return true;
        return fault_.fail("%s lies outside the file (%llu bytes at offset %llu; the image has %lld)", what,
                           (unsigned long long)len, (unsigned long long)off, (long long)avail_);
    }

    // Reads `len` bytes at `off` into `dst`; `what` names the section.
    bool bytes(uint64_t off, uint64_t len, void *dst, const char *what) {
        return len == 0 || (fits(off, len, what) && claim(len) && read(off, len, dst, what));
    }

    // Reads `count` records of T at `off` into `out` (resized to count); the
    // extent is checked before anything is allocated.
    template <class T>
    bool records(uint64_t off, uint64_t count, std::vector<T> &out, const char *what) {
        uint64_t len = count * sizeof(T);   // count < 2^32: no overflow in 64 bits
        if (len == 0) {
            out.clear();
            return true;
        }
        if (!fits(off, len, what) || !claim(len)) return false;
        out.resize(count);
        return read(off, len, out.data(), what);
    }

    bool words(uint64_t off, uint64_t count, std::vector<uint32_t> &out, const char *what) {
        if (!records(off, count, out, what)) return false;
        dcb_le32_words(out.data(), out.size());
        return true;
    }

    bool vardescs(uint64_t off, uint64_t count, std::vector<VarDesc> &out, const char *what) {
        if (!records(off, count, out, what)) return false;
        dcb_arrange_vardescs(out.data(), out.size());
        return true;
    }

    DcbFault &fault() { return fault_; }

private:
    // Counts `len` more bytes against the budget of the whole image.
    bool claim(uint64_t len) {
        claimed_ += len;
        return claimed_ <= budget_ ||
               fault_.fail("its sections claim more data than the file holds");
    }

    bool read(uint64_t off, uint64_t len, void *dst, const char *what) {
        if (file_seek(file_, (int)(base_ + (int64_t)off), 0) < 0 ||
            file_read(file_, dst, (int)len) != (int)len)
            return fault_.fail("%s could not be read at offset %llu", what, (unsigned long long)off);
        return true;
    }

    FileHandle *file_;
    int64_t base_, avail_;
    uint64_t budget_, claimed_ = 0;
    DcbFault &fault_;
};

bool read_procs(ImageReader &r, const ImageHeader &h, DcbStage &s) {
    std::vector<ProcRecord> recs;
    if (!r.records(h.off_procs, h.process_count, recs, "process table")) return false;
    s.procs.resize(recs.size());
    for (size_t i = 0; i < recs.size(); i++) {
        dcb_le32_words(&recs[i], sizeof(ProcRecord) / 4);
        s.procs[i].rec = recs[i];
    }
    return true;
}

// The sections of one process, read only when their size or count is not 0.
bool read_proc_sections(ImageReader &r, int index, DcbStagedProc &p) {
    const ProcRecord &rec = p.rec;
    char what[96];
    auto name = [&](const char *section) {
        snprintf(what, sizeof what, "process %d %s", index, section);
        return what;
    };
    if (rec.code_size % 4)
        return r.fault().fail("process %d code size %u is not a multiple of 4", index,
                              rec.code_size);
    if (rec.private_size > DCB_MAX_DATA_SIZE || rec.public_size > DCB_MAX_DATA_SIZE)
        return r.fault().fail("process %d data is too large", index);
    return r.records(rec.off_private_data, rec.private_size, p.pridata,
                     name("private data")) &&
           r.records(rec.off_public_data, rec.public_size, p.pubdata, name("public data")) &&
           r.words(rec.off_code, rec.code_size / 4, p.code, name("code")) &&
           r.words(rec.off_private_strings, rec.private_string_count, p.strings,
                   name("private string table")) &&
           r.words(rec.off_public_strings, rec.public_string_count, p.pubstrings,
                   name("public string table")) &&
           r.vardescs(rec.off_private_vars, rec.private_var_count, p.privars,
                      name("private variable table")) &&
           r.vardescs(rec.off_public_vars, rec.public_var_count, p.pubvars,
                      name("public variable table"));
}

bool read_strings(ImageReader &r, const ImageHeader &h, DcbStage &s) {
    return r.words(h.off_string_offsets, h.string_count, s.string_offsets,
                   "string offset table") &&
           r.records(h.off_text, h.text_size, s.text, "string text");
}

void le32_field(void *field) {
    uint32_t v;
    memcpy(&v, field, 4);
    v = SDL_SwapLE32(v);
    memcpy(field, &v, 4);
}

// Embedded file records, one after another: a 13-byte head, then the name.
bool read_files(ImageReader &r, const ImageHeader &h, DcbStage &s) {
    // Every record takes at least 14 bytes: bound the count before reserving.
    if (!r.fits(h.off_files, (uint64_t)h.file_count * 14, "embedded file table"))
        return false;
    s.files.resize(h.file_count);
    uint64_t pos = h.off_files;
    char what[64];
    for (uint32_t i = 0; i < h.file_count; i++) {
        DcbStagedFile &f = s.files[i];
        snprintf(what, sizeof what, "embedded file %u record", i);
        if (!r.bytes(pos, sizeof f.head, &f.head, what)) return false;
        le32_field(&f.head.name_length);
        le32_field(&f.head.size);
        le32_field(&f.head.offset);
        pos += sizeof f.head;
        if (!r.fits(pos, f.head.name_length, what)) return false;
        f.name.resize(f.head.name_length);
        if (!r.bytes(pos, f.head.name_length, f.name.data(), what)) return false;
        pos += f.head.name_length;
        snprintf(what, sizeof what, "embedded file %u data", i);
        // Packed files are registered by position even when empty.
        if (!r.fits(f.head.offset, f.head.size, what, true)) return false;
    }
    return true;
}

// Source file records: uint32 length (NUL included), then the name.
bool read_sources(ImageReader &r, const ImageHeader &h, DcbStage &s) {
    if (!r.fits(h.off_sources, (uint64_t)h.source_file_count * 5, "source file table"))
        return false;
    s.source_names.resize(h.source_file_count);
    uint64_t pos = h.off_sources;
    char what[64];
    for (uint32_t i = 0; i < h.source_file_count; i++) {
        snprintf(what, sizeof what, "source file %u record", i);
        uint32_t len;
        if (!r.bytes(pos, 4, &len, what)) return false;
        len = SDL_SwapLE32(len);
        pos += 4;
        if (!r.fits(pos, len, what)) return false;
        s.source_names[i].resize(len);
        if (!r.bytes(pos, len, s.source_names[i].data(), what)) return false;
        pos += len;
    }
    return true;
}

// System-function references: a 16-byte record, then `params` letters.
bool read_sysprocs(ImageReader &r, const ImageHeader &h, DcbStage &s) {
    if (!r.fits(h.off_sysprocs, (uint64_t)h.sysproc_count * sizeof(SysProcRefRecord),
                "system function table"))
        return false;
    s.sysprocs.resize(h.sysproc_count);
    uint64_t pos = h.off_sysprocs;
    char what[64];
    for (uint32_t i = 0; i < h.sysproc_count; i++) {
        DcbStagedSysProc &sp = s.sysprocs[i];
        snprintf(what, sizeof what, "system function %u reference", i);
        if (!r.bytes(pos, sizeof sp.rec, &sp.rec, what)) return false;
        dcb_le32_words(&sp.rec, sizeof sp.rec / 4);
        pos += sizeof sp.rec;
        if (sp.rec.params > DCB_MAX_SYSPROC_PARAMS)
            return r.fault().fail("system function %u has %u parameters", i, sp.rec.params);
        sp.signature.resize(sp.rec.params);
        if (!r.bytes(pos, sp.rec.params, sp.signature.data(), what)) return false;
        pos += sp.rec.params;
    }
    return true;
}

bool read_varspaces(ImageReader &r, const ImageHeader &h, DcbStage &s) {
    if (!r.records(h.off_varspaces, h.varspace_count, s.varspace_recs, "varspace table"))
        return false;
    dcb_le32_words(s.varspace_recs.data(), s.varspace_recs.size() * 2);
    s.varspace_vars.resize(s.varspace_recs.size());
    char what[64];
    for (size_t i = 0; i < s.varspace_recs.size(); i++) {
        snprintf(what, sizeof what, "varspace %zu member table", i);
        const VarSpaceRecord &vs = s.varspace_recs[i];
        if (!r.vardescs(vs.offset, vs.count, s.varspace_vars[i], what)) return false;
    }
    return true;
}

}  // namespace

bool dcb_fail_truncated_header(DcbFault &fault, int64_t base, int64_t file_bytes) {
    return fault.fail("truncated header: needs %zu bytes at offset %lld, the file has %lld", sizeof(ImageHeader),
                      (long long)base, (long long)file_bytes);
}

bool dcb_stage_read(FileHandle *file, int64_t base, DcbStage &s, DcbFault &fault) {
    const ImageHeader &h = s.header;
    int64_t size = file_size(file);
    if (size < base + (int64_t)sizeof(ImageHeader)) return dcb_fail_truncated_header(fault, base, size);
    if (h.global_size > DCB_MAX_DATA_SIZE) return fault.fail("the global data is too large");
    if (h.local_data_size > DCB_MAX_DATA_SIZE) return fault.fail("the local data is too large");

    ImageReader r(file, base, size - base, fault);
    if (!r.records(h.off_globaldata, h.global_size, s.globaldata, "global data") ||
        !r.records(h.off_localdata, h.local_data_size, s.localdata, "local data") ||
        !r.words(h.off_local_strings, h.local_string_count, s.localstr,
                 "local string table") ||
        !read_procs(r, h, s) || !read_strings(r, h, s) || !read_files(r, h, s) ||
        !r.words(h.off_imports, h.import_count, s.imports, "import table") ||
        !r.records(h.off_identifiers, h.identifier_count, s.ids, "identifier table") ||
        !r.vardescs(h.off_global_vars, h.global_var_count, s.glovars,
                    "global variable table") ||
        !r.vardescs(h.off_local_vars, h.local_var_count, s.locvars,
                    "local variable table") ||
        !read_varspaces(r, h, s) || !read_sources(r, h, s))
        return false;
    for (Identifier &id : s.ids) id.code = SDL_SwapLE32(id.code);
    for (size_t i = 0; i < s.procs.size(); i++)
        if (!read_proc_sections(r, (int)i, s.procs[i])) return false;
    return read_sysprocs(r, h, s);
}
