// The "Adodb.Stream" class: a byte stream that is written in binary mode and read back as
// text in a named charset; the charset names and decoders are the platform's
// (stream_charset.h). A name no decoder knows is refused, leaving the previous charset in
// force.
#include "winapi/com/stream_class.h"

#include <algorithm>
#include <string>

#include "winapi/com/member_name.h"
#include "winapi/com/stream_charset.h"

namespace com {

namespace {

constexpr std::int32_t kTypeBinary = 1;
constexpr std::int32_t kTypeText = 2;
constexpr std::int32_t kReadAll = -1;

class StreamObject final : public DispatchObject {
 public:
  bool GetProperty(std::string_view member, std::span<const Variant> arguments, Variant& result) override {
    if (!arguments.empty()) return false;
    if (SameName(member, "Type")) {
      result = type_;
    } else if (SameName(member, "Mode")) {
      result = mode_;
    } else if (SameName(member, "Charset")) {
      result = charsetLabel_;
    } else if (SameName(member, "State")) {
      result = std::int32_t{open_ ? 1 : 0};
    } else if (SameName(member, "Position") && open_) {
      result = static_cast<std::int32_t>(position_);
    } else if (SameName(member, "Size") && open_) {
      result = static_cast<std::int32_t>(bytes_.size());
    } else if (SameName(member, "EOS") && open_) {
      result = position_ >= bytes_.size();
    } else {
      return false;
    }
    return true;
  }

  bool PutProperty(std::string_view member, const Variant& value) override {
    if (SameName(member, "Type")) {
      const std::int32_t type = value.AsInt();
      if ((type != kTypeBinary && type != kTypeText) || (open_ && position_ != 0)) return false;
      type_ = type;
      return true;
    }
    if (SameName(member, "Mode")) {
      if (open_) return false;
      mode_ = value.AsInt();
      return true;
    }
    if (SameName(member, "Charset")) {
      if (open_ && position_ != 0) return false;
      const std::u16string label = value.AsString();
      std::string converter = ResolveCharset(label);
      if (converter.empty()) return false;
      charsetLabel_ = label;
      converter_ = std::move(converter);
      return true;
    }
    if (SameName(member, "Position")) {
      const std::int32_t position = value.AsInt();
      if (!open_ || position < 0 || static_cast<std::size_t>(position) > bytes_.size()) return false;
      position_ = static_cast<std::size_t>(position);
      return true;
    }
    return false;
  }

  bool CallMethod(std::string_view member, std::span<const Variant> arguments, Variant& result) override {
    if (SameName(member, "Open")) {
      if (open_) return false;
      open_ = true;
      bytes_.clear();
      position_ = 0;
      return true;
    }
    if (SameName(member, "Close")) {
      if (!open_) return false;
      open_ = false;
      bytes_.clear();
      bytes_.shrink_to_fit();
      position_ = 0;
      return true;
    }
    if (SameName(member, "Write")) {
      if (!open_ || type_ != kTypeBinary || arguments.size() != 1 || arguments[0].kind() != Variant::Kind::Bytes) {
        return false;
      }
      const std::string& bytes = arguments[0].AsBytes();
      bytes_.replace(position_, std::min(bytes.size(), bytes_.size() - position_), bytes);
      position_ += bytes.size();
      return true;
    }
    if (SameName(member, "ReadText")) {
      if (!open_ || type_ != kTypeText || arguments.size() > 1) return false;
      if (arguments.size() == 1 && arguments[0].AsInt() != kReadAll) return false;
      result = Decode(converter_, std::string_view(bytes_).substr(position_));
      position_ = bytes_.size();
      return true;
    }
    return false;
  }

 private:
  std::int32_t type_ = kTypeText;
  std::int32_t mode_ = 0;
  std::u16string charsetLabel_ = u"Unicode";
  std::string converter_ = ResolveCharset(u"Unicode");
  bool open_ = false;
  std::string bytes_;
  std::size_t position_ = 0;
};

}  // namespace

std::shared_ptr<DispatchObject> CreateStreamObject() { return std::make_shared<StreamObject>(); }

}  // namespace com
