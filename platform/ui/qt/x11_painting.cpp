/*
 * Sets QT_XCB_NO_MITSHM to 1 unless the environment already sets it.
 */
#include "platform/ui/qt/x11_painting.h"

#include <QByteArray>
#include <QtGlobal>

namespace vd::ui {

void paintWithoutSharedMemory() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", QByteArray("1"));
}

}  // namespace vd::ui
