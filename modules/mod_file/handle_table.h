// Small-integer handles for native objects that programs hold.
//
// Handle 0 is never issued; a handle stays valid from put() until take().
// Freed slots are reused, lowest first, so handle numbers stay small.
// Programs only ever see the numbers: get() answers null for any number
// that is not a live handle.
#pragma once

#include <vector>

template <typename T>
class HandleTable {
public:
    // A new handle for `object` (not null), or 0 when the table cannot grow.
    int put(T *object) {
        for (size_t i = 1; i < slots_.size(); i++)
            if (!slots_[i]) {
                slots_[i] = object;
                return (int)i;
            }
        if (slots_.empty()) slots_.push_back(nullptr);
        if (slots_.size() >= MAX_HANDLES) return 0;
        slots_.push_back(object);
        return (int)slots_.size() - 1;
    }
    T *get(int handle) const {
        return handle > 0 && (size_t)handle < slots_.size() ? slots_[handle] : nullptr;
    }
    // Removes the handle and answers its object (null when it was not live).
    T *take(int handle) {
        T *object = get(handle);
        if (object) slots_[handle] = nullptr;
        return object;
    }

    // Releases every live object and forgets all handles.
    template <typename F>
    void clear(F release) {
        for (T *object : slots_)
            if (object) release(object);
        slots_.clear();
    }

private:
    static constexpr size_t MAX_HANDLES = 1 << 20;
    std::vector<T *> slots_;
};
