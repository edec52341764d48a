// Each read goes into one reusable piece of memory and is appended from there: no buffer is
// zero-filled first, and the body's own room is touched once, by the append.
#include "http/response_body_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "http/body_buffer.h"
#include "http/request_failure_cause.h"
#include "seams/system_bindings.h"

namespace velthorn {

namespace {

constexpr std::size_t kLargestRead = std::size_t{256} << 10;

}  // namespace

BodyRead ReadResponseBody(HINTERNET request, ResponseBodySink* sink, BodyReadLimits limits, std::size_t headBytes,
                          BodyDecoder* decoder) {
  BodyRead body;
  std::unique_ptr<char[]> piece;
  std::size_t pieceSize = 0;
  const auto brokeOff = [&](std::string cause) {
    body.BrokeOff = true;
    body.Cause = std::move(cause);
  };
  const auto stackFailure = [&] {
    return FailedCallCause(LastSystemError(), RequestPhase::ReadingBody, limits.Host, limits.Deadline);
  };
  // Bytes of the body into the sink or the collection; false when reading is to end.
  const auto keep = [&](std::string_view bytes) {
    // A decoded piece may reach beyond the bound: what is beyond it is not kept.
    const bool beyondBound = bytes.size() > kMaxResponseBodyBytes - body.Size;
    if (beyondBound) bytes = bytes.substr(0, kMaxResponseBodyBytes - body.Size);
    // A streamed body's text is its head alone: the zero byte is looked for there only.
    if (body.FirstZero == ByteBuffer::npos && (sink == nullptr || body.Size < headBytes)) {
      if (const void* zero = std::memchr(bytes.data(), '\0', bytes.size())) {
        body.FirstZero = body.Size + static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data());
      }
    }
    if (sink != nullptr) {
      if (body.Head.size() < headBytes) body.Head.append(bytes.substr(0, headBytes - body.Head.size()));
      if (!sink->Take(bytes)) {
        body.Size += bytes.size();
        brokeOff("the body could not be stored");
        return false;
      }
    } else {
      ReserveBodyRoom(body.Bytes, body.Bytes.size() + bytes.size());
      body.Bytes.append(bytes);
    }
    body.Size += bytes.size();
    if (beyondBound) brokeOff(BodyLimitCause());
    return !beyondBound;
  };
  std::size_t encodedBytes = 0;  // as read from the stack
  while (true) {
    if (limits.Deadline) {
      const int left = MillisecondsLeft(*limits.Deadline);
      if (left == 0) {
        brokeOff(DeadlineCause(RequestPhase::ReadingBody));
        break;
      }
      // The wait for the next bytes ends with the deadline at the latest.
      if (left < limits.ReceiveMs) {
        limits.ReceiveMs = left;
        DWORD receiveMs = static_cast<DWORD>(left);
        bound::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
      }
    }
    DWORD available = 0;
    // A failed query is a read that broke off: the body is not known to be complete.
    if (!bound::WinHttpQueryDataAvailable(request, &available)) {
      brokeOff(stackFailure());
      break;
    }
    if (available < 1) break;
    if (body.Size >= kMaxResponseBodyBytes) {
      brokeOff(BodyLimitCause());
      break;
    }
    const std::size_t room = decoder != nullptr ? kLargestRead : kMaxResponseBodyBytes - body.Size;
    const std::size_t wanted = std::min<std::size_t>({available, room, kLargestRead});
    if (wanted > pieceSize) {
      pieceSize = std::max(wanted, std::min(kLargestRead, 2 * pieceSize));
      piece = std::make_unique_for_overwrite<char[]>(pieceSize);
    }
    DWORD read = 0;
    if (!bound::WinHttpReadData(request, piece.get(), static_cast<DWORD>(wanted), &read)) {
      brokeOff(stackFailure());
      break;
    }
    const std::string_view bytes(piece.get(), std::min<std::size_t>(read, wanted));
    encodedBytes += bytes.size();
    if (decoder == nullptr) {
      if (!keep(bytes)) break;
      continue;
    }
    if (!decoder->Decode(bytes, keep)) {
      brokeOff("body broke off: " + decoder->Problem());
      break;
    }
    if (body.BrokeOff) break;
  }
  // A response without a body (to HEAD, a 304) has no encoded data to end.
  if (decoder != nullptr && encodedBytes > 0 && !body.BrokeOff && !decoder->Finished()) {
    brokeOff("body broke off: the encoded body ended before its end");
  }
  return body;
}

}  // namespace velthorn
