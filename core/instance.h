// Instances (running processes) and the cooperative scheduler.
#pragma once

#include <cstdint>

struct ProcDef;

// Reserved local words (word index into an instance's local data).
enum {
    LOC_ID = 0,
    LOC_PROCESS_TYPE = 1,
    LOC_FRAME_SHARE = 2,
    LOC_STATUS = 3,
    LOC_PREV_STATUS = 4,
    LOC_SORTED_PRIORITY = 5,
    LOC_FATHER = 6,
    LOC_SON = 7,
    LOC_SMALLBRO = 8,
    LOC_BIGBRO = 9,
    LOC_PRIORITY = 10,
    LOC_RESERVED_WORDS = 11,
};

enum {
    STATUS_DEAD = 0,      // finishing: exit handler running
    STATUS_KILLED = 1,
    STATUS_RUNNING = 2,
    STATUS_SLEEPING = 3,
    STATUS_FROZEN = 4,
    STATUS_WAITING_MASK = 0x8000,
};

constexpr int STACK_SIZE_BYTES = 4096;
constexpr int STACK_WORDS = STACK_SIZE_BYTES / 4;
constexpr uint32_t STACK_RETURN_VALUE = 0x8000; // value-expected flag in stack word 0

constexpr int FIRST_INSTANCE_ID = 65536;
constexpr int LAST_INSTANCE_ID = 131071;

struct Instance {
    int32_t *locals;          // local data (VM address space)
    uint8_t *privates;        // private data (VM address space)
    uint8_t *publics;         // public data (VM address space)
    uint32_t *code;
    uint32_t *ip;
    int exit_entry;
    int error_entry;
    int ncall_depth;
    ProcDef *procdef;
    int private_size;
    int public_size;
    int fresh;
    Instance *next, *prev;                  // all-list, newest first
    Instance *next_by_priority, *prev_by_priority;
    int last_priority;                      // bucket the record is filed under
    Instance *next_by_type, *prev_by_type;
    Instance *next_by_instance, *prev_by_instance;
    Instance *waiting_caller;
    int32_t *stack;                         // STACK_WORDS words; word 0 = capacity/flags
    int32_t *stack_ptr;                     // next free word
    int switch_value;
    int switch_string;
    int case_state;
    int break_flag;
};

#define LOCINT32(r, off) (*(int32_t *)((uint8_t *)(r)->locals + (off)))
#define LOCUINT32(r, off) (*(uint32_t *)((uint8_t *)(r)->locals + (off)))
#define LOCINT16(r, off) (*(int16_t *)((uint8_t *)(r)->locals + (off)))
#define LOCUINT8(r, off) (*(uint8_t *)((uint8_t *)(r)->locals + (off)))
#define LOCWORD(r, w) ((r)->locals[(w)])

extern Instance *first_instance;
extern int must_exit;
extern int exit_value;
extern int debug_next;
extern int debug_mode;
extern int force_debug;
extern int trace_sentence;
extern Instance *trace_instance;

Instance *instance_new(ProcDef *proc, Instance *father);
Instance *instance_duplicate(Instance *src);
void instance_destroy(Instance *r);
void instance_destroy_all(Instance *except);
Instance *instance_get(int id);
Instance *instance_getfather(Instance *r);
Instance *instance_getson(Instance *r);
Instance *instance_getbigbro(Instance *r);
Instance *instance_getsmallbro(Instance *r);
int instance_exists(Instance *r);
int instance_getid(void);
Instance *instance_get_by_type(int type, Instance **cursor);
Instance *instance_next_by_priority(void);
void instance_dirty(Instance *r);
int instance_go(Instance *r);
int instance_go_all(void);
