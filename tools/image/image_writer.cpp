// Program-image writer (layout order and guarantees: see image_writer.h).
#include "tools/image/image_writer.h"

#include <cstdio>
#include <cstring>

namespace orv {

// Lays an image model out as bytes and offers helpers for building the names, constants and type
// descriptors that go into it. image_write works on a copy and resolves import names to string ids
// first, because that can add strings and so change the counts. It then appends the sections
// through one Sink, recording each offset in the header. The header and the process table are
// reserved as zeros and patched once the offsets are known. Identifiers and constants are found or
// appended, so an index handed out earlier stays valid.
uint32_t ImageModel::ident(const std::string &name) {
    for (size_t i = 0; i < identifiers.size(); i++)
        if (identifiers[i].name == name) return identifier_code(*this, i);
    identifiers.push_back({name, -1});
    return identifier_code(*this, identifiers.size() - 1);
}

// A linear search reuses the first equal string; otherwise the text is appended. With two strings
// stored, a new one gets 2, and asking for it again gives 2.
uint32_t ImageModel::constant(const std::string &text) {
    for (size_t i = 0; i < strings.size(); i++)
        if (strings[i] == text) return (uint32_t)i;
    strings.push_back(text);
    return (uint32_t)strings.size() - 1;
}

// A negative code means the identifier has no number of its own and uses its position in the
// table.
uint32_t identifier_code(const ImageModel &m, size_t index) {
    int64_t code = m.identifiers[index].code;
    return code < 0 ? (uint32_t)index : (uint32_t)code;
}

namespace {

constexpr uint8_t FILLER = 0xA5; // bytes before a base offset
// Must match the reader's constant of the same name, or image_read refuses what is written here.
constexpr uint8_t MAGIC[8] = {0x64, 0x63, 0x62, 0x0D, 0x0A, 0x1F, 0x00, 0x00};

// Little-endian byte sink with absolute positions relative to the image start.
class Sink {
public:
    explicit Sink(uint32_t base) : base_(base), out_(base, FILLER) {}
    // Leaves out the filler, so stored offsets count from the image start. With base 100 and 240
    // bytes held, the position is 140.
    uint32_t pos() const { return (uint32_t)(out_.size() - base_); }
    // Pads by image position, not buffer position, so the layout is the same for every base:
    // position 141 gets three zeros and becomes 144.
    void align() { while (pos() % 4) out_.push_back(0); }
    void u8(uint8_t v) { out_.push_back(v); }
    void u32(uint32_t v) { for (int i = 0; i < 4; i++) out_.push_back((uint8_t)(v >> (8 * i))); }
    void bytes(const void *p, size_t n) {
        const uint8_t *b = (const uint8_t *)p;
        out_.insert(out_.end(), b, b + n);
    }
    void words(const std::vector<uint32_t> &w) { for (uint32_t v : w) u32(v); }
    // Overwrites four bytes that must already have been written; it never extends the buffer. `at`
    // counts from the image start, like pos.
    void patch32(uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) out_[base_ + at + i] = (uint8_t)(v >> (8 * i));
    }
    // Moves the buffer out, so the sink is not to be used afterwards.
    std::vector<uint8_t> take() { return std::move(out_); }

private:
    uint32_t base_;
    std::vector<uint8_t> out_;
};

void put_type(Sink &s, const TypeDesc &t) {
    s.bytes(t.base, MAX_TYPECHUNKS);
    for (uint32_t c : t.count) s.u32(c);
    s.u32(t.varspace);
}

// The field order is the one Reader::vars expects. Each record has the size of VarDesc, which
// put_varspaces relies on when it computes offsets ahead.
void put_vars(Sink &s, const std::vector<VarDesc> &vars) {
    for (const VarDesc &v : vars) {
        put_type(s, v.type);
        s.u32(v.id);
        s.u32(v.offset);
        s.u32(v.reserved);
    }
}

// Starts a section on a 4-byte boundary and answers its offset.
uint32_t section(Sink &s) {
    s.align();
    return s.pos();
}

// Offsets of one data block as the header or a process record stores them.
struct BlockOffsets {
    uint32_t data, vars, strings;
};

// The global block has no string-offset table in the format: `strings`
// false leaves it out.
BlockOffsets put_block(Sink &s, const ImageData &d, bool strings = true) {
    BlockOffsets o;
    o.data = section(s);
    s.bytes(d.bytes.data(), d.bytes.size());
    o.vars = section(s);
    put_vars(s, d.vars);
    // The offset is taken even when the table is left out; the caller for global data then ignores
    // it.
    o.strings = section(s);
    if (strings) s.words(d.strings);
    return o;
}

// Can append to the model's strings, so it has to run before the string count is taken and before
// the strings are written.
std::vector<uint32_t> import_ids(ImageModel &m) {
    std::vector<uint32_t> ids;
    for (const std::string &name : m.imports) ids.push_back(m.constant(name));
    return ids;
}

void put_identifiers(Sink &s, const ImageModel &m) {
    for (size_t i = 0; i < m.identifiers.size(); i++) {
        char name[60] = {};
        // Copies at most 59 characters into a zeroed field, so a terminator is always present and
        // the unused tail is zero.
        strncpy(name, m.identifiers[i].name.c_str(), sizeof name - 1);
        s.bytes(name, sizeof name);
        s.u32(identifier_code(m, i));
    }
}

void put_strings(Sink &s, const ImageModel &m, ImageHeader &h) {
    h.off_string_offsets = section(s);
    // Offsets are worked out from the lengths before any text is written, counting one terminator
    // each. For "ab" and "c" they are 0 and 3, and the text size is 5.
    uint32_t text = 0;
    for (const std::string &str : m.strings) {
        s.u32(text);
        text += (uint32_t)str.size() + 1;
    }
    h.text_size = text;
    h.off_text = section(s);
    for (const std::string &str : m.strings) s.bytes(str.c_str(), str.size() + 1);
}

void put_varspaces(Sink &s, const ImageModel &m, ImageHeader &h) {
    h.off_varspaces = section(s);
    // Member lists start right after the table of 8-byte pairs and are placed ahead of being
    // written. With the table at 1000 and two varspaces of one and two members, the lists lie at
    // 1016 and 1072. The second loop must therefore keep the same order and add no padding.
    uint32_t members = h.off_varspaces + 8 * (uint32_t)m.varspaces.size();
    for (const auto &vs : m.varspaces) {
        s.u32((uint32_t)vs.size());
        s.u32(members);
        members += (uint32_t)(vs.size() * sizeof(VarDesc));
    }
    for (const auto &vs : m.varspaces) put_vars(s, vs);
}

// Process records are patched once each process's blocks are placed.
void put_processes(Sink &s, const ImageModel &m, uint32_t table) {
    for (size_t i = 0; i < m.processes.size(); i++) {
        const ImageProcess &p = m.processes[i];
        ProcRecord r = {};
        r.id = p.id;
        r.flags = p.flags;
        r.params = p.params;
        r.private_var_count = (uint32_t)p.privates.vars.size();
        r.private_string_count = (uint32_t)p.privates.strings.size();
        r.public_var_count = (uint32_t)p.publics.vars.size();
        r.public_string_count = (uint32_t)p.publics.strings.size();
        r.private_size = (uint32_t)p.privates.bytes.size();
        r.public_size = (uint32_t)p.publics.bytes.size();
        // Stored in bytes, while the entry points stay word indexes.
        r.code_size = (uint32_t)p.code.size() * 4;
        BlockOffsets pri = put_block(s, p.privates);
        BlockOffsets pub = put_block(s, p.publics);
        r.off_private_data = pri.data;
        r.off_private_vars = pri.vars;
        r.off_private_strings = pri.strings;
        r.off_public_data = pub.data;
        r.off_public_vars = pub.vars;
        r.off_public_strings = pub.strings;
        r.off_code = section(s);
        s.words(p.code);
        r.exit_entry = p.exit_entry;
        r.error_entry = p.error_entry;
        // The record is patched as a run of 32-bit words into slot i of the reserved table. This
        // has to wait until the blocks and code are placed, as their offsets are part of it.
        const uint32_t *w = (const uint32_t *)&r;
        for (size_t k = 0; k < sizeof r / 4; k++)
            s.patch32(table + (uint32_t)(i * sizeof r + k * 4), w[k]);
    }
}

void put_sources(Sink &s, const ImageModel &m) {
    for (const std::string &name : m.sources) {
        // The length includes the terminator, and records follow one another unpadded; the reader
        // steps by 4 plus this length.
        s.u32((uint32_t)name.size() + 1);
        s.bytes(name.c_str(), name.size() + 1);
    }
}

void put_sysprocs(Sink &s, const ImageModel &m) {
    for (const ImageSysProc &p : m.sysprocs) {
        s.u32(p.id);
        s.u32(p.type);
        // The signature is written without a terminator, so this count is what tells the reader
        // where the next record begins.
        s.u32((uint32_t)p.signature.size());
        s.u32(p.code);
        s.bytes(p.signature.data(), p.signature.size());
    }
}

// File heads first (with data offsets computed ahead), then the data.
void put_files(Sink &s, const ImageModel &m, ImageHeader &h) {
    h.off_files = section(s);
    uint32_t data = h.off_files;
    // Each head takes 13 fixed bytes plus the name and its terminator. With heads at 1000 and one
    // file named "a.txt", they end at 1019 and the data starts at 1020 after rounding.
    for (const ImageFile &f : m.files) data += 13 + (uint32_t)f.name.size() + 1;
    data = (data + 3) & ~3u;
    for (const ImageFile &f : m.files) {
        s.u32((uint32_t)f.name.size() + 1);
        s.u8(f.flag);
        s.u32((uint32_t)f.data.size());
        s.u32(data);
        s.bytes(f.name.c_str(), f.name.size() + 1);
        // The head stores the true size, but the next offset advances by the size rounded up to 4:
        // 5 bytes of data move it by 8.
        data += ((uint32_t)f.data.size() + 3) & ~3u;
    }
    for (const ImageFile &f : m.files) {
        // The padding added here brings the position to the offset already stored in the head, so
        // both loops must visit the files in the same order.
        section(s);
        s.bytes(f.data.data(), f.data.size());
    }
    s.align();
}

// Replaces the placeholder at offset 0, and so must run after every section has filled in its
// offset.
void put_header(Sink &s, const ImageHeader &h) {
    const uint32_t *w = (const uint32_t *)&h;
    for (size_t k = 0; k < sizeof h / 4; k++) s.patch32((uint32_t)(k * 4), w[k]);
}

} // namespace

