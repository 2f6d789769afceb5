// The 16-colour graphics library of the old PC, rebuilt over our framebuffer.
// Coordinates are relative to the viewport; nothing is ever written outside
// the framebuffer, whatever the arguments. Colours use their low four bits.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gfx {

// Driver and mode numbers of initgraph.
constexpr int DETECT = 0;
constexpr int EGA = 3;
constexpr int VGA = 9;
constexpr int EGAHI = 1;  // 640 x 350
constexpr int VGAHI = 2;  // 640 x 480

// Results of graphresult.
constexpr int grOk = 0;
constexpr int grNotDetected = -2;
constexpr int grInvalidMode = -10;

// Line styles of setlinestyle.
constexpr int SOLID_LINE = 0;
constexpr int USERBIT_LINE = 4;

// Starts graphics on the backend chosen by ENCONTRO_VIDEO, in the mode chosen
// by ENCONTRO_MODE when *driver is DETECT. Sets *driver and *mode on success;
// on failure graphresult() is negative and *driver holds the error.
void initgraph(int* driver, int* mode, const char* path);
// Result of the last initgraph: grOk or a negative error.
int graphresult();
// Ends graphics: writes ENCONTRO_SNAPSHOT (if set) and closes the display.
void closegraph();

void setbkcolor(int colour);   // what palette entry 0 shows
int getbkcolor();
void cleardevice();            // whole screen to index 0, position of the viewport kept
int getmaxx();
int getmaxy();
void setcolor(int colour);
int getcolor();
void setlinestyle(int style, unsigned pattern, int thickness);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void putpixel(int x, int y, int colour);
unsigned getpixel(int x, int y);  // 0 outside the screen
void outtextxy(int x, int y, const char* text);
void setviewport(int left, int top, int right, int bottom, int clip);
struct ViewportSettings {
    int left, top, right, bottom, clip;
};
ViewportSettings getviewsettings();  // the viewport as last set
void clearviewport();           // fills the viewport with index 0

// Not of the old library: a stamp of all that drawing depends on. It changes
// whenever a pixel changes value, graphics start, or the viewport or line
// style is set. Drawing done in one colour, done again in that colour while
// the stamp is still the one taken after it, would change no pixel.
uint64_t drawing_stamp();

// Not of the old library: putpixels prepared on other threads and done later,
// in order. A target is where putpixel(x, y) lands for the viewport in force
// when it was taken (screen pixels, its clip rectangle inside the screen).
struct PixelTarget {
    int left, top;       // the viewport's top-left corner
    int x0, y0, x1, y1;  // where drawing may write, both edges included; empty when inverted
    int width;           // the framebuffer's row length
};
PixelTarget pixel_target();
// A prepared putpixel: the framebuffer index << 4 | the colour's low four bits.
using PixelWrite = uint32_t;
constexpr int kPixelWriteColourBits = 4;
// The write putpixel(x, y, colour) would do under target, or false when it
// writes nothing (outside the clip). Any thread.
inline bool target_write(const PixelTarget& target, int x, int y, int colour, PixelWrite* write) {
    const int64_t sx = static_cast<int64_t>(target.left) + x, sy = static_cast<int64_t>(target.top) + y;
    if (sx < target.x0 || sx > target.x1 || sy < target.y0 || sy > target.y1) return false;
    *write = static_cast<PixelWrite>(sy * target.width + sx) << kPixelWriteColourBits | static_cast<PixelWrite>(colour & 15);
    return true;
}
// Does the writes, in order, as the putpixels they stand for would (a
// changed pixel stamped and told to a figure being recorded), for a target
// taken while the screen's mode stays the one in force now.
void put_pixel_writes(const PixelWrite* writes, size_t count);

}  // namespace gfx
