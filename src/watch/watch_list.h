// The watch list: an INI file in UTF-8 with one section a thread, [NAME] and its keys, each
// key a row of one table (its name and what it sets), so that a new key is one more row.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velthorn::watch {

struct WatchListThread {
  std::string Name;  // the section's name, UTF-8
  int Line = 0;      // of the section's heading, from 1
  std::string Url;   // the first page's address, "-1" where the page number stands
  // Each for this thread only. Paths (a layout file, a cookie file) relative in the file are
  // taken from the file's own folder; a built-in layout's name stays a name.
  std::optional<std::string> Layout;
  std::optional<std::string> CookiesFile;
  std::vector<std::string> Authors;
  std::optional<std::string> Grep;
  std::optional<int> EverySeconds;  // the least time between two of its rounds
  // How its requests ask the forum, in place of --delay, --user-agent and --proxy.
  std::optional<double> DelaySeconds;
  std::optional<std::string> UserAgent;
  std::optional<std::string> Proxy;
};

// A layout as a file names it: a built-in layout's name (or auto) as it is, a relative file
// name from `folder`.
std::string LayoutFromFolder(const std::string& value, const std::filesystem::path& folder);

// The names of the keys a section may hold, in the table's order, comma-separated.
std::string WatchListKeyNames();

// The threads of the list, in the file's order. Null with "FILE:LINE: what is wrong" in
// `problem` for a section or key given twice, an unknown key, a line that is neither, a key
// before the first section, a section without url, or a value its key refuses. `fileName` is
// how the file is named in the problem; `folder` the one relative paths are taken from.
std::optional<std::vector<WatchListThread>> ParseWatchList(std::string_view text, const std::string& fileName,
                                                           const std::filesystem::path& folder, std::string& problem);

// The list's text with a section for one more thread at its end, [NAME] with its url and, where
// given, its layout; every other line as it stands. Null with the problem for a list that does
// not read (as ParseWatchList says), a name it holds already, a name that cannot stand
// between [ and ], or an address that cannot be fetched.
std::optional<std::string> WithThreadAdded(std::string_view text, const std::string& fileName,
                                           const std::string& name, const std::string& url,
                                           const std::optional<std::string>& layout, std::string& problem);

// The list's text without thread NAME's section: its heading and the lines up to its last key;
// every other line, comments and empty lines after its keys included, as it stands. Null with
// the problem for a list that does not read or has no such thread.
std::optional<std::string> WithoutThread(std::string_view text, const std::string& fileName, const std::string& name,
                                         std::string& problem);

}  // namespace velthorn::watch
