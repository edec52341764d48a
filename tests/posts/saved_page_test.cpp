// The end of a saved page's text: its first zero byte, wherever it lies (each place in a short
// text, after a run of bytes the quick scan takes whole, and in a large page looked through in
// parts side by side), and none where there is none.
#include "posts/saved_page.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/search_threads.h"

namespace velthorn::posts {
namespace {

TEST(SavedPage, TheTextEndsAtItsFirstZeroByte) {
  for (std::size_t size : {std::size_t{0}, std::size_t{15}, std::size_t{64}, std::size_t{300}}) {
    const std::string text(size, '\xFF');
    EXPECT_EQ(FirstZeroByte(text), std::string_view::npos) << size;
    for (std::size_t zero = 0; zero < size; ++zero) {
      std::string page = text;
      page[zero] = '\0';
      if (zero + 5 < size) page[zero + 5] = '\0';  // a later one changes nothing
      EXPECT_EQ(FirstZeroByte(page), zero) << size;
    }
  }
  for (unsigned threads : {1u, 4u}) {
    engine::SetSearchThreads(threads);
    std::string large(std::size_t{9} << 20, 'a');
    EXPECT_EQ(FirstZeroByte(large), std::string_view::npos);
    // Each earlier than the last.
    for (std::size_t zero : {large.size() - 1, large.size() / 2 + 3, std::size_t{1} << 21, std::size_t{5}}) {
      large[zero] = '\0';
      EXPECT_EQ(FirstZeroByte(large), zero) << threads << " threads";
    }
  }
  engine::SetSearchThreads(0);
}

}  // namespace
}  // namespace velthorn::posts
