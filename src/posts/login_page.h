// A forum's login page where the thread should be: a redirect to its login form, or a page
// that says the thread is for members who have logged in.
#pragma once

#include <string>

#include "seams/text_types.h"

namespace velthorn::posts {

// Why the response is a login page, for the thread's failure ("login required: ..."); empty
// when it is not one. `location` is the response's Location (a redirect not followed), `page`
// its text, asked only of a page that gave no posts: a thread page that a guest may read
// offers a login too. The words of every Chinese board tell such a page, and those of each
// built-in engine ("You must be logged-in to do that").
std::string LoginRequiredReason(const Text& location, const Text& page);

}  // namespace velthorn::posts
