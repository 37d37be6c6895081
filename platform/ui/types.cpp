/*
 * Decodes image bytes into a Picture held as ARGB32, or gives an empty Picture for empty or
 * unreadable bytes.
 */
#include "platform/ui/types.h"

namespace vd::ui {

Picture Picture::fromBytes(std::string_view bytes) {
    QImage image;
    if (bytes.empty() ||
        !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
        return Picture();
    return Picture(image.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace vd::ui
