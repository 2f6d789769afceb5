// Turning, moving and zooming the view; every result stays within the
// settings' ranges (tam 1 to 32767, the centre a 16-bit position).
#include "interactive/view_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "config/settings.h"

namespace {

int16_t clamp16(long value) { return static_cast<int16_t>(std::clamp<long>(value, -32768, 32767)); }

}  // namespace

ViewSettings view_in_force() { return {settings.fi, settings.teta, settings.tam, settings.xcentro, settings.ycentro}; }

void put_view_in_force(const ViewSettings& view) {
    settings.fi = view.fi;
    settings.teta = view.teta;
    settings.tam = view.tam;
    settings.xcentro = view.xcentro;
    settings.ycentro = view.ycentro;
}

bool same_view(const ViewSettings& a, const ViewSettings& b) {
    // Bit for bit: the picture depends on the exact doubles.
    return std::signbit(a.fi) == std::signbit(b.fi) && a.fi == b.fi && std::signbit(a.teta) == std::signbit(b.teta) &&
           a.teta == b.teta && a.tam == b.tam && a.xcentro == b.xcentro && a.ycentro == b.ycentro;
}

ViewSettings turned_view(const ViewSettings& start, int dx, int dy) {
    ViewSettings view = start;
    // NOTE: teta grows as the picture's front moves right, fi as it moves up;
    // the screen's rows grow downwards.
    if (dx != 0) view.teta = start.teta + kTurnPerPixel * dx;
    if (dy != 0) view.fi = start.fi - kTurnPerPixel * dy;
    return view;
}

ViewSettings moved_view(const ViewSettings& start, int dx, int dy) {
    ViewSettings view = start;
    view.xcentro = clamp16(static_cast<long>(start.xcentro) + dx);
    view.ycentro = clamp16(static_cast<long>(start.ycentro) + dy);
    return view;
}

int16_t tam_after_notch(int16_t tam, bool up) {
    const int now = std::max<int>(tam, 1);
    // Each notch changes tam by at least 1, so that a small tam still zooms.
    const long next = up ? std::max<long>(now + 1, std::lround(now * 1.25)) : std::min<long>(now - 1, std::lround(now / 1.25));
    return static_cast<int16_t>(std::clamp<long>(next, 1, 32767));
}

ViewSettings zoomed_view(const ViewSettings& start, int notches, int x, int y) {
    ViewSettings view = start;
    for (int i = 0; i < std::abs(notches); ++i) view.tam = tam_after_notch(view.tam, notches > 0);
    if (view.tam == start.tam) return start;
    // The view-plane point under (x, y) is (x - xcentro) / tam across and
    // (ycentro - y) / tam up; the new centre puts it at (x, y) again, to the
    // nearest pixel (from the start, so that rounding does not add up).
    const double ratio = static_cast<double>(view.tam) / std::max<int16_t>(start.tam, 1);
    view.xcentro = clamp16(x - std::lround((x - start.xcentro) * ratio));
    view.ycentro = clamp16(y - std::lround((y - start.ycentro) * ratio));
    return view;
}

std::string view_configuration_lines(const ViewSettings& view) {
    char text[256];
    std::snprintf(text, sizeof text, "fi=%.17g\nteta=%.17g\ntam=%d\nxcentro=%d\nycentro=%d\n", view.fi, view.teta,
                  view.tam, view.xcentro, view.ycentro);
    return text;
}
