#include "platform/TImage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "model/Errors.h"

namespace trailvane {

namespace {

QString ReasonText(const QImageReader& reader, const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists()) {
        return QStringLiteral("нет такого файла");
    }
    if (info.isDir()) {
        return QStringLiteral("это папка, а не файл");
    }
    if (!info.isFile()) {
        return QStringLiteral("это не обычный файл");
    }
    if (!info.isReadable()) {
        return QStringLiteral("нет прав на чтение");
    }
    switch (reader.error()) {
        case QImageReader::DeviceError:
            return QStringLiteral("файл не удаётся прочитать");
        case QImageReader::InvalidDataError:
        case QImageReader::UnsupportedFormatError:
            return QStringLiteral("это не рисунок BMP, или он повреждён");
        default:
            return QStringLiteral("рисунок слишком велик или повреждён");
    }
}

// Floor division for a positive divisor.
std::int64_t FloorDiv(__int128 numerator, __int128 divisor) {
    __int128 q = numerator / divisor;
    if ((numerator % divisor) != 0 && numerator < 0) {
        --q;
    }
    return static_cast<std::int64_t>(q);
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::LoadFromFile(const QString& fileName) {
    QImageReader reader(fileName, "bmp");
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    QImage image;
    // Only a regular file is opened: opening a pipe waits for a writer that may never come.
    const QFileInfo info(fileName);
    if ((info.exists() && !info.isFile()) || !reader.read(&image)) {
        throw PictureError(QStringLiteral("Не удалось открыть рисунок «%1»: %2.")
                               .arg(fileName, ReasonText(reader, fileName))
                               .toStdString());
    }
    // Palette and one-bit pictures cannot be painted on directly.
    m_picture = image.convertToFormat(QImage::Format_RGB32);
    m_hasPicture = true;
    m_penColor = Qt::black;
    m_penPosition = {};
    update();
}

void TImage::EnsurePicture() {
    if (m_hasPicture) {
        return;
    }
    m_picture = QImage(std::max(width(), 0), std::max(height(), 0), QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    m_hasPicture = true;
    m_penColor = Qt::black;
    m_penPosition = {};
}

void TImage::SetPenColor(const QColor& color) {
    EnsurePicture();
    m_penColor = color;
}

void TImage::MoveTo(int x, int y) {
    EnsurePicture();
    m_penPosition = {x, y};
}

void TImage::LineTo(int x, int y) {
    EnsurePicture();
    PlotLine(m_penPosition, {x, y});
    m_penPosition = {x, y};
    update();
}

// A one-pixel solid line, both ends included. Pixels are worked out from the whole line in exact
// integer arithmetic and only those on the picture are visited, so lines reaching billions of
// pixels away cost no more than the picture's width or height.
void TImage::PlotLine(QPoint from, QPoint to) {
    if (m_picture.isNull()) {
        return;
    }
    const QRgb colour = m_penColor.rgb();
    const std::int64_t width = m_picture.width();
    const std::int64_t height = m_picture.height();
    const std::int64_t dx = std::int64_t{to.x()} - from.x();
    const std::int64_t dy = std::int64_t{to.y()} - from.y();
    const bool xMajor = std::abs(dx) >= std::abs(dy);

    // Walk the major axis upwards; the minor coordinate is rounded halves up.
    std::int64_t major0 = xMajor ? from.x() : from.y();
    std::int64_t minor0 = xMajor ? from.y() : from.x();
    std::int64_t major1 = xMajor ? to.x() : to.y();
    std::int64_t minor1 = xMajor ? to.y() : to.x();
    if (major1 < major0) {
        std::swap(major0, major1);
        std::swap(minor0, minor1);
    }
    const std::int64_t span = major1 - major0;
    const std::int64_t rise = minor1 - minor0;
    const std::int64_t majorLimit = xMajor ? width : height;
    const std::int64_t minorLimit = xMajor ? height : width;

    const std::int64_t first = std::max<std::int64_t>(major0, 0);
    const std::int64_t last = std::min<std::int64_t>(major1, majorLimit - 1);
    for (std::int64_t major = first; major <= last; ++major) {
        std::int64_t minor = minor0;
        if (span != 0) {
            const __int128 numerator = __int128{2} * (major - major0) * rise + span;
            minor += FloorDiv(numerator, __int128{2} * span);
        }
        if (minor < 0 || minor >= minorLimit) {
            continue;
        }
        const auto px = static_cast<int>(xMajor ? major : minor);
        const auto py = static_cast<int>(xMajor ? minor : major);
        reinterpret_cast<QRgb*>(m_picture.scanLine(py))[px] = colour;
    }
}

void TImage::paintEvent(QPaintEvent*) {
    if (m_hasPicture) {
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
    }
}

void TImage::mouseDoubleClickEvent(QMouseEvent*) {
    emit DoubleClicked();
}

void TImage::mouseMoveEvent(QMouseEvent*) {
    emit PointerMoved();
}

}  // namespace trailvane
