// Program entry: runs the program and turns an early end into its exit status.
#include "driver/driver.h"
#include "platform/display/backend.h"

int main(int argc, char** argv) {
    try {
        return run_program(argc, argv);
    } catch (const platform::EndProgram& e) {
        close_graphics_after_end();
        return e.status;
    }
}
