// "deflate" is meant as zlib's format, but some servers send bare deflate data: a stream that
// fails at its very start is read again as bare data, as browsers read it.
#include "http/body_decoding.h"

#include <zlib.h>

#include <array>

#include "http/response_header_lines.h"
#include "text/ascii_text.h"

namespace velthorn {

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;

std::optional<std::string> ContentEncodingValue(const Text& headerBlock) {
  const std::optional<Text> value = HeaderValueOf(headerBlock, "Content-Encoding");
  if (!value) return std::nullopt;
  return AsciiLower(*value);
}

}  // namespace

std::optional<ContentCoding> ContentCodingOf(const Text& headerBlock) {
  const std::optional<std::string> value = ContentEncodingValue(headerBlock);
  if (value == "gzip" || value == "x-gzip") return ContentCoding::Gzip;
  if (value == "deflate") return ContentCoding::Deflate;
  return std::nullopt;
}

bool NamesAContentCoding(const Text& headerBlock) {
  const std::optional<std::string> value = ContentEncodingValue(headerBlock);
  return value && !value->empty() && *value != "identity";
}

struct BodyDecoder::Stream {
  z_stream Z{};
  bool Open = false;
  ~Stream() {
    if (Open) inflateEnd(&Z);
  }
};

BodyDecoder::BodyDecoder(ContentCoding coding) : coding_(coding) { Restart(false); }

BodyDecoder::~BodyDecoder() = default;

bool BodyDecoder::Restart(bool raw) {
  stream_ = std::make_unique<Stream>();
  // gzip: its own header; deflate: zlib's, else (raw) none at all.
  const int windowBits = coding_ == ContentCoding::Gzip ? 15 + 16 : raw ? -15 : 15;
  stream_->Open = inflateInit2(&stream_->Z, windowBits) == Z_OK;
  if (!stream_->Open) problem_ = "the decoder could not start";
  return stream_->Open;
}

bool BodyDecoder::Decode(std::string_view bytes, const std::function<bool(std::string_view)>& take) {
  if (!stream_->Open) return false;
  std::array<char, kPieceBytes> piece;
  z_stream& z = stream_->Z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  while (!finished_ && (z.avail_in > 0)) {
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = static_cast<uInt>(piece.size());
    const int result = inflate(&z, Z_NO_FLUSH);
    if (result == Z_DATA_ERROR && !started_ && coding_ == ContentCoding::Deflate && z.total_out == 0) {
      // Bare deflate data: the same bytes again, without zlib's header.
      if (!Restart(true)) return false;
      started_ = true;
      return Decode(bytes, take);
    }
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      problem_ = std::string("the ") + (coding_ == ContentCoding::Gzip ? "gzip" : "deflate") +
                 " data is broken" + (z.msg != nullptr ? std::string(": ") + z.msg : std::string());
      return false;
    }
    const std::size_t made = piece.size() - z.avail_out;
    if (made > 0) {
      started_ = true;
      if (!take(std::string_view(piece.data(), made))) return true;
    }
    if (result == Z_STREAM_END) finished_ = true;
    if (result == Z_BUF_ERROR && made == 0) break;  // needs more input
  }
  return true;
}

}  // namespace velthorn
