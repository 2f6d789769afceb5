// The headless backend's input script: one command a line, applied one at a
// time. Parsed whole when graphics start; a bad line ends the program.
#pragma once
#include <memory>

#include "platform/display/backend.h"

namespace platform {

class InputScript {
public:
    virtual ~InputScript() = default;
    // Applies the next command, delivering its events to sink; once the
    // script is used up, delivers a key press.
    virtual void step(EventSink sink) = 0;
    // Button count that reset reports (from `buttons N`, default 2).
    virtual int buttons() const = 0;
};

// Reads and checks the whole file. On a line that cannot be understood, or a
// file that cannot be read, prints a message naming the file and line on
// stderr and throws EndProgram.
std::unique_ptr<InputScript> load_input_script(const char* file);

}  // namespace platform
