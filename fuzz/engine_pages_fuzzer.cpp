// Fuzz target: the built-in layouts' readers of the engines' HTML pages. Input: a page (UTF-8)
// and, at its end, a byte that picks the engine. Every post has an id, every page number is
// one a forum serves, and no page of any shape crashes or stalls them.
#include <array>

#include "engine/utf_conversion.h"
#include "fuzz/fuzz_input.h"
#include "posts/layout.h"
#include "posts/unit_search.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velthorn::posts;
  velthorn::fuzz::FuzzInput input(data, size);
  static constexpr std::array<const char*, 6> kEngines = {"phpbb", "vbulletin", "xenforo", "mybb", "smf", "discuz"};
  const char* engine = kEngines[input.TakeByte() % kEngines.size()];
  const std::u16string page = engine::UnitsFromUtf8(input.TakeRest());
  const Layout& layout = *BuiltInLayout(engine);
  const HtmlPosts posts = ReadHtmlPosts(*layout.Html, page);
  FUZZ_CHECK(posts.Ran);
  for (const PostFields& post : posts.Posts) FUZZ_CHECK(!post.Id.empty());
  PageNumbers numbers;
  std::string failure;
  FUZZ_CHECK(ReadPageNumbers(*layout.Pager, SearchText(page), numbers, failure));
  for (const auto& number : {numbers.Current, numbers.Last, numbers.PerPage}) {
    if (number) FUZZ_CHECK(*number >= 1 && *number <= 1'000'000'000);
  }
  if (numbers.Current && numbers.Last) FUZZ_CHECK(*numbers.Current <= *numbers.Last);
  return 0;
}
