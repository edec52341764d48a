// Fuzz target: the JSON readers of the built-in layouts (Discourse, NodeBB, the Discuz! mobile
// pages). Input: a document and, at its end, a byte that picks the interface. A document
// that is no JSON is said so; any other gives posts and page numbers that make sense.
#include <array>

#include "fuzz/fuzz_input.h"
#include "posts/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velthorn::posts;
  velthorn::fuzz::FuzzInput input(data, size);
  static constexpr std::array<const char*, 3> kInterfaces = {"discourse", "nodebb", "discuz"};
  const JsonPostRules& rules = *BuiltInLayout(kInterfaces[input.TakeByte() % kInterfaces.size()])->Json;
  const JsonPosts posts = ReadJsonPosts(rules, input.TakeRest());
  FUZZ_CHECK(posts.Ran == posts.Failure.empty());
  if (!posts.Ran) FUZZ_CHECK(posts.Posts.empty());
  for (const auto& number : {posts.Numbers.Current, posts.Numbers.Last, posts.Numbers.PerPage}) {
    if (number) FUZZ_CHECK(*number >= 1 && *number <= 1'000'000'000);
  }
  return 0;
}
