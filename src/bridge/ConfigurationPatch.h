#pragma once

#include <string>

#include "platform/JsonFwd.h"

namespace wharfside::bridge {

// A configuration patch applied to a base configuration, both objects: every key of the patch must
// already be in the base, at every depth. Where both hold objects the two are merged the same way;
// anything else in the patch (null, an array, a scalar, an object over a non-object) replaces the
// base's value whole. Keys the patch does not name keep their base values. A key the base lacks
// throws MCPHostError "invalid_argument" "Unknown configuration field: " and the bare key (no path);
// a patch or base that is no object throws "Expected an object".
Json mergeConfigurationPatch(const Json& patch, const Json& base);

// Proves that a configuration an assistant asked for came through a native configuration type
// unchanged. `requested` is what was asked for, `actual` what the configuration wrote back; `path`
// names the requested value in messages ("configuration", then ".key" and "[index]" below it).
// Every key of a requested object must be in the actual one, unless it was asked for as null; keys
// only the actual object has are not compared. Arrays must have the same length and equal elements,
// numbers equal values and both or neither be booleans, strings equal texts, nulls null. The first
// difference throws MCPHostError "invalid_argument": "<path> is unsupported" for a missing key,
// "<path> was rejected by its native configuration" for anything else.
void validateConfigurationPatch(const Json& requested, const Json& actual, const std::string& path);

}  // namespace wharfside::bridge
