// The old register-based mouse driver: services 0, 1, 2, 3, 5, 6, 7, 8 and 9 (and
// the wheel's 0x11 and 0x12), answered from the pointer and buttons that the backend reports.
#pragma once
#include <cstdint>

struct MouseRegs {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    const uint16_t* es_dx = nullptr;  // service 9: 32 words, screen mask then cursor mask
};

// Calls the mouse driver with the given registers; the answer comes back in them.
void mouse_interrupt(MouseRegs& regs);

// Test seam: replaces the driver behind mouse_interrupt (nullptr restores it).
using MouseInterruptHandler = void (*)(MouseRegs&);
void set_mouse_interrupt_handler(MouseInterruptHandler handler);
