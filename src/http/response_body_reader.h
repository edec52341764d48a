// The body reading of WebRequest: available bytes are read in turn, collected (room grows
// by a constant factor) or handed to a sink, up to the body limit and the request's deadline.
#pragma once

#include <optional>
#include <string>

#include "http/body_decoding.h"
#include "http/request_limits.h"
#include "http/web_request.h"
#include "winapi/win_types.h"

namespace velthorn {

struct BodyRead {
  ByteBuffer Bytes;                     // every byte read, unless a sink took them
  std::size_t Size = 0;                 // bytes read in all
  std::size_t FirstZero = ByteBuffer::npos;  // offset of the first zero byte
  ByteBuffer Head;                      // the first bytes (up to the charset search's), kept for a sink
  bool BrokeOff = false;                // reading ended before the end of the body
  std::string Cause;                    // why, when it broke off
};

struct BodyReadLimits {
  RequestDeadline Deadline;
  int ReceiveMs = 0;   // the receive time-out in force; shortened as the deadline nears
  std::string Host;    // for the causes
};

// headBytes: how much of a streamed body's start to keep in Head. With a decoder, what is
// read is decoded first: everything here (the bound, the zero byte, the head) is of the
// decoded body, and encoded data that is broken or ends early is a read that broke off.
BodyRead ReadResponseBody(HINTERNET request, ResponseBodySink* sink, BodyReadLimits limits, std::size_t headBytes,
                          BodyDecoder* decoder = nullptr);

}  // namespace velthorn
