// Handle tables: the small positive integers programs hold instead of
// pointers to native objects (palettes, blend tables ...).
//
// Handles start at 1 (0 is "none") and the lowest free one is reused. A
// table never owns its objects; the owner removes the handle when it frees
// one, so a stale handle answers none instead of a dangling pointer. Tables
// do no locking; callers that share one between threads lock around it.
#pragma once

#include <vector>

template <class T>
class HandleTable {
public:
    // The object's handle, or 0 when it has none (or is none).
    int find(const T *p) const {
        if (!p) return 0;
        for (size_t i = 0; i < slots_.size(); i++)
            if (slots_[i] == p) return (int)i + 1;
        return 0;
    }
    // The object's handle, given one when it has none; 0 for none or no memory.
    int add(T *p) {
        if (!p) return 0;
        if (int id = find(p)) return id;
        for (size_t i = 0; i < slots_.size(); i++)
            if (!slots_[i]) return slots_[i] = p, (int)i + 1;
        try {
            slots_.push_back(p);
        } catch (...) {
            return 0;
        }
        return (int)slots_.size();
    }
    // The object behind a handle, none for 0, negative, unknown or removed handles.
    T *get(int id) const {
        return id > 0 && (size_t)id <= slots_.size() ? slots_[id - 1] : nullptr;
    }
    // Forgets the object's handle (none and unknown objects are ignored).
    void remove(const T *p) {
        if (int id = find(p)) slots_[id - 1] = nullptr;
    }
    void clear() { slots_.clear(); }

private:
    std::vector<T *> slots_;
};
