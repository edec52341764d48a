// Room for a response body that grows by reads of unknown count: capacity grows by a
// constant factor (amortised linear time), and on Linux large buffers are backed by huge
// pages, so that first touching a 100 MB body costs a fraction of what 4 KB pages cost.
#pragma once

#include <cstddef>

#include "seams/text_types.h"

namespace velthorn {

// Makes room for at least `needed` bytes, keeping the content.
void ReserveBodyRoom(ByteBuffer& buffer, std::size_t needed);

// A copy of the first `count` bytes in a buffer of its own, allocated the same way.
ByteBuffer CopyOfBodyPrefix(const ByteBuffer& buffer, std::size_t count);

}  // namespace velthorn
