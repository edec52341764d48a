// ShowPosts: the posts of a thread page as rows of the main window's list 超级列表框1, one row
// per post and its four fields in the four columns, or a message box when there is none.
#pragma once

#include <cstdint>
#include <string_view>

#include "seams/text_types.h"

namespace velthorn {

// The pattern of one post as stored: "#引号" stands for each double-quote character.
const Text& PostPattern();

// The two messages: "获取失败，请检查网址是否有误！" (the pattern did not run) and
// "获取失败，请检查网址是否有误！数量：0" (no post); code page 936.
const Text& FetchFailedMessage();
const Text& NoPostsMessage();

// Appends one row per post to 超级列表框1 through Window() and gives the number of rows
// added; 0 after showing "获取失败，请检查网址是否有误！" (no engine, or the run failed) or
// "获取失败，请检查网址是否有误！数量：0" (no post). A list that can take no more rows ends the
// filling: the rows it took stay and their count is given.
// The page is only read, so a view of it will do.
std::int32_t ShowPosts(std::string_view PageText);

}  // namespace velthorn
