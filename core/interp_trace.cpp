// Debug traces of the interpreter (levels of debug_DCB):
//   1: the entry line of every slice, and the source line of every SENTENCE;
//   2: also the code position of every instruction;
//   3: also the stack words from the bottom up, five to a line, the code
//      position column then starting at character 45.
// The per-instruction trace goes to standard output, where mnemonic_dump()
// prints the source lines; an instruction without a source line ends its
// trace line itself.
#include <SDL.h>

#include <cstdio>

#include "core/dcb.h"
#include "core/instance.h"
#include "core/interp_internal.h"
#include "core/mnemonics.h"

void interp_trace_entry(Instance *r) {
    unsigned used = (unsigned)(r->stack_ptr - (r->stack + 1)) * 4;
    SDL_Log("\n>>> Instance:%s ProcID:%d StackUsed:%u/%d\n", r->procdef->name ? r->procdef->name : "(?)",
            LOCWORD(r, LOC_ID), used, (int)(r->stack[0] & ~STACK_RETURN_VALUE));
}

static void trace_stack(Instance *r, int32_t *sp) {
    const int32_t *first = r->stack + 1;
    int count = sp > first ? (int)(sp - first) : 0;
    int in_line = 0;
    for (int i = 0; i < count; i++) {
        if (in_line == 5) {
            printf("\n");
            in_line = 0;
        }
        printf("%08X ", (uint32_t)first[i]);
        in_line++;
    }
    printf("%*s", 45 - 9 * in_line, "");
}

void interp_trace_instruction(Instance *r, int32_t *sp, uint32_t pos, uint32_t word, int32_t operand) {
    if (debug_DCB >= 3) trace_stack(r, sp);
    if (debug_DCB >= 2) printf("[%4u] ", pos);
    int printed = mnemonic_dump((int)word, operand);
    if (debug_DCB >= 2 && !printed) printf("\n");
}
