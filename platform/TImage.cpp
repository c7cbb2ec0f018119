// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TImage.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Texts.h"
#include "platform/QtStrings.h"

namespace trailvane {

namespace {

std::string_view OpenFailureReason(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists()) {
        return texts::reason::NoSuchFile;
    }
    if (!info.isReadable()) {
        return texts::reason::NoReadPermission;
    }
    return texts::reason::CannotRead;
}

std::string_view DecodeFailureReason(QImageReader::ImageReaderError error) {
    switch (error) {
        case QImageReader::DeviceError:
            return texts::reason::CannotRead;
        case QImageReader::InvalidDataError:
        case QImageReader::UnsupportedFormatError:
            return texts::reason::NotBmpOrDamaged;
        default:
            return texts::reason::PictureDamaged;
    }
}

// The width and height a BMP header claims (0 when the bytes are no BMP header).
std::pair<qint64, qint64> DeclaredBmpSize(const QByteArray& head) {
    if (head.size() < 26 || !head.startsWith("BM")) {
        return {0, 0};
    }
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    if (qFromLittleEndian<quint32>(bytes + 14) == 12) {  // the old OS/2 header: 16-bit sizes
        return {qFromLittleEndian<quint16>(bytes + 18), qFromLittleEndian<quint16>(bytes + 20)};
    }
    return {qAbs(qint64{qFromLittleEndian<qint32>(bytes + 18)}),
            qAbs(qint64{qFromLittleEndian<qint32>(bytes + 22)})};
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
    const auto fail = [&fileName](std::string_view reason) {
        throw PictureError(texts::PictureOpenFailed(fileName.toStdString(), reason));
    };
    if (const std::string reason = NotARegularFileReason(ToPath(fileName)); !reason.empty()) {
        fail(reason);
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(OpenFailureReason(fileName));
    }
    // Qt refuses pictures beyond its size limits with the same error as a damaged file.
    const auto [width, height] = DeclaredBmpSize(file.peek(26));
    const qint64 limitBytes = qint64{QImageReader::allocationLimit()} * 1024 * 1024;
    // Each side is at most 2^31, so their product fits; four bytes a pixel once decoded.
    if (limitBytes > 0 && width * height > limitBytes / 4) {
        fail(texts::reason::PictureTooLarge(width, height));
    }
    QImageReader reader(&file, "bmp");
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    QImage image;
    if (!reader.read(&image)) {
        fail(DecodeFailureReason(reader.error()));
    }
    // Palette and one-bit pictures cannot be painted on directly.
    SetPicture(image.convertToFormat(QImage::Format_RGB32));
}

void TImage::EnsurePicture() {
    if (!m_hasPicture) {
        QImage blank(std::max(width(), 0), std::max(height(), 0), QImage::Format_RGB32);
        blank.fill(Qt::white);
        SetPicture(std::move(blank));
    }
}

void TImage::SetPicture(QImage picture) {
    m_picture = std::move(picture);
    m_hasPicture = true;
    m_penColor = Qt::black;
    m_penPosition = {};
    update();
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
