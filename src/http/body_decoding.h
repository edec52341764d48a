// The decoding of a body sent gzip- or deflate-encoded, for a stack that cannot decode it
// itself (WinHTTP before Windows 8.1 has no decompression option): zlib, a piece at a time as
// the body arrives, so that the body's bound applies to what it decodes and a compression
// bomb never lies decoded in memory beyond it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "seams/text_types.h"

namespace velthorn {

enum class ContentCoding { Gzip, Deflate };

// The coding a response's header block names in its Content-Encoding line, when it is one of
// the two this decodes; none for a body as it is (no line, "identity", or another coding).
std::optional<ContentCoding> ContentCodingOf(const Text& headerBlock);

// Whether the header block names any coding but identity: such a body is not the length
// its Content-Length line gives once decoded.
bool NamesAContentCoding(const Text& headerBlock);

// The header line a request sends to be answered in the codings this decodes.
inline constexpr const char* kDecodedCodingsLine = "Accept-Encoding: gzip, deflate";

class BodyDecoder {
 public:
  explicit BodyDecoder(ContentCoding coding);
  ~BodyDecoder();
  BodyDecoder(const BodyDecoder&) = delete;
  BodyDecoder& operator=(const BodyDecoder&) = delete;

  // Decodes the next bytes of the body, handing what they decode to `take` in pieces; stops
  // when `take` says no. False when the bytes are no such encoding (`Problem` says how).
  bool Decode(std::string_view bytes, const std::function<bool(std::string_view)>& take);
  // Whether the encoded data has ended; a body that ends before it broke off.
  bool Finished() const { return finished_; }
  const std::string& Problem() const { return problem_; }

 private:
  struct Stream;
  bool Restart(bool raw);

  ContentCoding coding_;
  std::unique_ptr<Stream> stream_;
  bool started_ = false;   // output came, or the data was taken as what it claims to be
  bool finished_ = false;
  std::string problem_;
};

}  // namespace velthorn
