// The Atom feed of watch: the newest posts, one entry each, in a file that also holds the
// feed's history: each round reads the entries back, puts the new ones in front, keeps the
// newest and replaces the file at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velthorn::watch {

inline constexpr std::size_t kDefaultFeedEntries = 200;

// Every text is UTF-8; characters that XML 1.0 forbids are left out when written.
struct FeedEntry {
  std::string Id;       // an IRI that names the post for good (FeedEntryId)
  std::string Title;    // the page's title
  std::string Link;     // the page's address
  std::string Updated;  // when watch saw the post first (FeedTime)
  std::string Author;   // empty: none
  std::string Content;  // the post as text
};

struct Feed {
  std::string Id;       // made once, when the feed is made, and kept
  std::string Title;
  std::string Updated;
  std::vector<FeedEntry> Entries;  // newest first
};

// The document of the feed, one element a line (line breaks inside texts written as
// references), so that ParseFeed can read it back exactly.
std::string FeedDocument(const Feed& feed);

// A feed that FeedDocument wrote; false with the reason for anything else.
bool ParseFeed(std::string_view document, Feed& feed, std::string& problem);

// The entry id of a post: the thread's address, its fragment replaced by the post's identity.
std::string FeedEntryId(std::string_view threadAddress, std::string_view postIdentity);

// The title of a post's entry: the page's title and the post's author, each cut to 1 KiB.
std::string FeedEntryTitle(std::string_view pageTitle, std::string_view author);

// A moment as Atom writes it, in UTC ("2024-05-01T12:00:10Z").
std::string FeedTime(std::chrono::system_clock::time_point moment);

// Reads the feed file (a new feed when there is none), puts `added` in front (given oldest
// first, as the posts stand on their pages; an entry whose id the feed has already is left
// out), keeps the newest `keep` and replaces the file, all under the file's lock (waiting up
// to `wait` for a run that holds it), so that runs sharing a feed lose none of each other's
// entries. A title or author of more than 1 KiB and a text of more than 1 MiB are cut and end
// in "…", and the oldest entries go where the file would pass the 64 MiB that are read back.
// False with the reason; a file that is not such a feed is left as it is, and so is one its
// name leads to through a link planted in a folder that others may write to.
bool AddToFeedFile(const std::string& file, const std::vector<FeedEntry>& added, std::size_t keep,
                   const std::string& updated, std::string& problem,
                   std::chrono::milliseconds wait = std::chrono::milliseconds(0));

}  // namespace velthorn::watch
