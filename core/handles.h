// Handle tables: the small positive integers programs hold instead of
// pointers to native objects (files, directory listings, palettes, blend
// tables, drawings ...).
//
// Handle 0 is never issued ("none"); freed handles are reused, lowest first,
// so numbers stay small. Programs only ever see the numbers: get() answers
// null for any number that is not a live handle, so a stale handle can never
// reach a freed object. Tables do no locking; callers that share one between
// threads lock around it.
#pragma once

#include <cstddef>
#include <vector>

template <class T>
class HandleTable {
public:
    // A new handle for `object` (not null), or 0 when the table cannot grow.
    int put(T *object) {
        if (!object) return 0;
        for (size_t i = 0; i < slots_.size(); i++)
            if (!slots_[i]) return slots_[i] = object, (int)i + 1;
        if (slots_.size() >= MAX_HANDLES) return 0;
        try {
            slots_.push_back(object);
        } catch (...) {
            return 0;
        }
        return (int)slots_.size();
    }
    // The object's handle, or 0 when it has none (or is none).
    int find(const T *object) const {
        if (!object) return 0;
        for (size_t i = 0; i < slots_.size(); i++)
            if (slots_[i] == object) return (int)i + 1;
        return 0;
    }
    // The object's handle, given one when it has none; 0 for none or no memory.
    int add(T *object) {
        if (int id = find(object)) return id;
        return put(object);
    }
    // The object behind a handle; null for 0, negative, unknown or freed handles.
    T *get(int handle) const {
        return handle > 0 && (size_t)handle <= slots_.size() ? slots_[handle - 1] : nullptr;
    }
    // Frees the handle and answers its object (null when it was not live).
    T *take(int handle) {
        T *object = get(handle);
        if (object) slots_[handle - 1] = nullptr;
        return object;
    }
    // Forgets the object's handle (none and unknown objects are ignored).
    void remove(const T *object) { take(find(object)); }
    // One past the highest handle issued (live or freed).
    int size() const { return (int)slots_.size(); }
    // Forgets every handle without touching the objects.
    void clear() { slots_.clear(); }
    // Releases every live object and forgets every handle.
    template <class F>
    void clear(F release) {
        for (T *object : slots_)
            if (object) release(object);
        slots_.clear();
    }

private:
    static constexpr size_t MAX_HANDLES = 1 << 20;
    std::vector<T *> slots_;
};
