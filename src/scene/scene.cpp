// Graphics start and the fixed part of the picture: the background, the
// optional axes and the wire-frames of F and G, after the two domain
// windows have been fitted to the screen of the mode obtained.
#include "scene/scene.h"

#include <cstdio>

#include "base/numbers.h"
#include "config/settings.h"
#include "geometry/surfaces.h"
#include "platform/machine/graphics.h"
#include "scene/axes.h"
#include "scene/wireframe.h"

namespace {

// Rows that must stay free below a domain window, and columns to its right.
constexpr int16_t kBottomMargin = 35;
constexpr int16_t kRightMargin = 10;

}  // namespace

int16_t start_graphics() {
    // NOTE: the old library had to be told of the linked-in EGA/VGA driver
    // (registerbgidriver) before initgraph. Our graphics library is itself
    // the driver for both modes, so there is nothing to register.
    int driver = gfx::DETECT;
    int mode = 0;
    gfx::initgraph(&driver, &mode, "");
    if (gfx::graphresult() < 0) {
        std::printf("\n\nERRO: Nao foi possivel mudar para o modo grafico\n");
        std::fflush(stdout);
        return 0;
    }
    return 1;
}

void fit_domain_box(int16_t& a, int16_t& b, int16_t& c, int16_t& d, int16_t bottom_margin,
                    int16_t right_margin) {
    // All sums and differences are 16-bit, as the window fields are.
    const int16_t maxx = wrap16(gfx::getmaxx());
    const int16_t maxy = wrap16(gfx::getmaxy());
    if (wrap16(d + bottom_margin) > maxy) {
        const int16_t shift = wrap16(d + bottom_margin - maxy);
        b = wrap16(b - shift);
        d = wrap16(d - shift);
    }
    if (wrap16(c + right_margin) > maxx) {
        const int16_t shift = wrap16(c + right_margin - maxx);
        a = wrap16(a - shift);
        c = wrap16(c - shift);
    }
}

int16_t draw_scene() {
    if (start_graphics() == 0) return 0;
    gfx::setbkcolor(settings.cor_fundo);
    fit_domain_box(settings.a_domf, settings.b_domf, settings.c_domf, settings.d_domf, kBottomMargin,
                   kRightMargin);
    fit_domain_box(settings.a_domg, settings.b_domg, settings.c_domg, settings.d_domg, kBottomMargin,
                   kRightMargin);
    draw_fixed_picture();
    return 1;
}

void draw_fixed_picture() {
    gfx::cleardevice();
    if (settings.eixos != 0) draw_axes(settings.tam_eixos, settings.cor_eixos, settings.cor_eixos);
    draw_wireframe(grid_surface_f, settings.uminf, settings.umaxf, settings.nuf,
                   settings.vminf, settings.vmaxf, settings.nvf, settings.cor_graf1);
    draw_wireframe(grid_surface_g, settings.uming, settings.umaxg, settings.nug,
                   settings.vming, settings.vmaxg, settings.nvg, settings.cor_graf2);
}
