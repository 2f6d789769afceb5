// The window's title and icon. The icon is drawn at start-up with the 3D view
// (its angles fi and teta) and the graphics library's lines, on the screen
// before graphics start, and read back as colour indices; no image file.
#include "scene/window_identity.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "geometry/surfaces.h"
#include "geometry/view.h"
#include "platform/display/backend.h"
#include "platform/machine/graphics.h"
#include "platform/machine/screen.h"

namespace {

constexpr int kIconSize = 64;
constexpr double kIconPixelsPerUnit = 3.4;  // F reaches about 9 units from the origin
constexpr int16_t kIconColourF = 11;        // light cyan
constexpr int16_t kIconColourG = 12;        // light red

// A point of a surface as a pixel of the icon, centred on the origin.
void icon_pixel(SurfaceFn fx, SurfaceFn fy, SurfaceFn fz, double u, double v, int& x, int& y) {
    const ViewPoint view = project_view(fx(u, v), fy(u, v), fz(u, v));
    const double px = kIconSize / 2.0 + kIconPixelsPerUnit * view.h;
    const double py = kIconSize / 2.0 - kIconPixelsPerUnit * view.k;
    // Non-finite views (unusable angles) land off the icon.
    x = std::isfinite(px) ? static_cast<int>(std::lround(px)) : -1000;
    y = std::isfinite(py) ? static_cast<int>(std::lround(py)) : -1000;
}

// A coarse wire-frame of one surface: nu x nv cells over its default domain.
void draw_icon_surface(SurfaceFn fx, SurfaceFn fy, SurfaceFn fz, double umin, double umax, int nu, double vmin,
                       double vmax, int nv, int16_t colour) {
    gfx::setcolor(colour);
    for (int i = 0; i <= nu; ++i)
        for (int j = 0; j <= nv; ++j) {
            const double u = umin + (umax - umin) * i / nu, v = vmin + (vmax - vmin) * j / nv;
            int x = 0, y = 0;
            icon_pixel(fx, fy, fz, u, v, x, y);
            if (i < nu) {
                int x2 = 0, y2 = 0;
                icon_pixel(fx, fy, fz, umin + (umax - umin) * (i + 1) / nu, v, x2, y2);
                gfx::line(x, y, x2, y2);
            }
            if (j < nv) {
                int x2 = 0, y2 = 0;
                icon_pixel(fx, fy, fz, u, vmin + (vmax - vmin) * (j + 1) / nv, x2, y2);
                gfx::line(x, y, x2, y2);
            }
        }
}

// The length of the valid UTF-8 sequence at text, or 0 when it is not one
// (also for control characters).
size_t utf8_length(const unsigned char* text) {
    const unsigned char c = text[0];
    if (c < 0x20 || c == 0x7F) return 0;
    if (c < 0x80) return 1;
    size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (length == 0 || c > 0xF4) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((text[i] & 0xC0) != 0x80) return 0;
    // Overlong forms and surrogates are not text.
    if (c == 0xE0 && text[1] < 0xA0) return 0;
    if (c == 0xED && text[1] >= 0xA0) return 0;
    if (c == 0xF0 && text[1] < 0x90) return 0;
    if (c == 0xF4 && text[1] >= 0x90) return 0;
    return length;
}

}  // namespace

std::string window_title(const char* data_file_name) {
    const char* base = data_file_name;
    for (const char* c = data_file_name; *c; ++c)
        if (*c == '/') base = c + 1;
    std::string title = "encontro \xE2\x80\x94 ";
    const auto* text = reinterpret_cast<const unsigned char*>(base);
    while (*text) {
        const size_t length = utf8_length(text);
        if (length == 0) {
            title += '?';
            ++text;
        } else {
            title.append(reinterpret_cast<const char*>(text), length);
            text += length;
        }
    }
    return title;
}

void name_window(const char* data_file_name) {
    platform::WindowIdentity identity;
    identity.title = window_title(data_file_name);
    gfx::setviewport(0, 0, kIconSize - 1, kIconSize - 1, 1);
    gfx::clearviewport();
    gfx::setlinestyle(gfx::SOLID_LINE, 0xFFFF, 1);
    constexpr double pi = std::numbers::pi;
    draw_icon_surface(surface_g_x, surface_g_y, surface_g_z, -6, 6, 6, -6, 6, 6, kIconColourG);
    draw_icon_surface(surface_f_x, surface_f_y, surface_f_z, -pi, pi, 20, -pi, pi, 4, kIconColourF);
    identity.icon_size = kIconSize;
    identity.icon_pixels.resize(kIconSize * kIconSize);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            identity.icon_pixels[y * kIconSize + x] = static_cast<uint8_t>(gfx::getpixel(x, y));
    gfx::clearviewport();
    for (int i = 0; i < 16; ++i) identity.icon_palette[i] = platform::kStandardPalette[i];
    platform::set_window_identity(std::move(identity));
}
