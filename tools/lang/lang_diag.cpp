// Compile-error collection and formatting (see lang_diag.h).
#include "tools/lang/lang_diag.h"

namespace orv::lang {

void Diagnostics::error(Pos pos, const std::string &message) {
    // Checked before the search for duplicates, so once the list is full even a repeated error
    // counts as dropped. Below the limit the first message at a position wins, which hides
    // follow-on errors there.
    if (full()) {
        dropped_++;
        return;
    }
    for (const Diag &d : list_)
        if (d.pos.line == pos.line && d.pos.column == pos.column) return; // one error per place
    list_.push_back({pos, message});
}

static std::string source_line(const std::string &source, int line) {
    size_t start = 0;
    for (int l = 1; l < line && start != std::string::npos; l++) {
        start = source.find('\n', start);
        if (start != std::string::npos) start++;
    }
    if (start == std::string::npos || start > source.size()) return "";
    size_t end = source.find('\n', start);
    std::string text = source.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

std::string Diagnostics::format(const std::string &file, const std::string &source) const {
    std::string out;
    for (const Diag &d : list_) {
        out += file + ":" + std::to_string(d.pos.line) + ":" + std::to_string(d.pos.column) + ": error: " +
               d.message + "\n";
        // On a line shorter than the column, the padding stops at the end of the text: column 5 of
        // a two-character line puts the caret under column 3.
        std::string text = source_line(source, d.pos.line);
        out += "  " + text + "\n  ";
        // Tabs stay tabs so the caret lines up under the column.
        for (int c = 1; c < d.pos.column && c - 1 < (int)text.size(); c++) out += text[c - 1] == '\t' ? '\t' : ' ';
        out += "^\n";
    }
    if (dropped_) out += file + ": too many errors; the rest are not shown\n";
    return out;
}

} // namespace orv::lang
