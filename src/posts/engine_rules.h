// The built-in layouts' rules for the engines' HTML pages.
#pragma once

#include <string_view>

#include "posts/html_posts.h"
#include "posts/json_posts.h"
#include "posts/page_numbers.h"

namespace velthorn::posts {

struct EngineRules {
  HtmlPostRules Posts;
  PagerRules Pager;
};

// The rules of that engine ("phpbb", "vbulletin", "xenforo", "mybb", "smf", "discuz"); null for another name.
const EngineRules* EngineRulesFor(std::string_view engine);

// The rules of the JSON interfaces: "discourse" (/t/ID.json), "nodebb" (/api/topic/ID) and
// "discuz" (its mobile pages, api/mobile/index.php?module=viewthread); null for another name.
const JsonPostRules* JsonRulesFor(std::string_view engine);

}  // namespace velthorn::posts
