// The built-in layouts of the forum engines people read: Discuz! (its pages and its mobile
// interface), phpBB, vBulletin, XenForo, MyBB, SMF, Discourse and NodeBB (their JSON).
#pragma once

#include <vector>

#include "posts/layout.h"

namespace velthorn::posts {

// In the order their names are listed; each layout's Name is the engine's.
const std::vector<Layout>& EngineLayouts();

}  // namespace velthorn::posts
