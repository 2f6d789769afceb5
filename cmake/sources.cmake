# The program's sources, shared by the native build and the web build.
#
# Every .cpp under src/ is in every build except the files named below, each
# of which belongs to one kind of build only. A new display back end or
# output writer that needs a library of its own is one file here.

# Folders of src/, bottom up. Each folder may include only its own headers and
# those of the folders before it: its include root (see encontro_layer_root)
# holds nothing else, so an upward include fails to compile.
set(ENCONTRO_LAYERS base platform config geometry scene datafiles coverage report explore interactive driver)

# The window module (SDL2 and Xlib), loaded at run time by native builds.
set(ENCONTRO_WINDOW_MODULE_SOURCES
  src/platform/display/backend_sdl.cpp
  src/platform/display/window_module.cpp
  src/platform/display/x11_watch.cpp)
# Native builds that have the window module: the loader that opens it.
set(ENCONTRO_WITH_WINDOW_SOURCES src/platform/display/window_loader.cpp)
# Native builds without it: there is no window to open.
set(ENCONTRO_WITHOUT_WINDOW_SOURCES src/platform/display/no_window.cpp)
# Native builds: PNG files through libpng.
set(ENCONTRO_NATIVE_SOURCES src/platform/output/snapshot_png.cpp)
# The web build: the page's canvas is the window; there is no libpng.
set(ENCONTRO_WEB_SOURCES
  src/platform/display/backend_canvas.cpp
  src/platform/output/snapshot_png_unavailable.cpp)
# The program's entry, outside the libraries.
set(ENCONTRO_MAIN_SOURCE src/driver/main.cpp)

# Every .cpp of a layer's folder (sub-rooms included) that is in every build.
function(encontro_layer_sources layer out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${layer}/*.cpp)
  foreach(own IN LISTS ENCONTRO_WINDOW_MODULE_SOURCES ENCONTRO_WITH_WINDOW_SOURCES ENCONTRO_WITHOUT_WINDOW_SOURCES
                      ENCONTRO_NATIVE_SOURCES ENCONTRO_WEB_SOURCES ENCONTRO_MAIN_SOURCE)
    list(REMOVE_ITEM found ${PROJECT_SOURCE_DIR}/${own})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The include root of a layer: a folder in the build tree holding links to the
# folders of src/ that the layer may include, its own and those below it.
function(encontro_layer_root layer out)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${layer})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS ENCONTRO_LAYERS)
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    if(folder STREQUAL layer)
      break()
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()
