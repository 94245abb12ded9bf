#pragma once
// Process-wide settings made once at start.
namespace qm {

// Returns freed heap memory to the system.
void trimWorkingSet();
// Keeps every thread of the process, present and future, on the first processor.
[[nodiscard]] bool restrictToFirstProcessor();

}  // namespace qm
