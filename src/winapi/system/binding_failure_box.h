// The fatal error box of a system function that cannot be bound (Windows build only).
#pragma once

#ifdef _WIN32
namespace velthorn {
// Shows a task-modal error box naming the function and, when given, its library; returns
// when the user has closed it. Both names are plain ASCII export and file names.
void ShowBindingFailureBox(const char* libraryFile, const char* functionName);
}  // namespace velthorn
#endif
