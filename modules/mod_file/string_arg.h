// String parameters and results of native functions.
//
// A string parameter arrives holding one reference; StringArg releases it
// when the function is done with the text. string_result() hands a new
// string back holding the one reference the caller takes over.
#pragma once

#include <string_view>

#include "core/string_pool.h"
#include "modules/mod_file/vm_args.h"

class StringArg {
public:
    explicit StringArg(int id) : id_(id) {}
    ~StringArg() { string_discard(id_); }
    StringArg(const StringArg &) = delete;
    StringArg &operator=(const StringArg &) = delete;
    const char *text() const { return vmarg_text(id_); }

private:
    int id_;
};

inline int string_result(std::string_view text) {
    const int id = text.empty() ? string_new("") : string_newa(text.data(), (int)text.size());
    string_use(id);
    return id;
}
