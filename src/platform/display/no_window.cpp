// The window back end of builds without the window module: there is no window to open.
#include "platform/display/backend.h"

namespace platform {

std::unique_ptr<Backend> make_window_backend() { return nullptr; }

}  // namespace platform
