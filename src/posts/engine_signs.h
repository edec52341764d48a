// Which forum engine a page comes from, as --layout auto tells it: the generator its meta tag
// names, else the markers that engine's templates always write (for a JSON document, the
// members its interface always has).
#pragma once

#include <string>
#include <string_view>

namespace velthorn::posts {

// The built-in layout of the engine whose page this is ("discuz", "phpbb", ...); empty when
// the page names no engine and carries no engine's markers.
std::string EngineOfPage(std::u16string_view page);

// The engine's own name for a layout's name ("discuz": "Discuz!"); the name itself for another.
std::string EngineDisplayName(std::string_view layout);

// The same for a page as it was served, by its first MiB (where a page names its engine and
// its first post stands): a page of any size costs little to place.
std::string EngineOfPageBytes(std::string_view bytes);

// What EngineOfPage looks for, for the message of a page it cannot place.
std::string EngineSignsLookedFor();

}  // namespace velthorn::posts
