// Writes to the program's standard output that remember why the first failing one failed: the
// C library keeps only that the stream failed, and errno has moved on by the time the program
// says so at its end.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace velthorn {

// Writes the bytes to `out`; false when they did not all go, the reason kept where `out` is
// standard output.
bool WriteOutput(std::FILE* out, std::string_view bytes);

// The errno of the first write to standard output that failed; 0 when none did.
int StandardOutputFailure();

}  // namespace velthorn