std::vector<uint8_t> image_write(const ImageModel &model, uint32_t base_offset) {
    ImageModel m = model;
    std::vector<uint32_t> imports = import_ids(m);

    ImageHeader h = {};
    memcpy(h.magic, MAGIC, sizeof h.magic);
    h.version = m.version;
    h.process_count = (uint32_t)m.processes.size();
    h.file_count = (uint32_t)m.files.size();
    h.identifier_count = (uint32_t)m.identifiers.size();
    h.string_count = (uint32_t)m.strings.size();
    h.local_string_count = (uint32_t)m.locals.strings.size();
    h.local_var_count = (uint32_t)m.locals.vars.size();
    h.global_var_count = (uint32_t)m.globals.vars.size();
    h.varspace_count = (uint32_t)m.varspaces.size();
    h.global_size = (uint32_t)m.globals.bytes.size();
    h.local_data_size = (uint32_t)m.locals.bytes.size();
    h.import_count = (uint32_t)imports.size();
    h.source_file_count = (uint32_t)m.sources.size();
    h.sysproc_count = (uint32_t)m.sysprocs.size();

    Sink s(base_offset);
    s.bytes(&h, sizeof h); // placeholder, patched at the end
    h.off_procs = section(s);
    // Zeros reserve the whole table now, so records stay contiguous and can be found by process
    // number although their blocks come much later.
    s.bytes(std::vector<uint8_t>(m.processes.size() * sizeof(ProcRecord)).data(),
            m.processes.size() * sizeof(ProcRecord));
    h.off_identifiers = section(s);
    put_identifiers(s, m);
    put_strings(s, m, h);
    BlockOffsets g = put_block(s, m.globals, false);
    h.off_globaldata = g.data;
    h.off_global_vars = g.vars;
    BlockOffsets l = put_block(s, m.locals);
    h.off_localdata = l.data;
    h.off_local_vars = l.vars;
    h.off_local_strings = l.strings;
    put_varspaces(s, m, h);
    put_processes(s, m, h.off_procs);
    h.off_imports = section(s);
    s.words(imports);
    h.off_sources = section(s);
    put_sources(s, m);
    h.off_sysprocs = section(s);
    put_sysprocs(s, m);
    put_files(s, m, h);
    put_header(s, h);
    return s.take();
}

