// Fuzz target: the layout file reader. Input: the file's bytes. A file either gives a layout
// or names what is wrong; a layout it gives then runs over a small thread page, its pager and
// its address forms, which must end cleanly whatever its patterns are.
#include "fuzz/fuzz_input.h"
#include "posts/layout_file.h"
#include "posts/page_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velthorn::fuzz::FuzzInput input(data, size);
  const std::string file = input.TakeRest();
  std::string problem;
  const std::optional<velthorn::posts::Layout> layout = velthorn::posts::ParseLayoutFile(file, "fuzz.ini", problem);
  FUZZ_CHECK(layout.has_value() == problem.empty());
  if (!layout) return 0;
  const velthorn::Text page =
      "<li class=\"post\" id=\"p71\"><b>a</b> 2024\n<div>x<br>y &amp; z</div></li> < 3){ <div class=\"pg\">"
      "<a href=\"t-2.html\">2</a></div>";
  const velthorn::posts::LayoutPosts posts = velthorn::posts::FindLayoutPosts(layout->Posts, page);
  for (const velthorn::posts::LayoutPost& post : posts.Posts) FUZZ_CHECK(post.Position >= 0);
  const velthorn::posts::LastPageFound last = velthorn::posts::FindLastPage(*layout, "http://f/t-1.html?page=1", page);
  if (last.Number) FUZZ_CHECK(*last.Number >= 1);
  velthorn::posts::PageAddress(*layout, "http://f/t-1.html?page=1", 2);
  return 0;
}
