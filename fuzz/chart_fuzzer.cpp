// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the image control as a chart file, then draws on whatever picture it
// shows, as the viewer does after opening a chart: lines from the input and lines reaching to the
// ends of the 32-bit range. A load either succeeds or keeps the old picture with a named error.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzInputFile.h"
#include "base/Errors.h"
#include "platform/TImage.h"

namespace {

using trailvane::PictureError;
using trailvane::TImage;
using trailvane::fuzzing::InputFile;
using trailvane::fuzzing::Require;

void IgnoreQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

std::int32_t ReadInt32(const std::uint8_t* bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return static_cast<std::int32_t>(value);
}

bool OnPicture(const QImage& picture, int x, int y) {
    return x >= 0 && y >= 0 && x < picture.width() && y < picture.height();
}

// Draws one line and checks that both of its ends that lie on the picture took the pen's colour.
void DrawLine(TImage& image, int x0, int y0, int x1, int y1) {
    image.MoveTo(x0, y0);
    image.LineTo(x1, y1);
    const QImage& picture = image.Picture();
    const QRgb pen = image.PenColor().rgb();
    for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
        if (OnPicture(picture, x, y)) {
            Require(picture.pixel(x, y) == pen, "a line includes both of its ends");
        }
    }
}

// Qt's decoder carries no coverage instrumentation, so on its own the fuzzer cannot tell one kind
// of picture from another. These branches on what the file's header declares give it that view, so
// inputs that reach a new kind of picture are kept and mutated further.
void NoteDeclaredKind(const QString& fileName) {
    QImageReader reader(fileName, "bmp");
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    volatile int kind = 0;
    switch (reader.imageFormat()) {
        case QImage::Format_Invalid:
            kind = 1;
            break;
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            kind = 2;
            break;
        case QImage::Format_Indexed8:
            kind = 3;
            break;
        case QImage::Format_RGB32:
            kind = 4;
            break;
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            kind = 5;
            break;
        case QImage::Format_RGB16:
        case QImage::Format_RGB555:
            kind = 6;
            break;
        case QImage::Format_RGB888:
            kind = 7;
            break;
        default:
            kind = 8;
            break;
    }
    for (const int extent : {size.width(), size.height()}) {
        if (extent <= 0) {
            kind = kind + 1;
        } else if (extent < 16) {
            kind = kind + 2;
        } else if (extent < 1024) {
            kind = kind + 3;
        } else if (extent < 16384) {
            kind = kind + 4;
        } else {
            kind = kind + 5;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(IgnoreQtMessages);
    static int argc = 1;
    static char name[] = "fuzz_chart";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const InputFile input("chart.bmp");
    // One control for the whole run, as in the window: each load replaces the picture before.
    static TImage* const image = [] {
        auto* control = new TImage;
        control->resize(641, 481);
        return control;
    }();

    input.Write(data, size);
    {
        const QImage previous = image->Picture();  // let go of before drawing, so none is copied
        const QString fileName = QString::fromStdString(input.Path().string());
        NoteDeclaredKind(fileName);
        try {
            image->LoadFromFile(fileName);
            Require(image->HasPicture() && image->PenColor() == QColor(Qt::black),
                    "a loaded chart starts with a black pen");
            Require(image->Picture().format() == QImage::Format_RGB32,
                    "a chart is drawn on in 32 bits");
        } catch (const PictureError& error) {
            Require(QString::fromUtf8(error.what()).contains(fileName), "the error names the file");
            Require(image->Picture().constBits() == previous.constBits(),
                    "a failed load keeps the picture shown");
        }
    }

    // The first drawing: a colour and a line from the input's last bytes, then the extremes.
    QColor pen(Qt::red);
    if (size >= 19) {
        const std::uint8_t* tail = data + size - 19;
        pen = QColor(tail[16], tail[17], tail[18]);
        image->SetPenColor(pen);
        DrawLine(*image, ReadInt32(tail), ReadInt32(tail + 4), ReadInt32(tail + 8),
                 ReadInt32(tail + 12));
    } else {
        image->SetPenColor(pen);
    }
    const QImage& picture = image->Picture();
    const int right = picture.width() - 1;
    const int bottom = picture.height() - 1;
    DrawLine(*image, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    DrawLine(*image, INT_MAX, INT_MIN, INT_MIN, INT_MAX);
    DrawLine(*image, -2000000000, bottom / 2, 2000000000, bottom / 2);
    DrawLine(*image, 0, 0, right, bottom);
    DrawLine(*image, right, 0, right, bottom);
    return 0;
}
