// Where an element of a page ends: the closing tag that matches an opening one, elements of
// the same name inside it counted, so that a post's text keeps its quotes and code blocks
// (a <div> inside a <div>) however a theme or a browser lays them out.
#pragma once

#include <cstddef>
#include <string_view>

namespace velthorn::posts {

// The name of the element whose opening tag ends just before `end` (the '>' at end - 1),
// in lower case; empty when no opening tag ends there (a closing tag, "/>", no tag at all).
std::u16string ElementNameBefore(std::u16string_view page, std::size_t end);

// Where the content of element `name` (lower case) that starts at `contentStart`, just after
// its opening tag, ends: the start of its matching closing tag. Comments, scripts and styles
// inside are stepped over. npos when the page ends first.
std::size_t ElementContentEnd(std::u16string_view page, std::size_t contentStart, std::u16string_view name);

}  // namespace velthorn::posts
