// The PNG encoding of a snapshot, apart from the files it goes to, so that a
// build without libpng (the web build) can do without it.
#pragma once
#include <cstdio>

#include "platform/machine/screen.h"

namespace platform {

// Where the encoder's error message is kept until write_png returns.
struct PngErrorSlot {
    char message[200];
};

// Writes the screen to an open file as PNG; false with slot->message set on failure.
bool write_png(std::FILE* fp, const Screen& s, PngErrorSlot* slot);

}  // namespace platform
