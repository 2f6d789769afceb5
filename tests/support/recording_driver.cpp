/*
 * Stands in for the mouse driver: an installed handler logs each request and fills the registers
 * from answers the test has set. The log and the answers are shared by the whole process, and
 * constructing a RecordingDriver resets both.
 */
#include "support/recording_driver.h"

namespace mouse_test {

namespace {

std::vector<RecordedCall> recorded;
DriverAnswers given;

// The request is stored before the switch overwrites its registers. The 32 mask entries are
// copied, so the log does not depend on the caller's array.
void record_and_answer(MouseRegs& regs) {
    RecordedCall call{regs.ax, regs.bx, regs.cx, regs.dx, regs.es_dx != nullptr, {}};
    if (regs.es_dx)
        for (int i = 0; i < 32; ++i) call.mask[i] = regs.es_dx[i];
    recorded.push_back(call);
    switch (regs.ax) {
    case 0:
        regs.ax = given.reset_ax;
        regs.bx = given.reset_bx;
        break;
    case 3:
        regs.bx = given.buttons;
        regs.cx = static_cast<uint16_t>(given.x);
        regs.dx = static_cast<uint16_t>(given.y);
        break;
    case 5:
        regs.ax = given.press_ax;
        regs.bx = given.press_bx;
        regs.cx = static_cast<uint16_t>(given.press_x);
        regs.dx = static_cast<uint16_t>(given.press_y);
        break;
    // Other services are recorded but leave the registers unchanged.
    default:
        break;
    }
}

}  // namespace

std::vector<RecordedCall>& calls() { return recorded; }
DriverAnswers& answers() { return given; }

std::vector<uint16_t> services() {
    std::vector<uint16_t> list;
    for (const RecordedCall& call : recorded) list.push_back(call.ax);
    return list;
}

RecordingDriver::RecordingDriver() {
    recorded.clear();
    given = DriverAnswers{};
    set_mouse_interrupt_handler(record_and_answer);
}

RecordingDriver::~RecordingDriver() { set_mouse_interrupt_handler(nullptr); }

}  // namespace mouse_test
