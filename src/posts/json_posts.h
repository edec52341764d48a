// The posts of a JSON document (the thread interfaces of Discourse, NodeBB and the Discuz!
// mobile pages), found by JSON pointers: where the list of posts is, and inside each post
// where its id and each field are.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "posts/page_numbers.h"
#include "posts/post_field.h"

namespace velthorn::posts {

struct JsonPostRules {
  std::string Posts = {};  // the pointer to the array of posts ("/post_stream/posts")
  std::string Id = {};     // inside a post
  std::array<std::string, kPostFieldCount> Fields = {};  // inside a post; empty: the layout gives none
  std::array<bool, kPostFieldCount> Markup = {};         // fields whose value is HTML, read without its markup
  // Page numbers, each a pointer into the document; empty where it has none.
  std::string CurrentPage = {};
  std::string LastPage = {};
  std::string PostCount = {};   // every post of the thread, for the last page with the posts per page
  std::string ReplyCount = {};  // the same without the first post
  std::string PerPage = {};     // posts on a full page
  long long DefaultPerPage = 0;
  // Every post's id in thread order: the first post's place there tells the page shown.
  std::string Stream = {};
};

struct JsonPosts {
  bool Ran = false;     // false: the document is not JSON, and Failure says why
  std::string Failure;  // UTF-8
  std::vector<PostFields> Posts;
  PageNumbers Numbers;
};

// `document` in UTF-8. Values are taken as they are: a string as it stands, a number in
// digits; any other kind of value is no text.
JsonPosts ReadJsonPosts(const JsonPostRules& rules, std::string_view document);

// Whether `pointer` is one a layout can use: JSON pointer syntax ("" or "/a/0/b", "~0" for
// "~" and "~1" for "/"), no array index too long to be one. False with the reason.
bool IsUsableJsonPointer(std::string_view pointer, std::string& problem);

}  // namespace velthorn::posts
