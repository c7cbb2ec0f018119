// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared helpers of the window tests: a fresh shown window with scripted dialogs, files written
// into a temporary folder, and pixel checks on the pictures of the two image controls.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <vector>

#include "app/Unit1.h"
#include "model/MeteorRecord.h"
#include "picture/QtStrings.h"
#include "platform/TImage.h"
#include "platform/TLabel.h"
#include "platform/TTabbedNotebook.h"
#include "platform/TTrackBar.h"
#include "support/PictureCompare.h"
#include "support/ScriptedInteraction.h"

namespace trailvane::support {

inline const QString OnlyBmp = QStringLiteral("Поддерживается только формат BMP");
inline const QString NoChart = QStringLiteral("Рисунок не загружен");
inline const QString DesignDate = QStringLiteral("дд.мм");

inline const QColor ChartGrey(40, 40, 40);
inline const QColor White(255, 255, 255);
inline const QColor Black(0, 0, 0);

inline void Click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton);
}

// One window per test, so every test starts from the state of a fresh run.
struct Window {
    ScriptedInteraction ui;
    TForm1 form{ui};

    [[nodiscard]] bool Show() {
        form.show();
        return QTest::qWaitForWindowExposed(&form);
    }

    // Switches pages by clicking the tab, as the user does.
    void ShowPage(int index) {
        QTabBar* const tabs = form.TabbedNotebook1->TabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }

    // The screen position that maps onto the given chart pixel.
    QPoint CursorFor(QPoint chart) const {
        return {form.Left() + TForm1::ChartOrigin.X + chart.x(),
                form.Top() + TForm1::ChartOrigin.Y + chart.y()};
    }
};

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A plain chart of one colour, stored as a 24-bit BMP.
inline bool WriteChart(const QString& path, QColor colour = ChartGrey, QSize size = {641, 481}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "BMP");
}

inline QImage ChartImage(QColor colour = ChartGrey, QSize size = {641, 481}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QByteArray DataFileBytes(const std::vector<MeteorRecord>& records) {
    QByteArray bytes = "Trailvane file\r\n";
    for (const MeteorRecord& r : records) {
        for (const int value : {r.StartX, r.StartY, r.EndX, r.EndY, r.Day, r.Month, r.Year}) {
            bytes += QByteArray::number(value) + "\r\n";
        }
    }
    return bytes;
}

// A shown window on its viewer page, with a folder for its files.
struct ViewerWindow : Window {
    QTemporaryDir Dir;

    [[nodiscard]] bool Start() {
        if (!Dir.isValid() || !Show()) {
            return false;
        }
        ShowPage(1);
        return form.Button4->isVisible() && form.Image2->isVisible();
    }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // Opens a file through the viewer's dialog (nullopt: cancels it); a colour dialog that no
    // answer was queued for counts as cancelled.
    void Open(std::optional<QString> path, std::optional<QColor> colour = std::nullopt) {
        ui.QueueFile(std::move(path));
        if (colour) {
            ui.QueueColor(colour);
        }
        Click(form.Button4);
    }

    [[nodiscard]] bool OpenChart(QColor colour = ChartGrey) {
        if (!WriteChart(Path("chart.bmp"), colour)) {
            return false;
        }
        Open(Path("chart.bmp"));
        return form.Image2->HasPicture() && !form.State().Loaded.ChartPath.empty();
    }

    [[nodiscard]] bool OpenData(const std::vector<MeteorRecord>& records,
                                std::optional<QColor> colour = std::nullopt,
                                const QString& name = QStringLiteral("night.tvd")) {
        if (!WriteBytes(Path(name), DataFileBytes(records))) {
            return false;
        }
        Open(Path(name), colour);
        return !form.State().Loaded.DataFilePath.empty();
    }
};

inline QColor PixelColor(const TImage* image, int x, int y) {
    return QColor(image->Picture().pixel(x, y));
}

// Whether every pixel of the horizontal run from (x0, y) to (x1, y) has the colour.
inline bool RowIs(const TImage* image, int x0, int x1, int y, QColor colour) {
    for (int x = x0; x <= x1; ++x) {
        if (PixelColor(image, x, y) != colour) {
            return false;
        }
    }
    return true;
}

inline bool HorizontalTrailIs(const TImage* image, const MeteorRecord& r, QColor colour) {
    return r.StartY == r.EndY &&
           RowIs(image, std::min(r.StartX, r.EndX), std::max(r.StartX, r.EndX), r.StartY, colour);
}

inline int CountPixels(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += QColor(image.pixel(x, y)) == colour ? 1 : 0;
        }
    }
    return count;
}

}  // namespace trailvane::support

Q_DECLARE_METATYPE(trailvane::MeteorRecord)
Q_DECLARE_METATYPE(std::vector<trailvane::MeteorRecord>)
