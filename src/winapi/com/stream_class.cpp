// Placeholder until the stream class over ICU exists: creation fails, as for a missing class.
#include "winapi/com/stream_class.h"

namespace com {
std::shared_ptr<DispatchObject> CreateStreamObject() { return nullptr; }
}  // namespace com
