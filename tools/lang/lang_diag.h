// Compile errors: each has a position and a one-sentence reason; printed as
// "file:line:column: error: reason", then the source line and a caret under
// the column. At most `limit` errors are kept; later ones only count.
#pragma once

#include <string>
#include <vector>

#include "tools/lang/lang_lexer.h"

namespace orv::lang {

struct Diag {
    Pos pos;
    std::string message;
};

class Diagnostics {
public:
    static constexpr size_t LIMIT = 20;

    void error(Pos pos, const std::string &message);
    bool full() const { return list_.size() >= LIMIT; }
    bool any() const { return !list_.empty(); }
    const std::vector<Diag> &list() const { return list_; }
    // Forgets the errors after the first `count` (a trial compilation).
    void truncate(size_t count) {
        if (count < list_.size()) list_.resize(count);
    }
    // Every kept error as text, followed by a line saying that more were left
    // out when the limit was reached.
    std::string format(const std::string &file, const std::string &source) const;

private:
    std::vector<Diag> list_;
    size_t dropped_ = 0;   // errors after the limit
};

} // namespace orv::lang
