// The window's identity: a title naming the data file shown, and an icon, a
// small picture of F and G drawn by the program's own view and graphics.
#pragma once
#include <string>

// The title of a window showing the data file: "encontro — NAME", NAME its
// base name, with bytes that are not valid UTF-8 text shown as '?'.
std::string window_title(const char* data_file_name);
// Gives the windows that graphics open from now on that title and the icon.
// Call before graphics start: the icon is drawn on the screen, which starting
// graphics clears.
void name_window(const char* data_file_name);
