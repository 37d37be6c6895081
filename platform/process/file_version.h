// The file version of an executable. Linux executables carry no version
// record, so each of ours embeds a marker (version_marker.cpp) that is found
// by scanning the file's bytes; the file is never run.
#pragma once

#include <string>
#include <string_view>

namespace vd::process {

// The version that the executable at `path` carries; empty when the file is
// missing or unreadable or holds no marker.
std::string fileVersion(const std::string& path);

// The bytes of a marker naming `version` (printable ASCII, no "]"), as an
// executable built with that version carries them; for making fixtures.
std::string versionMarker(std::string_view version);

}  // namespace vd::process
