// Program-image reader (guarantees in image_reader.h).
#include "tools/image/image_reader.h"

#include <cstring>

namespace orv {

namespace {

// Rebuilds an image model from raw bytes and gathers every problem it meets as text instead of
// stopping at the first. image_read clears both outputs and runs Reader, which checks the header
// and then walks the sections one after another. Each section method asks fits about a range
// before at or u32 touches it. Strings must be read before imports, because imports are looked up
// in the model's string list. Tables of fixed-size records are addressed by index, while sources,
// system functions and embedded files are chains in which each record's length locates the next.
const uint8_t MAGIC[8] = {0x64, 0x63, 0x62, 0x0D, 0x0A, 0x1F, 0x00, 0x00};

// The longest result is "0x", 16 digits and the terminator, 19 characters, so the buffer holds any
// 64-bit value.
std::string hex(uint64_t v) {
    char buf[24];
    snprintf(buf, sizeof buf, "0x%llx", (unsigned long long)v);
    return buf;
}

class Reader {
public:
    Reader(const std::vector<uint8_t> &b, ImageModel &m, ImageReport &r) : b_(b), m_(m), r_(r) {}

    void run() {
        // Held in 64 bits so that adding the header size cannot wrap for a base near the 32-bit
        // limit.
        uint64_t base = r_.base;
        if (b_.size() < base + sizeof(ImageHeader)) {
            fail("file too short for an image header (" + std::to_string(b_.size()) + " bytes)");
            return;
        }
        memcpy(&h_, b_.data() + base, sizeof h_);
        if (memcmp(h_.magic, MAGIC, sizeof MAGIC) != 0) {
            fail("not a program image: bad magic bytes");
            return;
        }
        // Set only after the size and magic checks, so a caller can tell a filled header from a
        // zeroed one even when later sections add errors.
        r_.have_header = true;
        r_.header = h_;
        m_.version = h_.version;
        identifiers();
        strings();
        // Global data has no string-offset table; the zero count passes fits and yields an empty
        // list.
        block("global data", h_.off_globaldata, h_.global_size, h_.off_global_vars, h_.global_var_count,
              0, 0, m_.globals);
        block("local data", h_.off_localdata, h_.local_data_size, h_.off_local_vars, h_.local_var_count,
              h_.off_local_strings, h_.local_string_count, m_.locals);
        varspaces();
        processes();
        imports();
        sources();
        sysprocs();
        files();
    }

private:
    void fail(const std::string &e) { r_.errors.push_back(e); }

    // True when [off, off + count * size) lies in the image; else one error.
    bool fits(const std::string &what, uint64_t off, uint64_t count, uint64_t size) {
        uint64_t start = r_.base + off, len = count * size;
        // A zero count passes whatever the offset is, and also guards the division that detects an
        // overflowing product. The start is compared with the buffer size before the subtraction,
        // which would otherwise wrap. With 1000 bytes and base 0, three 4-byte records at 990 need
        // 12 bytes where 10 remain, so they are refused.
        if (count && (len / count != size || start > b_.size() || len > b_.size() - start)) {
            std::string n = size == 1 ? std::to_string(count) + " bytes"
                                      : std::to_string(count) + " records of " + std::to_string(size) + " bytes";
            fail(what + ": " + n + " at " + hex(off) + " run past the end of the image (" +
                 std::to_string(b_.size() - r_.base) + " bytes)");
            return false;
        }
        return true;
    }
    // Does no checking of its own: the caller must have passed the range through fits. Offsets
    // count from the image start, hence the added base.
    const uint8_t *at(uint64_t off) const { return b_.data() + r_.base + off; }
    // Assembles the value byte by byte, low byte first, so it also works at odd offsets such as
    // those in embedded file heads. The cast keeps the top byte from being shifted into a sign
    // bit.
    uint32_t u32(uint64_t off) const {
        const uint8_t *p = at(off);
        return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
    }
    bool words(const std::string &what, uint32_t off, uint32_t count, std::vector<uint32_t> &out) {
        // Checked before the resize, so a damaged count cannot ask for a huge allocation; on
        // failure `out` stays as it was.
        if (!fits(what, off, count, 4)) return false;
        out.resize(count);
        for (uint32_t i = 0; i < count; i++) out[i] = u32(off + 4ull * i);
        return true;
    }
    bool vars(const std::string &what, uint32_t off, uint32_t count, std::vector<VarDesc> &out) {
        if (!fits(what, off, count, sizeof(VarDesc))) return false;
        out.resize(count);
        for (uint32_t i = 0; i < count; i++) {
            // One descriptor takes 56 bytes: type codes at 0, counts from 8, varspace index at 40,
            // then id, offset and reserved. This must stay in step with put_vars in the writer.
            const uint8_t *p = at(off + (uint64_t)i * sizeof(VarDesc));
            VarDesc &v = out[i];
            memcpy(v.type.base, p, MAX_TYPECHUNKS);
            for (int k = 0; k < MAX_TYPECHUNKS; k++) v.type.count[k] = u32(off + (uint64_t)i * 56 + 8 + 4 * k);
            v.type.varspace = u32(off + (uint64_t)i * 56 + 40);
            v.id = u32(off + (uint64_t)i * 56 + 44);
            v.offset = u32(off + (uint64_t)i * 56 + 48);
            v.reserved = u32(off + (uint64_t)i * 56 + 52);
        }
        return true;
    }

