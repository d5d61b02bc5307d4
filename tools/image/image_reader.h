// Program-image reader: raw file bytes back into the image model.
//
// Works on the bytes alone (not through the run-time loader) so damaged
// images can be shown: every count, offset and length is checked against the
// buffer; a section that does not fit is left out of the model (a string or
// identifier that is bad is kept as an empty placeholder so ids stay in
// place) and described in `errors`. Never reads outside the buffer.
#pragma once

#include <string>
#include <vector>

#include "tools/image/image_writer.h"

namespace orv {

struct ImageReport {
    bool have_header = false;  // 140 header bytes with the right magic
    ImageHeader header = {};
    uint32_t base = 0;
    std::vector<std::string> errors;
};

// Reads the image that starts `base` bytes into `bytes`. True when the whole
// image was read without errors.
bool image_read(const std::vector<uint8_t> &bytes, ImageModel &model, ImageReport &report,
                uint32_t base = 0);

} // namespace orv
