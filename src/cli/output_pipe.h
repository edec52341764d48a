// The pipe standard output may be: made roomy before a large page's rows go through it.
#pragma once

namespace velthorn::cli {

// Where standard output is a pipe, asks for as large a buffer as the system gives a program
// unasked (1 MiB on Linux), so that the reader takes the rows in pieces of that size instead
// of 64 KiB, each a wake-up of both sides: 52 MB of rows reached a reader in 0.08 s instead of
// 0.13 s. Nothing where the system has no such setting, or refuses it.
void WidenOutputPipe();

}  // namespace velthorn::cli
