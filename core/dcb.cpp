// The program-image loader: reads, checks and builds the in-memory image.
//
// dcb_load_from works in two phases. The first reads every section into a
// stage and checks it (dcb_read.cpp, dcb_validate.cpp); a damaged image is
// rejected there with one error line, before any global, the string pool or
// the packed-file registry is touched. The second builds the in-memory image
// from the stage in the order later code expects: data blocks, string
// constants, embedded files, tables, source lines, process definitions,
// system-function references, call-code matching, MAIN.
//
// The native tables live in one LoadedImage that dcb_reset frees; the global
// and local data blocks live in the VM address space.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "core/dcb_image.h"
#include "core/instance_pool.h"
#include "core/interp_internal.h"
#include "core/string_pool.h"
#include "core/sysproc.h"
#include "core/vm_mem.h"
#include "files/file.h"

const uint8_t DCB_MAGIC[8] = {0x64, 0x63, 0x62, 0x0D, 0x0A, 0x1F, 0x00, 0x00};

DCB dcb;
ProcDef *procs = nullptr;
int procdef_count = 0;
ProcDef *mainproc = nullptr;
uint8_t *globaldata = nullptr;
uint8_t *localdata = nullptr;
uint32_t *localstr = nullptr;
int local_strings = 0;
int local_size = 0;
SysProcRef *sysproc_code_ref = nullptr;
int debug_DCB = 0;

namespace {

// Shared fallback for process ids and codes that have no identifier. Callers get this static text
// instead of null, so they can print or compare the result directly.
const char UNKNOWN_NAME[] = "(?)";

// Everything native a load built; the globals point into it.
struct LoadedImage {
    // Kept for as long as the image is loaded, because the tables in dcb, the ProcDef entries and
    // the system-function signatures point straight into its vectors and strings.
    std::unique_ptr<DcbStage> stage;
    std::vector<ProcRecordEx> proc_records;   // process_count + 1
    std::vector<ProcDef> procdefs;            // process_count + 1
    std::vector<VarSpace> varspaces;
    std::vector<uint32_t> localstr;           // local_string_count + 4
    std::vector<SysProcRef> refs;             // sysproc_count + 1
    uint8_t *globaldata = nullptr;            // VM blocks
    uint8_t *localdata = nullptr;
    FileHandle *opened = nullptr;             // the file dcb_load opened

