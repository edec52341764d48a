// The cookie text (items "name=value" joined by "; ") and MergeCookies, which folds the
// cookies a response sets into the cookie text of the caller.
#pragma once

#include "seams/text_types.h"

namespace velthorn {

// Folds NewCookies into Cookies: the new cookies first, in their order, then the old ones
// they do not name; items ending in "=deleted" and repeated items are dropped. Both
// variables are rewritten (all spaces removed from NewCookies); returns the new Cookies.
Text MergeCookies(Text& Cookies, Text& NewCookies);

// The bytes before the item's first "=" (the whole item without one), spaces trimmed.
Text CookieName(const Text& item);

// True when some item of the list has that name (exact, case-sensitive).
bool HasCookieNamed(const TextList& items, const Text& name);

// The items of the text without repeats, in first-seen order, joined by the separator.
Text RemoveDuplicateItems(const Text& text, const Text& separator);

// 1-based index of the first item equal to the text, or -1.
int IndexOfItem(const TextList& items, const Text& text);

}  // namespace velthorn
