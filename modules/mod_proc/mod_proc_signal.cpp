// SIGNAL and SIGNAL_ACTION.
//
// A signal changes the status of alive instances only; the ignore bits in
// `signal_action` protect against the eight unforced signals. Tree signals
// (100 and up) travel down the family: from an instance to its `son`, then
// along each child's `bigbro`. Family words are program data, so the walk
// visits each instance at most once and cannot loop, however the links were
// written.
#include <vector>

#include "modules/mod_proc/mod_proc_locals.h"

namespace {

constexpr int WAITING = STATUS_WAITING_MASK;

struct SignalRule {
    int signal;
    int ignore_bit;   // 0: forced, cannot be ignored
    int state;        // new status without the waiting bit
    bool keep_wait;   // the waiting bit survives
};

constexpr SignalRule RULES[] = {
    {0, 0x1, STATUS_KILLED, false},     {50, 0, STATUS_KILLED, false},
    {1, 0x2, STATUS_RUNNING, true},     {51, 0, STATUS_RUNNING, true},   {151, 0, STATUS_RUNNING, true},
    {2, 0x4, STATUS_SLEEPING, true},    {52, 0, STATUS_SLEEPING, true},  {152, 0, STATUS_SLEEPING, true},
    {3, 0x8, STATUS_FROZEN, true},      {53, 0, STATUS_FROZEN, true},    {153, 0, STATUS_FROZEN, true},
    {100, 0x100, STATUS_KILLED, true},  {150, 0, STATUS_KILLED, true},
    {101, 0x200, STATUS_RUNNING, true}, {102, 0x400, STATUS_SLEEPING, true},
    {103, 0x800, STATUS_FROZEN, true},
};

const SignalRule *rule_for(int signal) {
    for (const SignalRule &rule : RULES)
        if (rule.signal == signal) return &rule;
    return nullptr;
}

// Ignore bit of an unforced signal, 0 for any other value.
int ignore_bit(int signal) {
    const SignalRule *rule = rule_for(signal);
    return rule ? rule->ignore_bit : 0;
}

void apply(Instance *r, const SignalRule &rule) {
    const VarInt status = proc_local(r, PL_STATUS);
    if ((status & ~0x8001) == 0) return;
    if (rule.ignore_bit & proc_local(r, PL_SIGNAL_ACTION)) return;
    status = (rule.keep_wait ? (status & WAITING) : 0) | rule.state;
}

// Marks of the current tree walk, by the id's low 16 bits.
uint32_t walk_marks[LAST_INSTANCE_ID - FIRST_INSTANCE_ID + 1];
uint32_t walk_generation;

bool mark(Instance *r) {
    uint32_t &m = walk_marks[r->live_id & 0xFFFF];
    if (m == walk_generation) return false;
    m = walk_generation;
    return true;
}

// Applies a tree signal to `root` and all its descendants.
void signal_tree(Instance *root, const SignalRule &rule) {
    if (++walk_generation == 0) {
        for (uint32_t &m : walk_marks) m = 0;
        walk_generation = 1;
    }
    std::vector<Instance *> pending{root};
    mark(root);
    while (!pending.empty()) {
        Instance *r = pending.back();
        pending.pop_back();
        apply(r, rule);
        // In a family built by the scheduler no child is reached twice; a
        // chain that comes back to a visited instance was written by the
        // program and ends there.
        for (Instance *c = proc_by_id(LOCWORD(r, LOC_SON)); c && mark(c); c = proc_by_id(LOCWORD(c, LOC_BIGBRO)))
            pending.push_back(c);
    }
}

void signal_id(int id, int signal) {
    Instance *r = proc_by_id(id);
    const SignalRule *rule = rule_for(signal);
    if (!r || !rule) return;
    if (signal >= MODPROC_S_TREE)
        signal_tree(r, *rule);
    else
        apply(r, *rule);
}

// Applies SIGNAL_ACTION's (signal, action) to one instance.
void set_action(Instance *r, int bit, int action) {
    const VarInt actions = proc_local(r, PL_SIGNAL_ACTION);
    if (action == MODPROC_S_DFL) actions &= ~bit;
    if (action == MODPROC_S_IGN) actions |= bit;
}

}  // namespace

int modproc_send_signal(Instance *caller, int target, int signal) {
    if (target == MODPROC_ALL_PROCESS) {
        const int plain = signal >= MODPROC_S_TREE ? signal - MODPROC_S_TREE : signal;
        for (Instance *r = instance_first(); r; r = r->next)
            if (r != caller && proc_alive(r)) signal_id(r->live_id, plain);
        return 0;
    }
    if (target >= FIRST_INSTANCE_ID) {
        signal_id(target, signal);
        return 1;
    }
    proc_for_each_of_type(target, [signal](Instance *r) { signal_id(r->live_id, signal); });
    return 0;
}

int modproc_signal(Instance *caller, int *params) { return modproc_send_signal(caller, params[0], params[1]); }

int modproc_signal_action(Instance *caller, int *params) {
    const int bit = ignore_bit(params[0]);
    if (bit && caller) set_action(caller, bit, params[1]);
    return 1;
}

int modproc_signal_action3(Instance *, int *params) {
    const int target = params[0], bit = ignore_bit(params[1]), action = params[2];
    if (target == MODPROC_ALL_PROCESS) {
        if (bit)
            for (Instance *r = instance_first(); r; r = r->next) set_action(r, bit, action);
        return 0;
    }
    if (target >= FIRST_INSTANCE_ID) {
        Instance *r = proc_by_id(target);
        if (r && bit) set_action(r, bit, action);
        return 1;
    }
    if (bit) proc_for_each_of_type(target, [bit, action](Instance *r) { set_action(r, bit, action); });
    return 0;
}
