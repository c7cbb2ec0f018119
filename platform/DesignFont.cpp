// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DesignFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace trailvane {

QFont DesignFont() {
    // "MS Sans Serif" 8 points is 11 pixels at 96 dpi; Liberation Sans has near metrics.
    const QStringList families = QFontDatabase::families();
    QFont font;
    for (const char* family : {"MS Sans Serif", "Liberation Sans", "Arial"}) {
        if (families.contains(QLatin1String(family))) {
            font.setFamily(QLatin1String(family));
            break;
        }
    }
    font.setPixelSize(11);
    return font;
}

}  // namespace trailvane
