// The result objects of "VBScript.RegExp": the match collection that Execute returns, its
// match items and their SubMatches. All of them share one MatchResults; texts are made only
// when a member asks for one.
#pragma once

#include <memory>

#include "engine/regexp_match_results.h"
#include "winapi/com/automation.h"

namespace com {

// Members: "Count"; "Item"(index from 0) giving a match object.
std::shared_ptr<DispatchObject> CreateMatchCollection(std::shared_ptr<const engine::MatchResults> results);

}  // namespace com
