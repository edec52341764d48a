// WC_COMPOSITECHECK: a base character followed by combining marks becomes one precomposed
// character where one exists, before the units are encoded.
#pragma once

#include <string>
#include <string_view>

#ifndef _WIN32
namespace standin {

// True when the units hold a combining mark, the only case where composing changes them.
bool HasCombiningMarks(std::u16string_view units);

// Marks that do not compose stay as they are, or are dropped with discardMarks (WC_DISCARDNS).
std::u16string ComposeCombiningSequences(std::u16string_view units, bool discardMarks);

}  // namespace standin
#endif
