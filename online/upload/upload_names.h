// The names an uploaded file travels under: the base name and extension the
// server files it by, and the server file name made from the local time.
#pragma once

#include "common/datetime.h"

#include <set>
#include <string>

namespace vd::online {

// From the first "." of the file name to its end, the dot included
// (".final.mp3"); empty for a name without ".".
std::string uploadExtension(const std::string& path);
// The file name with every occurrence of the extension taken out ("mix").
std::string uploadBaseName(const std::string& path);
// Year, month, day, hour, minute and second without leading zeros, then the
// extension: 2014-12-05 09:03:07 and ".mp3" give "2014125937.mp3".
std::string timeStampName(const DateTime& at, const std::string& extension);

// Server file names for one run: a name already given waits until the clock
// gives another, so two files never share one.
class ServerFileNames {
public:
    std::string next(const std::string& extension);

private:
    std::set<std::string> given_;
};

}  // namespace vd::online