    void identifiers() {
        if (!fits("identifier table", h_.off_identifiers, h_.identifier_count, sizeof(Identifier))) return;
        for (uint32_t i = 0; i < h_.identifier_count; i++) {
            uint64_t off = h_.off_identifiers + (uint64_t)i * 64;
            const char *name = (const char *)at(off);
            // A result of 60 means no terminator was found in the name field. The name is then cut
            // to 59 characters, the most the writer can store beside a terminator.
            size_t len = strnlen(name, 60);
            if (len == 60) fail("identifier " + std::to_string(i) + ": name not terminated within 60 bytes");
            ImageIdentifier id{std::string(name, len < 60 ? len : 59), -1};
            uint32_t code = u32(off + 60);
            // The code is kept only when it differs from the position; -1 stands for "same as
            // index". Entry 5 storing 5 keeps -1, while entry 5 storing 9 keeps 9. identifier_code
            // reverses this.
            if (code != i) id.code = code;
            m_.identifiers.push_back(id);
        }
    }

    void strings() {
        std::vector<uint32_t> offs;
        if (!words("string offsets", h_.off_string_offsets, h_.string_count, offs)) return;
        if (!fits("string text", h_.off_text, h_.text_size, 1)) return;
        const char *text = (const char *)at(h_.off_text);
        for (uint32_t i = 0; i < offs.size(); i++) {
            // The search is limited to the rest of the text block. With a text size of 10 and
            // offset 7, a NUL at 9 gives length 2 and passes; without a NUL the length is 3, and 7
            // + 3 reaches 10, which marks the string as bad.
            size_t len = offs[i] < h_.text_size ? strnlen(text + offs[i], h_.text_size - offs[i]) : 0;
            if (offs[i] >= h_.text_size || offs[i] + len >= h_.text_size) {
                fail("string " + std::to_string(i) + ": offset " + std::to_string(offs[i]) +
                     " is not a terminated string inside the text block");
                m_.strings.push_back("");
                continue;
            }
            m_.strings.emplace_back(text + offs[i], len);
        }
    }

    void block(const std::string &what, uint32_t data, uint32_t size, uint32_t voff, uint32_t vcount,
               uint32_t soff, uint32_t scount, ImageData &out) {
        // The three parts are read independently, so one that does not fit does not stop the
        // others. If the data is missing, `bytes` stays empty and the offset checks below report
        // every nonzero descriptor offset too.
        if (fits(what, data, size, 1)) out.bytes.assign(at(data), at(data) + size);
        vars(what + " descriptors", voff, vcount, out.vars);
        words(what + " string offsets", soff, scount, out.strings);
        for (const VarDesc &v : out.vars)
            if (v.offset > out.bytes.size())
                fail(what + ": a descriptor's offset " + std::to_string(v.offset) + " lies outside the block");
        // A string variable needs four whole bytes: in an 8-byte block offset 4 passes and 5 does
        // not. The sum is done in 64 bits so a huge offset cannot wrap to a small one.
        for (uint32_t s : out.strings)
            if ((uint64_t)s + 4 > out.bytes.size())
                fail(what + ": string variable offset " + std::to_string(s) + " lies outside the block");
    }

    void varspaces() {
        if (!fits("varspace table", h_.off_varspaces, h_.varspace_count, 8)) return;
        for (uint32_t i = 0; i < h_.varspace_count; i++) {
            uint32_t count = u32(h_.off_varspaces + 8ull * i), off = u32(h_.off_varspaces + 8ull * i + 4);
            std::vector<VarDesc> members;
            // The result is ignored on purpose of position: a member list that does not fit still
            // adds an empty varspace, so the indexes held by type descriptors keep their meaning.
            vars("varspace " + std::to_string(i), off, count, members);
            m_.varspaces.push_back(members);
        }
    }

