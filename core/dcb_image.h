// The program image between reading and building (loader internals).
//
// The loader first reads every section the image declares into a DcbStage,
// checking each count and offset against the file's size, then checks the
// contents (dcb_validate), and only then builds the in-memory image from the
// stage. A rejected image therefore leaves no global touched.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/dcb.h"

struct DcbStagedProc {
    ProcRecord rec;
    std::vector<uint8_t> pridata, pubdata;
    std::vector<uint32_t> code;
    std::vector<uint32_t> strings, pubstrings;   // byte offsets of string variables
    std::vector<VarDesc> privars, pubvars;
};

struct DcbStagedFile {
    EmbeddedFileHead head;
    std::string name;
};

struct DcbStagedSysProc {
    SysProcRefRecord rec;
    std::string signature;
};

struct DcbStage {
    ImageHeader header;
    std::vector<uint8_t> globaldata, localdata;
    std::vector<uint32_t> localstr;
    std::vector<DcbStagedProc> procs;
    std::vector<uint32_t> string_offsets;
    std::vector<uint8_t> text;
    std::vector<DcbStagedFile> files;
    std::vector<uint32_t> imports;
    std::vector<Identifier> ids;
    std::vector<VarDesc> glovars, locvars;
    std::vector<VarSpaceRecord> varspace_recs;
    std::vector<std::vector<VarDesc>> varspace_vars;
    std::vector<std::string> source_names;
    std::vector<DcbStagedSysProc> sysprocs;
};

// The first fault found in an image, as one line of text.
struct DcbFault {
    char text[256] = "";
    bool set() const { return text[0] != 0; }
    // Records the fault (the first one wins); always answers false.
    bool fail(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
};

// Records that the file of `file_bytes` bytes ends before the header of the
// image starting at `base` does ("truncated header: needs N bytes at offset
// B, the file has M"); answers false.
bool dcb_fail_truncated_header(DcbFault &fault, int64_t base, int64_t file_bytes);

// Reads every section of the image whose header is `stage.header` (already
// read and byte-order converted) from `file`, the image starting at `base`.
// False, with the fault recorded, when a section lies outside the file.
bool dcb_stage_read(FileHandle *file, int64_t base, DcbStage &stage, DcbFault &fault);

// Checks the contents of a fully read stage; false with the fault recorded.
bool dcb_validate(const DcbStage &stage, DcbFault &fault);

// Byte order of the file's words (little-endian) to the host's, in place.
void dcb_le32_words(void *words, size_t count);
void dcb_arrange_vardescs(VarDesc *vars, size_t count);

// Reads the lines of the source files named in the image (debug information)
// into dcb.sourcelines / sourcecount / sourcefiles; the arrays have one
// entry per name. A file that cannot be opened gets no name and no lines and
// a warning in the log.
void dcb_sources_load(const std::vector<std::string> &names);
void dcb_sources_free(void);
