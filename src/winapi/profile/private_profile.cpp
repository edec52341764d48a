// Private-profile-string lookup: splits the text into lines, finds the section and the key
// and trims the value as the system reader does.
#include "winapi/profile/private_profile.h"

#include "winapi/profile/profile_text.h"

#include <algorithm>

namespace profile {

namespace {
bool IsProfileSpace(unsigned char byte) { return byte <= 0x20; }
}  // namespace

std::string_view WithoutLeadingProfileSpaces(std::string_view name) {
  while (!name.empty() && IsProfileSpace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  return name;
}

namespace {

std::string_view TrimSpaces(std::string_view text) {
  text = WithoutLeadingProfileSpaces(text);
  while (!text.empty() && IsProfileSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Folds Latin letters only, and steps over both bytes of a double-byte character so that a
// trail byte that happens to be a letter code keeps its meaning.
bool SameName(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const auto a = static_cast<unsigned char>(left[i]);
    const auto b = static_cast<unsigned char>(right[i]);
    if (a >= 0x80) {
      if (a != b || i + 1 >= left.size() || left[i + 1] != right[i + 1]) return false;
      ++i;
      continue;
    }
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    if (lower(a) != lower(b)) return false;
  }
  return true;
}

// The longest prefix of at most `limit` bytes that does not cut a double-byte character.
std::string_view CutAtCharacter(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t width = static_cast<unsigned char>(text[end]) >= 0x80 && end + 1 < text.size() ? 2 : 1;
    if (end + width > limit) break;
    end += width;
  }
  return text.substr(0, end);
}

std::string_view RemoveQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::string FindProfileValueInText(std::string_view text, std::string_view section, std::string_view key) {
  section = TrimSpaces(section);
  key = TrimSpaces(key);
  if (section.empty() || key.empty()) return {};

  bool inSection = false;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    std::string_view line = TrimSpaces(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    if (line.starts_with('[')) {
      // Only the first section of that name counts: the key is not looked for further on.
      if (inSection) return {};
      const std::size_t close = line.find(']');
      inSection = SameName(TrimSpaces(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)), section);
      continue;
    }
    if (!inSection || line.empty() || line.front() == ';') continue;
    const std::size_t equals = line.find('=');
    if (!SameName(TrimSpaces(line.substr(0, equals)), key)) continue;
    if (equals == std::string_view::npos) return {};
    std::string value(CutAtCharacter(RemoveQuotes(TrimSpaces(line.substr(equals + 1))), kMaxValueBytes));
    // The system reader hands back a zero-terminated string: a zero byte in the file ends it.
    value.resize(std::min(value.find('\0'), value.size()));
    return value;
  }
  return {};
}

std::string FindProfileValue(std::string_view fileBytes, std::string_view section, std::string_view key) {
  std::string problem;
  const std::optional<std::string> text = ProfileText(fileBytes, problem);
  return text ? FindProfileValueInText(*text, section, key) : std::string();
}

}  // namespace profile
