// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <span>

namespace trailvane {

// What a screen reader says of one control, in UTF-8; an empty text leaves Qt's own.
struct ScreenReaderText {
    QWidget* Control = nullptr;
    const char* Name = "";         // empty where the control's caption already names it
    const char* Description = "";  // what it does, when that is not plain from its name
};

// Gives each control its accessible name and description.
inline void DescribeForScreenReaders(std::span<const ScreenReaderText> texts) {
    for (const ScreenReaderText& t : texts) {
        if (*t.Name != '\0') {
            t.Control->setAccessibleName(QString::fromUtf8(t.Name));
        }
        if (*t.Description != '\0') {
            t.Control->setAccessibleDescription(QString::fromUtf8(t.Description));
        }
    }
}

}  // namespace trailvane
