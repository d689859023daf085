#pragma once

namespace vex {

/// The life of VEXLibraryManager's table, which VEXZRTGlobal governs.
void createLibraryTable();
/// Closes every plug-in first, and traces whatever goes wrong.
void destroyLibraryTable() noexcept;

}  // namespace vex
