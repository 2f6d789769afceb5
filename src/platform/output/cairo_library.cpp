// Loading cairo and FreeType at run time.
#include "platform/output/cairo_library.h"

#if ENCONTRO_HAVE_CAIRO
#include <dlfcn.h>

#include <cstring>

namespace platform {

namespace {

// The libraries' names as the loader knows them (cairo's ABI version has been
// 2 since cairo 1.0, FreeType's 6 since 2.0).
constexpr const char* kCairoLibrary = "libcairo.so.2";
constexpr const char* kFreeTypeLibrary = "libfreetype.so.6";

// The few FreeType calls a font file needs, declared as FreeType declares
// them (its headers come with cairo's), looked up in the loaded library.
struct FreeType {
    decltype(&::FT_Init_FreeType) init = nullptr;
    decltype(&::FT_New_Face) new_face = nullptr;
};

template <class Function>
bool look_up(void* library, const char* library_name, const char* name, Function& into, std::string& failure) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        failure = std::string(library_name) + " has no " + name;
        return false;
    }
    std::memcpy(&into, &symbol, sizeof symbol);
    return true;
}

void* open_library(const char* name, std::string& failure) {
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        failure = std::string("cannot load ") + name + (why != nullptr ? std::string(": ") + why : "");
    }
    return library;
}

}  // namespace

bool finish_cairo_surface(const Cairo& c, cairo_surface_t* surface, cairo_status_t status, std::string& cairo_error) {
    c.cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = c.cairo_surface_status(surface);
    c.cairo_surface_destroy(surface);
    if (status == CAIRO_STATUS_SUCCESS) return true;
    if (status != CAIRO_STATUS_WRITE_ERROR) cairo_error = c.cairo_status_to_string(status);
    return false;
}

const Cairo* load_cairo(std::string* error) {
    static Cairo cairo;
    static bool tried = false;
    static std::string failure;
    if (!tried) {
        tried = true;
        void* library = open_library(kCairoLibrary, failure);
#define ENCONTRO_CAIRO_LOOKUP(name) \
    if (library != nullptr && failure.empty()) look_up(library, kCairoLibrary, #name, cairo.name, failure);
        ENCONTRO_CAIRO_FUNCTIONS(ENCONTRO_CAIRO_LOOKUP)
#undef ENCONTRO_CAIRO_LOOKUP
    }
    if (failure.empty()) return &cairo;
    *error = failure;
    return nullptr;
}

cairo_font_face_t* font_face_from_file(const Cairo& cairo, const char* file, std::string* error) {
    // NOTE: a run asks for one font file; it is opened once and kept open.
    static cairo_font_face_t* face = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        FreeType ft;
        void* library = open_library(kFreeTypeLibrary, failure);
        FT_Library freetype = nullptr;
        FT_Face font = nullptr;
        if (library == nullptr || !look_up(library, kFreeTypeLibrary, "FT_Init_FreeType", ft.init, failure) ||
            !look_up(library, kFreeTypeLibrary, "FT_New_Face", ft.new_face, failure)) {
            // failure says why
        } else if (ft.init(&freetype) != 0) {
            failure = "FreeType could not start";
        } else if (ft.new_face(freetype, file, 0, &font) != 0 || font == nullptr) {
            failure = std::string("cannot read the font ") + file;
        } else {
            face = cairo.cairo_ft_font_face_create_for_ft_face(font, 0);
            if (cairo.cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
                failure = std::string("cairo cannot use the font ") + file;
                face = nullptr;
            }
        }
    }
    if (face == nullptr) *error = failure;
    return face;
}

}  // namespace platform
#endif