bool image_write_file(const ImageModel &model, const std::string &path, uint32_t base_offset) {
    std::vector<uint8_t> bytes = image_write(model, base_offset);
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close is tested as well, because buffered data may fail to reach the disk only then. It
    // stands first so the file is closed even after a short write.
    return fclose(f) == 0 && ok;
}

TypeDesc type_simple(BaseType base) {
    TypeDesc t = {};
    t.base[0] = base;
    return t;
}

// The varspace index lies outside the chunk arrays, so it stays in place when the type is later
// wrapped in an array or pointer.
TypeDesc type_struct(uint32_t varspace) {
    TypeDesc t = type_simple(TYPE_STRUCT);
    t.varspace = varspace;
    return t;
}

// Moves every chunk one place right to make room at the front.
static bool shift_right(TypeDesc &t) {
    // A used last chunk means there is no room; this is tested before anything moves, so a refused
    // descriptor is unchanged.
    if (t.base[MAX_TYPECHUNKS - 1] != TYPE_UNDEFINED) return false;
    // Runs from the end so each chunk is copied before it is overwritten. Chunk 0 keeps its old
    // values, which the caller must replace.
    for (int i = MAX_TYPECHUNKS - 1; i > 0; i--) {
        t.base[i] = t.base[i - 1];
        t.count[i] = t.count[i - 1];
    }
    return true;
}

