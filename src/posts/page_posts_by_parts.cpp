// A match's place in the page is what the whole page's decoding gives it: the code page's
// length of every unit before it (SubjectOffsets), counted here part by part and summed in
// page order. The parts are read in waves of a few per thread, and each wave's posts moved
// into the page's in order before the next is read, so that only a wave's posts wait beside
// the page's and the threads' rooms are used again from wave to wave.
#include "posts/page_posts_by_parts.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/search_threads.h"
#include "engine/worker_pool.h"
#include "posts/page_parts.h"
#include "regex/subject_offsets.h"
#include "text/utf8.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::posts {

namespace {

constexpr std::size_t kOpeningLength = sizeof("<div id=\"") - 1;
// The parts of a wave for each thread: a few, so that the threads even out.
constexpr std::size_t kPartsPerThreadInAWave = 4;

// A match's place as the posts read it: past the page's end where it cannot be told (beyond
// the offsets' range), as the whole page's reading gives it.
std::size_t PlaceInPage(std::size_t bytes) {
  return std::min<std::size_t>(bytes, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));
}

// One part's posts as a thread makes them; the ids of OpeningIdAttribute wait for the part's
// place in the page.
struct PartPosts {
  std::vector<Post> Posts;
  std::vector<std::size_t> Starts;  // each match's start, in the code page's bytes of the part's units
  std::size_t Bytes = 0;            // the code page's bytes of all the part's units
  bool Failed = false;
  std::u16string Failure;

  void Clear() {
    Posts.clear();
    Starts.clear();
    Bytes = 0;
    Failed = false;
    Failure.clear();
  }
};

// Makes each match of a part into its post as the engine finds it.
class PostSink final : public engine::MatchSink {
 public:
  PostSink(const PostLayout& layout, PostIdentity identity, std::u16string_view text, PartPosts& into)
      : layout_(layout), identity_(identity), text_(text), into_(into) {}

  void Begin(int groupCount) override { groupCount_ = groupCount; }
  bool Take(const std::size_t* offsets) override {
    const PostMatch match{text_, offsets, groupCount_};
    Post& post = into_.Posts.emplace_back();
    for (std::size_t cell = 0; cell < kPostCells; ++cell) post.Cells[cell] = CellText(layout_, match, cell);
    if (identity_ == PostIdentity::OpeningIdAttribute) {
      into_.Starts.push_back(BytesUpTo(match.Start(0)));
    } else {
      post.Id = IdText(layout_, match);
      if (post.Id.empty()) post.Id = post.Cells[3];
    }
    return true;
  }
  // The code page's bytes of the units before `units`, counted on from the last place asked.
  std::size_t BytesUpTo(std::size_t units) {
    units = std::min(units, text_.size());
    cursorBytes_ += AnsiByteLength(text_.substr(cursorUnits_, units - cursorUnits_));
    cursorUnits_ = units;
    return cursorBytes_;
  }

 private:
  const PostLayout& layout_;
  PostIdentity identity_;
  std::u16string_view text_;
  PartPosts& into_;
  int groupCount_ = 0;
  std::size_t cursorUnits_ = 0;
  std::size_t cursorBytes_ = 0;
};

// The part's units, decoded into `room` (a byte gives at most one unit); a text the code page
// cannot be had for is empty, as the whole page's decoding gives it.
std::u16string_view DecodePart(std::string_view bytes, std::unique_ptr<char16_t[]>& room, std::size_t& roomUnits) {
  if (bytes.size() > roomUnits) {
    room.reset(new char16_t[bytes.size()]);  // not filled first
    roomUnits = bytes.size();
  }
  const std::ptrdiff_t decoded = com::DecodeAnsiInto(bytes, room.get());
  return {room.get(), decoded < 0 ? 0 : static_cast<std::size_t>(decoded)};
}

void ReadPart(const PostLayout& layout, PostIdentity identity, const engine::PreparedRun& run, std::string_view bytes,
              PartPosts& into) {
  std::unique_ptr<char16_t[]> room;
  std::size_t roomUnits = 0;
  const std::u16string_view text = DecodePart(bytes, room, roomUnits);
  PostSink sink(layout, identity, text, into);
  // Code page 936 maps characters of the Basic Multilingual Plane only: never a surrogate.
  if (!run.Stream(text, /*knownValidUtf16=*/true, sink, into.Failure)) {
    into.Failed = true;
    return;
  }
  if (identity == PostIdentity::OpeningIdAttribute) into.Bytes = sink.BytesUpTo(text.size());
}

