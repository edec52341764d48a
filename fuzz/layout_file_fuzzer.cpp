// Fuzz target: the layout file reader, of both kinds. Input: the file's bytes. A file either
// gives a layout or names what is wrong; a layout it gives then reads a small thread page (or,
// for a JSON layout, a small document) with its pager and its address forms, which must end
// cleanly whatever its patterns and pointers are.
#include "fuzz/fuzz_input.h"
#include "posts/layout_file.h"
#include "posts/layout_page.h"
#include "posts/page_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velthorn::fuzz::FuzzInput input(data, size);
  const std::string file = input.TakeRest();
  std::string problem;
  const std::optional<velthorn::posts::Layout> layout = velthorn::posts::ParseLayoutFile(file, "fuzz.ini", problem);
  FUZZ_CHECK(layout.has_value() == problem.empty());
  if (!layout) return 0;
  const velthorn::Text page =
      layout->Json ? velthorn::Text(R"({"posts": [{"id": 71, "name": "a", "html": "x<br>y &amp; z"}], "p": {"n": 2},)"
                                    R"( "stream": [3, 71, 9], "a": [[1], {"b": "c"}]})")
                   : "<li class=\"post\" id=\"p71\"><b>a</b> 2024\n<div>x<br>y &amp; z</div></li> < 3){ "
                     "<div class=\"pg\"><a href=\"t-2.html\">2</a></div>";
  const std::optional<velthorn::posts::LayoutPage> read = velthorn::posts::ReadLayoutPage(*layout, page, std::nullopt);
  FUZZ_CHECK(read.has_value());
  for (const auto& number : {read->Numbers.Current, read->Numbers.Last, read->Numbers.PerPage}) {
    if (number) FUZZ_CHECK(*number >= 1);
  }
  const velthorn::posts::LastPageFound last = velthorn::posts::FindLastPage(*layout, "http://f/t-1.html?page=1", page);
  if (last.Number) FUZZ_CHECK(*last.Number >= 1);
  velthorn::posts::PageAddress(*layout, "http://f/t-1.html?page=1&start=0", 2, read->Numbers.PerPage);
  return 0;
}
