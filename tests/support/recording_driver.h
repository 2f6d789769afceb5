// A stand-in mouse driver for tests: records the registers of every call and
// answers with registers the test chooses.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/machine/mouse_driver.h"

namespace mouse_test {

struct RecordedCall {
    uint16_t ax, bx, cx, dx;
    bool has_mask;
    uint16_t mask[32];  // the 32 words at ES:DX, read during the call
};

// What the stand-in answers: registers for services 0, 3 and 5.
struct DriverAnswers {
    uint16_t reset_ax = 0xFFFF, reset_bx = 2;
    uint16_t buttons = 0;            // service 3: BX
    int16_t x = 0, y = 0;            // service 3: CX, DX
    uint16_t press_ax = 0;           // service 5: AX (buttons down now)
    uint16_t press_bx = 0;           // service 5: BX (press count)
    int16_t press_x = 0, press_y = 0;  // service 5: CX, DX
};

std::vector<RecordedCall>& calls();
DriverAnswers& answers();
// Services in call order, e.g. {8, 7, 1, 3, 3, ...}.
std::vector<uint16_t> services();

// Installs the stand-in with fresh answers and an empty record; the destructor restores the driver.
class RecordingDriver {
public:
    RecordingDriver();
    ~RecordingDriver();
    RecordingDriver(const RecordingDriver&) = delete;
    RecordingDriver& operator=(const RecordingDriver&) = delete;
};

}  // namespace mouse_test
