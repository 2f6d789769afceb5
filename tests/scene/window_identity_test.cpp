// The window's identity: the title names the data file by its base name, in
// valid UTF-8 whatever the name's bytes; the icon is drawn without leaving a
// trace on the run's picture.
#include <gtest/gtest.h>

#include <string>

#include "platform/display/backend.h"
#include "platform/machine/graphics.h"
#include "platform/machine/screen.h"
#include "scene/window_identity.h"

namespace {

TEST(WindowTitle, NamesTheDataFileByItsBaseName) {
    const std::string dash = " \xE2\x80\x94 ";
    const struct {
        const char* file;
        std::string title;
    } cases[] = {
        {"dados.txt", "encontro" + dash + "dados.txt"},
        {"examples/dados.txt", "encontro" + dash + "dados.txt"},
        {"/a/b/c/pontos", "encontro" + dash + "pontos"},
        {"./x.y.z", "encontro" + dash + "x.y.z"},
        {"", "encontro" + dash},
        // UTF-8 kept; bytes that are not text become '?'.
        {"dados_\xC3\xA7\xC3\xA3o.txt", "encontro" + dash + "dados_\xC3\xA7\xC3\xA3o.txt"},
        {"bad\xFF\xFE.txt", "encontro" + dash + "bad??.txt"},
        {"cut\xC3", "encontro" + dash + "cut?"},
        {"over\xC0\xAFlong", "encontro" + dash + "over??long"},
        {"sur\xED\xA0\x80rogate", "encontro" + dash + "sur???rogate"},
        {"tab\there\x1B[2J", "encontro" + dash + "tab?here?[2J"},
        {"four\xF0\x9F\x99\x82", "encontro" + dash + "four\xF0\x9F\x99\x82"},
    };
    for (const auto& c : cases) EXPECT_EQ(window_title(c.file), c.title) << c.file;
}

// Naming the window draws its icon on the screen before graphics start:
// starting graphics afterwards leaves a cleared screen, as always.
TEST(WindowIcon, IsDrawnBeforeGraphicsAndLeavesNoTrace) {
    name_window("dados.txt");
    const platform::WindowIdentity& identity = platform::current_window_identity();
    ASSERT_EQ(identity.icon_size, 64);
    ASSERT_EQ(identity.icon_pixels.size(), 64u * 64u);
    int f = 0, g = 0, other = 0;
    for (uint8_t index : identity.icon_pixels) {
        if (index == 11) ++f;
        else if (index == 12) ++g;
        else if (index != 0) ++other;
    }
    EXPECT_GT(f, 200);
    EXPECT_GT(g, 100);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(identity.icon_palette[11], 0x55FFFFu);
    EXPECT_EQ(identity.icon_palette[12], 0xFF5555u);
    setenv("ENCONTRO_VIDEO", "headless", 1);
    for (const char* name : {"ENCONTRO_MODE", "ENCONTRO_SNAPSHOT", "ENCONTRO_INPUT"}) unsetenv(name);
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
    ASSERT_EQ(gfx::graphresult(), gfx::grOk);
    const platform::Screen& s = platform::screen();
    int set = 0;
    for (int i = 0; i < s.width * s.height; ++i) set += s.pixels[i] != 0;
    EXPECT_EQ(set, 0);
    gfx::closegraph();
    platform::set_window_identity({});
}

}  // namespace