// Wraps the descriptor in place, so the last call gives the outermost dimension. An int wrapped
// with 10 becomes array, int, with 10 as the first count.
bool type_array(TypeDesc &element, uint32_t count) {
    if (!shift_right(element)) return false;
    element.base[0] = TYPE_ARRAY;
    element.count[0] = count;
    return true;
}

bool type_pointer(TypeDesc &target) {
    if (!shift_right(target)) return false;
    target.base[0] = TYPE_POINTER;
    // Clears the count left behind by the shift: for a pointer to an array of 10, the 10 now
    // belongs to chunk 1 only.
    target.count[0] = 0;
    return true;
}

namespace {

// Sizes of descriptors over a set of varspaces. Each varspace's size is
// computed once (so shared structures cost nothing extra) and a varspace that
// contains itself counts as 0, so damaged descriptors cannot loop.
class SizeOf {
public:
    explicit SizeOf(const std::vector<std::vector<VarDesc>> &vs) : vs_(vs), memo_(vs.size(), UNKNOWN) {}

    // Gives the size of the type that starts at chunk i. A pointer ends the walk at 4 bytes
    // whatever it points to.
    uint64_t chunk(const TypeDesc &t, int i) {
        if (i >= MAX_TYPECHUNKS) return 0;
        switch (t.base[i]) {
        case TYPE_INT: case TYPE_DWORD: case TYPE_FLOAT: case TYPE_STRING: case TYPE_POINTER:
            return 4;
        case TYPE_SHORT: case TYPE_WORD:
            return 2;
        case TYPE_SBYTE: case TYPE_BYTE: case TYPE_CHAR:
            return 1;
        case TYPE_ARRAY:
            // An array of 3 arrays of 4 shorts gives 3 * (4 * 2) = 24. Both factors fit in 32
            // bits, so the product cannot overflow before it is clamped.
            return clamp((uint64_t)t.count[i] * chunk(t, i + 1));
        case TYPE_STRUCT:
            return varspace(t.varspace);
        default:
            return 0;
        }
    }

private:
    // Both markers lie above the clamp limit, so no computed size can be mistaken for one.
    static constexpr uint64_t UNKNOWN = ~0ull, BUSY = ~0ull - 1;
    static uint64_t clamp(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFull : v; }

    uint64_t varspace(uint32_t index) {
        if (index >= vs_.size() || memo_[index] == BUSY) return 0;
        if (memo_[index] != UNKNOWN) return memo_[index];
        // Marked before the members are visited, so a path that leads back here finds BUSY and
        // adds 0 instead of recursing forever.
        memo_[index] = BUSY;
        uint64_t size = 0;
        // Members are summed without padding: a byte followed by an int counts 5.
        for (const VarDesc &m : vs_[index]) size = clamp(size + chunk(m.type, 0));
        return memo_[index] = size;
    }

    const std::vector<std::vector<VarDesc>> &vs_;
    std::vector<uint64_t> memo_;
};

} // namespace

// The clamp makes the narrowing lossless. Remembered sizes last for one call only, so changed
// varspaces are picked up by the next.
uint32_t type_size(const TypeDesc &t, const std::vector<std::vector<VarDesc>> &varspaces) {
    return (uint32_t)SizeOf(varspaces).chunk(t, 0);
}

VarDesc var_desc(const TypeDesc &type, uint32_t id, uint32_t offset) {
    VarDesc v = {};
    v.type = type;
    v.id = id;
    v.offset = offset;
    return v;
}

} // namespace orv