    void processes() {
        if (!fits("process table", h_.off_procs, h_.process_count, sizeof(ProcRecord))) return;
        for (uint32_t i = 0; i < h_.process_count; i++) {
            ProcRecord r;
            memcpy(&r, at(h_.off_procs + (uint64_t)i * sizeof r), sizeof r);
            std::string what = "process " + std::to_string(i);
            ImageProcess p;
            p.id = r.id;
            p.flags = r.flags;
            p.params = r.params;
            block(what + " private data", r.off_private_data, r.private_size, r.off_private_vars,
                  r.private_var_count, r.off_private_strings, r.private_string_count, p.privates);
            block(what + " public data", r.off_public_data, r.public_size, r.off_public_vars,
                  r.public_var_count, r.off_public_strings, r.public_string_count, p.publics);
            // The size is in bytes but code is kept as words. A size of 10 is reported, and the
            // division then reads two words and drops the last two bytes.
            if (r.code_size % 4) fail(what + ": code size " + std::to_string(r.code_size) + " is not a multiple of 4");
            words(what + " code", r.off_code, r.code_size / 4, p.code);
            p.exit_entry = r.exit_entry;
            p.error_entry = r.error_entry;
            // Entries are word indexes into the code, and 0 is accepted even when there is no
            // code. With 12 words, 11 is the last valid entry.
            if (p.exit_entry >= p.code.size() && p.exit_entry)
                fail(what + ": exit entry " + std::to_string(p.exit_entry) + " lies outside the code");
            if (p.error_entry >= p.code.size() && p.error_entry)
                fail(what + ": error entry " + std::to_string(p.error_entry) + " lies outside the code");
            m_.processes.push_back(p);
        }
    }

    void imports() {
        std::vector<uint32_t> ids;
        if (!words("import table", h_.off_imports, h_.import_count, ids)) return;
        for (uint32_t id : ids) {
            // Imports are stored as string numbers and kept as names. A bad number is skipped, so
            // the names after it move up one place.
            if (id >= m_.strings.size()) {
                fail("import names string " + std::to_string(id) + ", which does not exist");
                continue;
            }
            m_.imports.push_back(m_.strings[id]);
        }
    }

    // Length-prefixed, NUL-terminated name at `off`; false (with an error) when bad.
    bool counted_name(const std::string &what, uint64_t off, uint32_t len, std::string &out) {
        // Zero length is refused first, since the terminator test below reads the byte at len - 1.
        // fits reports its own failure, so only the empty case adds a message here.
        if (!len || !fits(what, off, len, 1)) {
            if (!len) fail(what + ": empty name record");
            return false;
        }
        const char *p = (const char *)at(off);
        if (p[len - 1] != 0) {
            fail(what + ": name not terminated");
            return false;
        }
        out = std::string(p, strnlen(p, len));
        return true;
    }

    void sources() {
        uint64_t off = h_.off_sources;
        for (uint32_t i = 0; i < h_.source_file_count; i++) {
            std::string what = "source file " + std::to_string(i), name;
            if (!fits(what, off, 1, 4)) return;
            uint32_t len = u32(off);
            // A bad record ends the walk, because the next one is found only by adding this one's
            // length; there is no padding between them.
            if (!counted_name(what, off + 4, len, name)) return;
            m_.sources.push_back(name);
            off += 4ull + len;
        }
    }

    void sysprocs() {
        uint64_t off = h_.off_sysprocs;
        for (uint32_t i = 0; i < h_.sysproc_count; i++) {
            std::string what = "system function reference " + std::to_string(i);
            if (!fits(what, off, 1, 16)) return;
            ImageSysProc s;
            s.id = u32(off);
            s.type = u32(off + 4);
            uint32_t params = u32(off + 8);
            s.code = u32(off + 12);
            // The signature follows its 16-byte head and has no terminator, so its length comes
            // from the head alone. With 3 parameters the next record starts 19 bytes on.
            if (!fits(what + " signature", off + 16, params, 1)) return;
            s.signature.assign((const char *)at(off + 16), params);
            m_.sysprocs.push_back(s);
            off += 16ull + params;
        }
    }

    void files() {
        uint64_t off = h_.off_files;
        for (uint32_t i = 0; i < h_.file_count; i++) {
            std::string what = "embedded file " + std::to_string(i);
            if (!fits(what, off, 1, 13)) return;
            ImageFile f;
            uint32_t len = u32(off);
            f.flag = *at(off + 4);
            uint32_t size = u32(off + 5), data = u32(off + 9);
            if (!counted_name(what, off + 13, len, f.name)) return;
            // Advances before the data is checked, so a file whose data does not fit is skipped
            // and the next head can still be read.
            off += 13ull + len;
            if (!fits(what + " \"" + f.name + "\" data", data, size, 1)) continue;
            f.data.assign(at(data), at(data) + size);
            m_.files.push_back(f);
        }
    }

    // Held by reference, so the buffer, model and report must outlive the Reader.
    const std::vector<uint8_t> &b_;
    ImageModel &m_;
    ImageReport &r_;
    ImageHeader h_ = {};
};

} // namespace

// Both outputs are reset first, so reused objects carry nothing over. The base must be set before
// the run, as every offset is resolved against it. On false the model may still hold the sections
// that could be read.
bool image_read(const std::vector<uint8_t> &bytes, ImageModel &model, ImageReport &report, uint32_t base) {
    model = ImageModel{};
    report = ImageReport{};
    report.base = base;
    Reader(bytes, model, report).run();
    return report.errors.empty();
}

} // namespace orv
