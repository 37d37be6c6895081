// The picture behind the spectrum bars: a pale green vertical gradient with a
// darker green bottom row, 3 pixels wide so the board tiles it across.
#pragma once

#include "platform/ui/types.h"

namespace vd {

ui::Picture blankSpectrumPicture();

}  // namespace vd
