// The view of the 3D picture as the user changes it: turned by a drag, zoomed
// by the wheel about the pointer, moved by a drag, and written out as the
// configuration lines that give it back.
#pragma once
#include <cstdint>
#include <string>

// The settings the view consists of.
struct ViewSettings {
    double fi, teta;
    int16_t tam, xcentro, ycentro;
};

ViewSettings view_in_force();                 // from the settings
void put_view_in_force(const ViewSettings& view);  // into the settings
bool same_view(const ViewSettings& a, const ViewSettings& b);

// Radians a pixel of pointer motion turns the view.
constexpr double kTurnPerPixel = 0.01;

// The view start turned by a drag of (dx, dy) pixels: horizontal motion
// changes teta, vertical motion fi, so that the picture follows the pointer.
ViewSettings turned_view(const ViewSettings& start, int dx, int dy);
// The view start moved by a drag of (dx, dy) pixels (xcentro, ycentro).
ViewSettings moved_view(const ViewSettings& start, int dx, int dy);
// The view zoomed by notches of the wheel (positive away from the user: a
// quarter larger each; negative: a quarter smaller) about screen pixel (x, y),
// which stays where it is.
ViewSettings zoomed_view(const ViewSettings& start, int notches, int x, int y);
// tam after one notch up (a quarter larger, at least 1 more) or down (a
// quarter smaller, at least 1 less), to the nearest whole number; always
// within 1 to 32767.
int16_t tam_after_notch(int16_t tam, bool up);

// The five configuration lines of the view, each ending in a line end: fi and
// teta with 17 significant digits (read back they are the same doubles).
std::string view_configuration_lines(const ViewSettings& view);
