// WC_COMPOSITECHECK: a base character followed by combining marks becomes one precomposed
// character where one exists, before the units are encoded.
#pragma once

#include <string>
#include <string_view>

#ifndef _WIN32
namespace standin {

// Marks that do not compose stay as they are, or are dropped with discardMarks (WC_DISCARDNS).
std::u16string ComposeCombiningSequences(std::u16string_view units, bool discardMarks);

}  // namespace standin
#endif
