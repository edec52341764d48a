// nlohmann JSON parses without exceptions; pointers are checked when a layout is made, so
// that looking one up cannot throw either, and a document of any shape only lacks fields.
#include "posts/json_posts.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "text/markup_text.h"

namespace velthorn::posts {

namespace {

using Json = nlohmann::json;

// The value at `pointer`; null when the layout names none or the document has none there.
const Json* At(const Json& value, const std::string& pointer) {
  if (pointer.empty()) return nullptr;
  const Json::json_pointer path(pointer);
  if (!value.contains(path)) return nullptr;
  return &value[path];
}

std::string TextOf(const Json* value) {
  if (value == nullptr) return {};
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number_integer() || value->is_number_unsigned()) return value->dump();
  if (value->is_number_float()) return value->dump(-1, ' ', false, Json::error_handler_t::replace);
  return {};
}

std::optional<long long> NumberOf(const Json* value) {
  const std::string text = TextOf(value);
  std::u16string digits(text.begin(), text.end());
  return PageNumberOf(digits);
}

long long Pages(long long posts, long long perPage) {
  return std::clamp((posts + perPage - 1) / perPage, 1LL, kHighestPage);
}

void ReadNumbers(const JsonPostRules& rules, const Json& document, const std::vector<PostFields>& posts,
                 PageNumbers& numbers) {
  numbers.Current = NumberOf(At(document, rules.CurrentPage));
  numbers.Last = NumberOf(At(document, rules.LastPage));
  numbers.PerPage = NumberOf(At(document, rules.PerPage));
  if (!numbers.PerPage && rules.DefaultPerPage > 0) numbers.PerPage = rules.DefaultPerPage;
  if (!numbers.PerPage) return;
  if (const Json* stream = At(document, rules.Stream); stream && stream->is_array()) {
    if (!numbers.Last) numbers.Last = Pages(static_cast<long long>(stream->size()), *numbers.PerPage);
    if (!numbers.Current && !posts.empty()) {
      for (std::size_t place = 0; place < stream->size(); ++place) {
        if (TextOf(&(*stream)[place]) != posts.front().Id) continue;
        numbers.Current = static_cast<long long>(place) / *numbers.PerPage + 1;
        break;
      }
    }
  }
  if (!numbers.Last) {
    if (std::optional<long long> count = NumberOf(At(document, rules.PostCount))) {
      numbers.Last = Pages(*count, *numbers.PerPage);
    } else if (const Json* replies = At(document, rules.ReplyCount)) {
      const std::string text = TextOf(replies);
      if (text == "0") {
        numbers.Last = 1;
      } else if (std::optional<long long> count = NumberOf(replies)) {
        numbers.Last = Pages(*count + 1, *numbers.PerPage);
      }
    }
  }
}

}  // namespace

bool IsUsableJsonPointer(std::string_view pointer, std::string& problem) {
  if (!pointer.empty() && pointer.front() != '/') {
    problem = "a JSON pointer starts with \"/\" (\"/posts\", \"/post_stream/posts\")";
    return false;
  }
  for (std::size_t at = 0; at < pointer.size(); ++at) {
    if (pointer[at] == '~' && (at + 1 == pointer.size() || (pointer[at + 1] != '0' && pointer[at + 1] != '1'))) {
      problem = "\"~\" in a JSON pointer is written ~0 (and \"/\" inside a name ~1)";
      return false;
    }
  }
  // A token of digits may index an array: nlohmann JSON refuses one beyond its index type.
  std::size_t digits = 0;
  for (const char c : pointer) {
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits > 9) {
      problem = "a number in a JSON pointer has more than 9 digits";
      return false;
    }
  }
  return true;
}

JsonPosts ReadJsonPosts(const JsonPostRules& rules, std::string_view document) {
  JsonPosts read;
  const Json parsed = Json::parse(document.begin(), document.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    read.Failure = "the page is not a JSON document";
    return read;
  }
  read.Ran = true;
  if (const Json* list = At(parsed, rules.Posts); list && list->is_array()) {
    read.Posts.reserve(list->size());
    for (const Json& post : *list) {
      PostFields fields;
      fields.Id = TextOf(At(post, rules.Id));
      for (std::size_t field = 0; field < kPostFieldCount; ++field) {
        std::string value = TextOf(At(post, rules.Fields[field]));
        fields.Values[field] = rules.Markup[field] ? MarkupAsPlainText(value) : std::move(value);
      }
      read.Posts.push_back(std::move(fields));
    }
  }
  ReadNumbers(rules, parsed, read.Posts, read.Numbers);
  return read;
}

}  // namespace velthorn::posts
