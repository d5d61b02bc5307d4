// The program image (DCB file) as it lies in the file and as the loader
// leaves it in memory.
//
// All integers in the file are little-endian. The record structs below have
// exactly the file's sizes (checked by static_assert) so the loader can read
// them directly on little-endian hosts.
#pragma once

#include "core/api.h"
#include <cstdint>

struct FileHandle;

constexpr uint32_t DCB_VERSION = 0x0800;
constexpr int DCB_VERSION_MAJOR = DCB_VERSION >> 8;
ORV_API extern const uint8_t DCB_MAGIC[8]; // 64 63 62 0D 0A 1F 00 00

// Base-type codes of a TypeDesc.
enum BaseType : uint8_t {
    TYPE_UNDEFINED = 0,
    TYPE_INT = 1,
    TYPE_DWORD = 2,
    TYPE_SHORT = 3,
    TYPE_WORD = 4,
    TYPE_SBYTE = 5,
    TYPE_BYTE = 6,
    TYPE_CHAR = 8,
    TYPE_FLOAT = 9,
    TYPE_STRING = 16,
    TYPE_ARRAY = 17,
    TYPE_STRUCT = 18,
    TYPE_POINTER = 19,
};

constexpr int MAX_TYPECHUNKS = 8;

struct TypeDesc {                      // 44 bytes
    uint8_t base[MAX_TYPECHUNKS];
    uint32_t count[MAX_TYPECHUNKS];
    uint32_t varspace;
};

struct VarDesc {                       // 56 bytes
    TypeDesc type;
    uint32_t id;      // identifier code of the name
    uint32_t offset;  // byte offset inside its data block
    uint32_t reserved;
};

struct VarSpaceRecord {                // 8 bytes, file form
    uint32_t count;
    uint32_t offset;
};

struct VarSpace {                      // in memory
    int count;
    VarDesc *vars;
};

struct Identifier {                    // 64 bytes
    char name[60];
    uint32_t code;
};

struct ImageHeader {                   // 140 bytes
    uint8_t magic[8];
    uint32_t version;
    uint32_t process_count;
    uint32_t file_count;
    uint32_t identifier_count;
    uint32_t string_count;
    uint32_t local_string_count;
    uint32_t local_var_count;
    uint32_t global_var_count;
    uint32_t varspace_count;
    uint32_t global_size;
    uint32_t local_data_size;
    uint32_t text_size;
    uint32_t import_count;
    uint32_t source_file_count;
    uint32_t sysproc_count;
    uint32_t reserved1[2];
    uint32_t off_procs;
    uint32_t off_identifiers;
    uint32_t off_string_offsets;
    uint32_t off_text;
    uint32_t off_globaldata;
    uint32_t off_global_vars;
    uint32_t off_localdata;
    uint32_t off_local_vars;
    uint32_t off_local_strings;
    uint32_t off_varspaces;
    uint32_t off_files;
    uint32_t off_imports;
    uint32_t off_sources;
    uint32_t off_sysprocs;
    uint32_t reserved2[2];
};

// Process flag: a caller keeps waiting until this process returns.
constexpr uint32_t PROC_FLAG_WAIT_RETURN = 4;

struct ProcRecord {                    // 84 bytes, file form
    uint32_t id;
    uint32_t flags;
    uint32_t params;
    uint32_t private_var_count;
    uint32_t private_string_count;
    uint32_t public_var_count;
    uint32_t public_string_count;
    uint32_t reserved1;
    uint32_t private_size;
    uint32_t public_size;
    uint32_t code_size;
    uint32_t off_private_data;
    uint32_t off_private_vars;
    uint32_t off_private_strings;
    uint32_t off_public_data;
    uint32_t off_public_vars;
    uint32_t off_public_strings;
    uint32_t off_code;
    uint32_t reserved2;
    uint32_t exit_entry;
    uint32_t error_entry;
};

struct ProcRecordEx {                  // in memory: file record + three words
    ProcRecord rec;
    uint32_t reserved;
    VarDesc *private_vars;
    VarDesc *public_vars;
};

struct EmbeddedFileHead {              // 13 bytes packed, file form
    uint32_t name_length;  // including the NUL
    uint8_t flag;
    uint32_t size;
    uint32_t offset;       // relative to the image start
} __attribute__((packed));