    // Releases what the members cannot free by themselves: the two VM blocks and the file handle.
    // The handle is null when the caller of dcb_load_from supplied the file, so that file stays
    // open.
    ~LoadedImage() {
        vm_free(globaldata);
        vm_free(localdata);
        if (opened) file_close(opened);
    }
};

LoadedImage *loaded = nullptr;

// The pointer stays valid only while the vector is not resized, so call this once the vector has
// its final size. Empty tables become null, which is what the ProcDef fields promise for size 0.
template <class T>
T *data_or_null(std::vector<T> &v) {
    return v.empty() ? nullptr : v.data();
}

// Zero-filled VM block of size + 4 bytes holding `bytes`.
uint8_t *vm_block(const std::vector<uint8_t> &bytes) {
    // The four extra bytes stay zero, and they make the request non-empty even when there is no
    // data: 10 bytes of data give a 14-byte block, no data gives 4. A null result therefore means
    // that memory ran out.
    uint8_t *block = (uint8_t *)vm_calloc(bytes.size() + 4, 1);
    if (block && !bytes.empty()) memcpy(block, bytes.data(), bytes.size());
    return block;
}

// File offsets in the image are relative to its start, so the image's own position is added: an
// image at 1000 with a file at 200 registers 1200. The registry receives this same handle, which
// is why dcb_load keeps it open.
void register_files(FileHandle *file, const char *name, int offset, const DcbStage &s) {
    if (s.files.empty()) return;
    xfile_init((int)s.files.size());
    for (const DcbStagedFile &f : s.files)
        file_add_xfile(file, name, (int32_t)((int64_t)offset + f.head.offset), f.name.c_str(),
                       (int32_t)f.head.size);
}

void build_tables(LoadedImage &img) {
    DcbStage &s = *img.stage;
    dcb.imports = data_or_null(s.imports);
    dcb.id = data_or_null(s.ids);
    dcb.glovar = data_or_null(s.glovars);
    dcb.locvar = data_or_null(s.locvars);
    // Sized in full before the address is taken below, since a later resize could move the entries
    // away from dcb.varspace.
    img.varspaces.resize(s.varspace_recs.size());
    for (size_t i = 0; i < img.varspaces.size(); i++)
        img.varspaces[i] = {(int)s.varspace_vars[i].size(), data_or_null(s.varspace_vars[i])};
    dcb.varspace = data_or_null(img.varspaces);
}

void build_procs(LoadedImage &img) {
    DcbStage &s = *img.stage;
    // emplace ignores a code that is already present, so the first of several identifiers sharing
    // a code gives the name. That agrees with getid_name, which also stops at the first match.
    std::unordered_map<uint32_t, const char *> names;   // first identifier per code
    for (const Identifier &id : s.ids) names.emplace(id.code, id.name);
    for (size_t i = 0; i < s.procs.size(); i++) {
        DcbStagedProc &p = s.procs[i];
        const ProcRecord &r = p.rec;
        ProcRecordEx &ex = img.proc_records[i];
        ex.rec = r;
        ex.private_vars = data_or_null(p.privars);
        ex.public_vars = data_or_null(p.pubvars);

        ProcDef &d = img.procdefs[i];
        d.private_size = (int)r.private_size;
        d.public_size = (int)r.public_size;
        d.code_size = (int)r.code_size;
        d.string_count = (int)r.private_string_count;
        d.pubstring_count = (int)r.public_string_count;
        d.params = (int)r.params;
        d.id = (int)r.id;
        // The type is the process's index in the table, the same number procdef_get takes; it is
        // distinct from id, which is an identifier code.
        d.type = (int)i;
        d.flags = (int)r.flags;
        auto found = names.find(r.id);
        d.name = found == names.end() ? UNKNOWN_NAME : found->second;
        d.break_flag = 0;
        d.pridata = data_or_null(p.pridata);
        d.pubdata = data_or_null(p.pubdata);
        // A process without code keeps a null code pointer and zero entries from the cleared
        // ProcDef.
        if (r.code_size) {
            d.code = p.code.data();
            d.exit_entry = (int)r.exit_entry;
            d.error_entry = (int)r.error_entry;
        }
        d.strings = data_or_null(p.strings);
        d.pubstrings = data_or_null(p.pubstrings);
    }
}

void build_sysproc_refs(LoadedImage &img) {
    DcbStage &s = *img.stage;
    // The table has its final size, including one zeroed entry after the last reference, before
    // sysproc_code_ref is pointed at it.
    img.refs.assign(s.sysprocs.size() + 1, SysProcRef{});
    for (size_t i = 0; i < s.sysprocs.size(); i++) {
        const SysProcRefRecord &r = s.sysprocs[i].rec;
        img.refs[i] = {r.id, r.type, r.params, r.code, s.sysprocs[i].signature.data()};
    }
    sysproc_code_ref = img.refs.data();
}

// Builds the in-memory image from a checked stage; 0 only when memory runs out
// before anything outside the loader was touched.
int build_image(FileHandle *file, const char *name, int offset,
                std::unique_ptr<DcbStage> stage) {
    // The previous image is dropped only here, after the new stage has passed its checks, so a
    // damaged file leaves the loaded image in place.
    if (loaded) dcb_reset();
    // This reference survives the std::move below: moving the unique_ptr hands over ownership,
    // while the stage itself stays at the same address.
    const ImageHeader &h = stage->header;
    uint8_t *gdata = vm_block(stage->globaldata);
    uint8_t *ldata = vm_block(stage->localdata);
    if (!gdata || !ldata) {
        if (gdata) vm_free(gdata);
        if (ldata) vm_free(ldata);
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "%s: not enough memory for the program's data", name);
        return 0;
    }
    LoadedImage *img = new LoadedImage;
    img->globaldata = gdata;
    img->localdata = ldata;
    img->stage = std::move(stage);
    DcbStage &s = *img->stage;

    dcb.data = h;
    globaldata = gdata;
    localdata = ldata;
    // Four zero entries follow the real offsets; local_strings counts only the real ones.
    img->localstr.assign(h.local_string_count + 4, 0);
    std::copy(s.localstr.begin(), s.localstr.end(), img->localstr.begin());
    localstr = img->localstr.data();
    local_strings = (int)h.local_string_count;
    local_size = (int)h.local_data_size;
    ipool::layout_changed();
    // Both tables get one cleared entry beyond the last process. procdef_count leaves it out, so
    // the lookups below never return it.
    img->proc_records.assign(h.process_count + 1, ProcRecordEx{});
    img->procdefs.assign(h.process_count + 1, ProcDef{});
    dcb.proc = img->proc_records.data();
    procs = img->procdefs.data();
    procdef_count = (int)h.process_count;
    loaded = img;

    // dcb.data is a copy of the header, and these two offsets become absolute file positions in
    // it: an image at 4096 with text at 140 gives 4236. The other offsets stay relative to the
    // image, and h keeps the file's values.
    dcb.data.off_string_offsets = (uint32_t)offset + h.off_string_offsets;
    dcb.data.off_text = (uint32_t)offset + h.off_text;
    string_load(file, (int)dcb.data.off_string_offsets, (int)dcb.data.off_text,
                (int)h.string_count, (int)h.text_size);
    register_files(file, name, offset, s);
    build_tables(*img);
    dcb_sources_load(s.source_names);
    build_procs(*img);
    build_sysproc_refs(*img);
    sysprocs_fixup();
    // Needs the names set by build_procs; mainproc stays null when no process is called MAIN.
    mainproc = procdef_get_by_name("MAIN");
    return 1;
}