PagePostsRead ReadByParts(const PostLayout& layout, std::string_view page, PostIdentity identity,
                          const engine::PreparedRun& run, const PostRowsSplit& split) {
  PagePostsRead read;
  const std::vector<std::size_t> starts = LinePartStarts(page, split.PartBytes);
  const std::size_t parts = starts.size() - 1;
  // Every cell's text is allocated by the thread that reads it: as many threads as rows take.
  const unsigned threads = std::min(PageThreads(page.size(), split), std::max(1u, engine::RowThreads()));
  const std::size_t waveParts = threads * kPartsPerThreadInAWave;
  std::vector<PartPosts> wave(std::min(waveParts, parts));
  std::size_t placeOfPart = 0;  // in the code page's bytes of the units before the part
  for (std::size_t first = 0; first < parts; first += waveParts) {
    const std::size_t count = std::min(waveParts, parts - first);
    engine::RunOnThreads(count, threads, [&](std::size_t index) {
      const std::size_t part = first + index;
      wave[index].Clear();
      ReadPart(layout, identity, run, page.substr(starts[part], starts[part + 1] - starts[part]), wave[index]);
    });
    for (std::size_t index = 0; index < count; ++index) {
      PartPosts& part = wave[index];
      if (part.Failed) {
        read.Failure = com::AnsiFromString(part.Failure);
        read.Posts = {};
        return read;
      }
      for (std::size_t post = 0; post < part.Posts.size(); ++post) {
        Post& taken = part.Posts[post];
        if (identity == PostIdentity::OpeningIdAttribute) {
          taken.Id = PostIdAt(page, PlaceInPage(placeOfPart + part.Starts[post]), taken.Cells);
        }
        read.Posts.push_back(std::move(taken));
      }
      placeOfPart += part.Bytes;
      part.Posts.clear();
    }
  }
  read.Ran = true;
  return read;
}

PagePostsRead ReadWhole(const PostLayout& layout, std::string_view page, PostIdentity identity,
                        const engine::SearchChoice& search) {
  const PageMatches matches(layout, page, search);
  PagePostsRead read;
  read.Ran = matches.Ran();
  read.Failure = matches.Failure();
  read.Posts.reserve(matches.Count());
  ForEachLayoutPost(matches, [&](LayoutPost& found) {
    Post& post = read.Posts.emplace_back(Post{std::move(found.Cells), std::move(found.Id)});
    if (identity == PostIdentity::OpeningIdAttribute) {
      post.Id = PostIdAt(page, found.Position < 0 ? page.size() : static_cast<std::size_t>(found.Position), post.Cells);
    } else if (post.Id.empty()) {
      post.Id = post.Cells[3];
    }
  });
  return read;
}

// Ends the run at its first match.
class FirstMatch final : public engine::MatchSink {
 public:
  void Begin(int) override {}
  bool Take(const std::size_t*) override {
    found_ = true;
    return false;
  }
  bool Found() const { return found_; }

 private:
  bool found_ = false;
};

}  // namespace

std::string PostIdAt(std::string_view page, std::size_t matchStart, const PostCells& cells) {
  if (matchStart < page.size() && page.size() - matchStart > kOpeningLength) {
    // The pattern allows no line break in the match, and an attribute value ends at its quote.
    const std::size_t from = matchStart + kOpeningLength;
    const std::size_t quote = page.find('"', from);
    if (quote != std::string_view::npos && quote > from) return TextToUtf8(Text(page.substr(from, quote - from)));
  }
  return cells[3];
}

PagePostsRead ReadPagePosts(const PostLayout& layout, std::string_view page, PostIdentity identity,
                            const engine::SearchChoice& search, const PostRowsSplit& split) {
  std::u16string failure;
  const std::unique_ptr<const engine::PreparedRun> run =
      engine::PreparedRun::Prepare(PatternUnits(layout), RunOptions(layout, search), failure);
  // A pattern that does not run fails as the whole page's search says.
  if (!run || !run->SearchesLinesApart()) return ReadWhole(layout, page, identity, search);
  return ReadByParts(layout, page, identity, *run, split);
}

std::optional<bool> FindsAPostByParts(const PostLayout& layout, std::string_view page) {
  std::u16string failure;
  const std::unique_ptr<const engine::PreparedRun> run =
      engine::PreparedRun::Prepare(PatternUnits(layout), RunOptions(layout, {}), failure);
  if (!run) return false;
  if (!run->SearchesLinesApart()) return std::nullopt;
  const std::vector<std::size_t> starts = LinePartStarts(page, kPartBytes);
  std::unique_ptr<char16_t[]> room;
  std::size_t roomUnits = 0;
  for (std::size_t part = 0; part + 1 < starts.size(); ++part) {
    const std::u16string_view text = DecodePart(page.substr(starts[part], starts[part + 1] - starts[part]), room, roomUnits);
    FirstMatch sink;
    if (!run->Stream(text, /*knownValidUtf16=*/true, sink, failure)) return false;
    if (sink.Found()) return true;
  }
  return false;
}

}  // namespace velthorn::posts