struct SysProcRefRecord {              // 16 bytes + signature, file form
    uint32_t id;
    uint32_t type;
    uint32_t params;
    uint32_t code;
};

struct SysProcRef {                    // in memory
    uint32_t id;
    uint32_t type;
    uint32_t params;
    uint32_t code;
    char *paramtypes;   // NUL-terminated signature
};

static_assert(sizeof(TypeDesc) == 44);
static_assert(sizeof(VarDesc) == 56);
static_assert(sizeof(Identifier) == 64);
static_assert(sizeof(ImageHeader) == 140);
static_assert(sizeof(ProcRecord) == 84);
static_assert(sizeof(EmbeddedFileHead) == 13);
static_assert(sizeof(SysProcRefRecord) == 16);

// The loaded image.
struct DCB {
    ImageHeader data;
    Identifier *id;            // identifier_count records
    VarDesc *glovar;           // global_var_count
    VarDesc *locvar;           // local_var_count
    ProcRecordEx *proc;        // process_count + 1
    VarSpace *varspace;        // varspace_count
    uint32_t *imports;         // import_count string ids
    char ***sourcelines;       // per source file: line texts (line n at n-1)
    int *sourcecount;          // per source file: line count
    char **sourcefiles;        // per source file: name, or null when not found
};

struct ProcDef {
    uint8_t *pridata;          // private template (null when size 0)
    uint8_t *pubdata;          // public template (null when size 0)
    uint32_t *code;            // byte code (null when size 0)
    int exit_entry;
    int error_entry;
    uint32_t *strings;         // private string offsets
    uint32_t *pubstrings;      // public string offsets
    int private_size;
    int public_size;
    int code_size;
    int string_count;
    int pubstring_count;
    int params;
    int id;
    int type;
    int flags;
    const char *name;
    int break_flag;
    // The run-time's pool entry of the type (core/instance_pool.h), valid
    // while pool_epoch is the pools' epoch.
    mutable void *pool;
    mutable unsigned pool_epoch;
};

ORV_API extern DCB dcb;
ORV_INTERNAL extern ProcDef *procs;
ORV_INTERNAL extern int procdef_count;
ORV_API extern ProcDef *mainproc;
ORV_INTERNAL extern uint8_t *globaldata;    // global_size + 4 bytes, inside the VM address space
ORV_INTERNAL extern uint8_t *localdata;     // local_data_size + 4 bytes, inside the VM address space
ORV_INTERNAL extern uint32_t *localstr;     // byte offsets of local string variables
ORV_INTERNAL extern int local_strings;
ORV_INTERNAL extern int local_size;
extern SysProcRef *sysproc_code_ref;
ORV_API extern int debug_DCB;

// Limits beyond which an image is rejected as damaged.
constexpr uint32_t DCB_MAX_DATA_SIZE = 0x40000000;    // bytes of any one data block
constexpr int DCB_MAX_STRUCT_DEPTH = 128;             // structures nested by value
constexpr uint32_t DCB_MAX_SYSPROC_PARAMS = 1024;     // letters of one signature
constexpr uint32_t DCB_MAX_CALL_CODE = 0xFFFF;        // operand of SYSCALL/SYSPROC

// Loads the image `name` (mode "rb0"); 0 when it is absent, not this format
// and version, or damaged (one error line names the file and the fault).
// The file stays open while the image is loaded.
ORV_API int dcb_load(const char *name);
// Loads the image that starts `offset` bytes into `file`. Every count and
// offset is checked against the file's size before anything is built: a
// damaged image logs one error line, leaves every global as it was and
// answers 0; a wrong magic or version answers 0 silently.
int dcb_load_from(FileHandle *file, const char *name, int offset);
int getid(const char *name);              // identifier code, -1 if absent
const char *getid_name(int code);         // name of a code, or "(?)"
ProcDef *procdef_get(int type);           // null when out of range
ProcDef *procdef_get_by_name(const char *name);
// `count` VarDesc records from the current position, in a block the caller
// releases with free(); null when count is not positive or the file does not
// hold that many records.
VarDesc *read_and_arrange_varspace(FileHandle *file, int count);

// Test support: frees everything a load built (closing the file dcb_load
// opened) and resets the loader's globals, so one process can load several
// images. The string pool and the packed-file registry have their own resets.
void dcb_reset(void);