// Twelve bytes cover the magic and the version, enough to recognise the format. A file cut off
// after them is reported as damaged, while a foreign file is turned down silently. The version is
// swapped here because the header words have not been converted yet.
bool header_matches(const ImageHeader &h, int got) {
    return got >= 12 && memcmp(h.magic, DCB_MAGIC, sizeof DCB_MAGIC) == 0 &&
           SDL_SwapLE32(h.version) == DCB_VERSION;
}

}  // namespace

// A missing file answers 0, but one that exists and cannot be opened ends the program.
int dcb_load(const char *name) {
    if (!file_exists(name)) return 0;
    FileHandle *file = file_open(name, "rb0");
    if (!file) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "ERROR: Runtime error - Could not open file (%s)\n", name);
        exit(1);
    }
    if (!dcb_load_from(file, name, 0)) {
        file_close(file);
        return 0;
    }
    // Ownership passes to the image only on success; dcb_reset closes the file from then on. On
    // failure it is closed above.
    loaded->opened = file;
    return 1;
}

int dcb_load_from(FileHandle *file, const char *name, int offset) {
    if (!file) return 0;
    if (!name) name = "program image";
    if (offset < 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s: image offset %d is negative", name,
                     offset);
        return 0;
    }
    ImageHeader h;
    // Cleared first so that a short read leaves zeros, not stray bytes, in the rest of the header.
    memset(&h, 0, sizeof h);
    int got = file_seek(file, offset, 0) < 0 ? 0 : file_read(file, &h, sizeof h);
    if (!header_matches(h, got)) return 0;
    try {
        DcbFault fault;
        if (got < (int)sizeof h) {
            dcb_fail_truncated_header(fault, offset, file_size(file));
        } else {
            // Converts everything after the 8-byte magic: (140 - 8) / 4 = 33 words.
            dcb_le32_words(&h.version, (sizeof h - sizeof h.magic) / 4);
            auto stage = std::make_unique<DcbStage>();
            stage->header = h;
            if (dcb_stage_read(file, offset, *stage, fault) && dcb_validate(*stage, fault))
                return build_image(file, name, offset, std::move(stage));
        }
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s: damaged program image: %s",
                     file_alias_target(name), fault.text);
    } catch (const std::bad_alloc &) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s: not enough memory to load the image",
                     file_alias_target(name));
    }
    return 0;
}

int getid(const char *name) {
    if (!name) return -1;
    for (uint32_t i = 0; dcb.id && i < dcb.data.identifier_count; i++)
        if (strcmp(dcb.id[i].name, name) == 0) return (int)dcb.id[i].code;
    return -1;
}

// The returned name lies in the image's identifier table, so it must not be used after dcb_reset.
const char *getid_name(int code) {
    for (uint32_t i = 0; dcb.id && i < dcb.data.identifier_count; i++)
        if (dcb.id[i].code == (uint32_t)code) return dcb.id[i].name;
    return UNKNOWN_NAME;
}

ProcDef *procdef_get(int type) {
    return procs && type >= 0 && type < procdef_count ? &procs[type] : nullptr;
}

ProcDef *procdef_get_by_name(const char *name) {
    if (!name) return nullptr;
    for (int i = 0; procs && i < procdef_count; i++)
        if (procs[i].name && strcmp(procs[i].name, name) == 0) return &procs[i];
    return nullptr;
}

VarDesc *read_and_arrange_varspace(FileHandle *file, int count) {
    // The product is formed in 64 bits so it cannot wrap before the comparison. With 56-byte
    // records the largest accepted count is 38347922.
    if (!file || count <= 0 || (uint64_t)count * sizeof(VarDesc) > INT32_MAX) return nullptr;
    int len = count * (int)sizeof(VarDesc);
    int pos = file_pos(file), size = file_size(file);
    // Checked before allocating, so a huge count cannot claim more memory than the file has bytes
    // left.
    if (pos < 0 || size < 0 || size - pos < len) return nullptr;
    VarDesc *vars = (VarDesc *)malloc((size_t)len);
    if (!vars) return nullptr;
    if (file_read(file, vars, len) != len) {
        free(vars);
        return nullptr;
    }
    dcb_arrange_vardescs(vars, (size_t)count);
    return vars;
}

// Order matters: the decoded code and the source lines go first, while the tables they depend on
// still exist, and the globals are cleared once the image is deleted. With nothing loaded, the
// delete does nothing.
void dcb_reset(void) {
    interp_reset_cache();   // decoded code refers to the image's tables and sizes
    dcb_sources_free();
    delete loaded;
    loaded = nullptr;
    memset(&dcb, 0, sizeof dcb);
    procs = nullptr;
    procdef_count = 0;
    mainproc = nullptr;
    globaldata = nullptr;
    localdata = nullptr;
    localstr = nullptr;
    local_strings = 0;
    local_size = 0;
    // Announced after the local sizes are back to zero, just as build_image announces it after
    // setting the new ones.
    ipool::layout_changed();
    sysproc_code_ref = nullptr;
}
