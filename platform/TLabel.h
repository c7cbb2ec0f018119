// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace trailvane {

// A label that sizes its width to its text, like the design's auto-sized labels.
class TLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) {
        if (caption == text()) {
            return;
        }
        setText(caption);
        AutoSize();
    }

    void AutoSize() { resize(sizeHint().width(), height()); }
};

}  // namespace trailvane
