// The message is taken 64 bytes at a time, the last block padded with a one bit, zeros and
// the length in bits, as the standard lays it down.
#include "text/sha256.h"

#include <array>
#include <cstdint>

namespace velthorn {

namespace {

// Bytes are gathered in a 64-byte buffer, and each full buffer is folded into eight 32-bit state
// words; closing the message pads the last block and prints the state. Sha256Hex does this with
// one Update and one Hex on a fresh object. The buffer, its fill and the byte count carry over
// between Update calls, so a message may come in pieces. Hex pads that same buffer and state, so
// an object gives one digest and takes no bytes afterwards.
constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// bits must lie in 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
constexpr std::uint32_t RotateRight(std::uint32_t value, int bits) { return (value >> bits) | (value << (32 - bits)); }

class Sha256 {
 public:
  void Update(std::string_view bytes) {
    for (const char c : bytes) {
      block_[filled_++] = static_cast<unsigned char>(c);
      // Folding at once keeps filled_ below 64 between calls, which Hex relies on to store its
      // 0x80 byte.
      if (filled_ == block_.size()) Compress();
    }
    length_ += bytes.size();
  }

  std::string Hex() {
    const std::uint64_t bits = length_ * 8;
    block_[filled_++] = 0x80;
    // The length needs bytes 56 to 63. A 55-byte message stands at exactly 56 after the 0x80 and
    // fits; a 56-byte one stands at 57, so this block is filled with zeros and the length goes
    // into a further one.
    if (filled_ > 56) {
      while (filled_ < block_.size()) block_[filled_++] = 0;
      Compress();
    }
    while (filled_ < 56) block_[filled_++] = 0;
    for (int shift = 56; shift >= 0; shift -= 8) block_[filled_++] = static_cast<unsigned char>(bits >> shift);
    Compress();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint32_t word : state_) {
      // Highest four bits first, so each word gives eight digits with its leading zeros.
      for (int shift = 28; shift >= 0; shift -= 4) hex += kDigits[(word >> shift) & 0xF];
    }
    return hex;
  }

 private:
  void Compress() {
    std::array<std::uint32_t, 64> schedule{};
    for (std::size_t word = 0; word < 16; ++word) {
      // The first byte is the highest, whatever the machine's own byte order: 0x61 0x62 0x63 0x80
      // gives 0x61626380.
      schedule[word] = std::uint32_t{block_[4 * word]} << 24 | std::uint32_t{block_[4 * word + 1]} << 16 |
                       std::uint32_t{block_[4 * word + 2]} << 8 | std::uint32_t{block_[4 * word + 3]};
    }
    for (std::size_t word = 16; word < 64; ++word) {
      const std::uint32_t s0 =
          RotateRight(schedule[word - 15], 7) ^ RotateRight(schedule[word - 15], 18) ^ (schedule[word - 15] >> 3);
      const std::uint32_t s1 =
          RotateRight(schedule[word - 2], 17) ^ RotateRight(schedule[word - 2], 19) ^ (schedule[word - 2] >> 10);
      schedule[word] = schedule[word - 16] + s0 + schedule[word - 7] + s1;
    }
    std::array<std::uint32_t, 8> v = state_;
    for (std::size_t round = 0; round < 64; ++round) {
      const std::uint32_t s1 = RotateRight(v[4], 6) ^ RotateRight(v[4], 11) ^ RotateRight(v[4], 25);
      const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
      const std::uint32_t first = v[7] + s1 + choice + kRoundConstants[round] + schedule[round];
      const std::uint32_t s0 = RotateRight(v[0], 2) ^ RotateRight(v[0], 13) ^ RotateRight(v[0], 22);
      const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      const std::uint32_t second = s0 + majority;
      // The right side is built whole from the old values before v changes.
      v = {first + second, v[0], v[1], v[2], v[3] + first, v[4], v[5], v[6]};
    }
    for (std::size_t word = 0; word < 8; ++word) state_[word] += v[word];
    filled_ = 0;
  }

  std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<unsigned char, 64> block_{};
  std::size_t filled_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  Sha256 digest;
  digest.Update(bytes);
  return digest.Hex();
}

}  // namespace velthorn
