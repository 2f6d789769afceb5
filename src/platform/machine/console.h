// Console keyboard and clock of the old PC. All three keep the display alive:
// they pump the backend's events and present the framebuffer when it changed.
#pragma once

namespace con {

int kbhit();          // non-zero when a key is waiting; does not read it
int getch();          // waits for a key and returns its character
void delay(unsigned milliseconds);
int shift_held();     // non-zero while a Shift key is held (as the last pump reported)

}  // namespace con
