// The snapshot: the screen as an 8-bit palette PNG of the mode's size, whose
// palette is the screen's as it stands and whose pixels are its colour indices.
#pragma once
#include <string>

namespace platform {

// Writes the screen as an 8-bit palette PNG; on failure returns false and sets error.
bool write_snapshot(const std::string& file, std::string& error);
// Writes the snapshot, or reports the failure on stderr and returns false.
bool snapshot_or_report(const std::string& file);
// Writes the snapshot or reports the failure on stderr and ends the program with status 1.
void snapshot_or_end(const std::string& file);

}  // namespace platform
