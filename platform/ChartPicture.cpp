// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ChartPicture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>
#include <optional>
#include <span>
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

[[noreturn]] void ThrowPictureError(const QString& fileName, std::string_view reason) {
    throw PictureError(texts::PictureOpenFailed(fileName.toStdString(), reason));
}

}  // namespace

void ChartPicture::Load(const QString& fileName) {
    const auto fail = [&fileName](std::string_view reason) { ThrowPictureError(fileName, reason); };
    if (const std::string reason = NotARegularFileReason(ToPath(fileName)); !reason.empty()) {
        fail(reason);
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(OpenFailureReason(fileName));
    }
    const QByteArray head = file.peek(static_cast<qint64>(BmpHeadBytes));
    // Qt refuses pictures beyond its size limits with the same error as a damaged file.
    const auto [width, height] = DeclaredBmpSize(head);
    const qint64 limitBytes = qint64{QImageReader::allocationLimit()} * 1024 * 1024;
    // Each side is at most 2^31, so their product fits; four bytes a pixel once decoded.
    if (limitBytes > 0 && width * height > limitBytes / 4) {
        fail(texts::reason::PictureTooLarge(width, height));
    }
    // Qt would show the missing rows of a cut file as whatever its memory held.
    const std::optional<BmpLayout> layout =
        ReadBmpLayout(std::span(reinterpret_cast<const std::uint8_t*>(head.constData()),
                                static_cast<std::size_t>(head.size())));
    if (layout && layout->Uncompressed && file.size() < layout->DataEnd) {
        fail(texts::reason::PictureCutShort);
    }
    if (layout && layout->Dedicated) {
        LoadRows(file, *layout, fileName);
        return;
    }

    // Other kinds of BMP go to Qt's decoder, which makes a picture of its own.
    m_spare = QImage();
    QImageReader reader(&file, "bmp");
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    QImage image;
    if (!reader.read(&image)) {
        fail(DecodeFailureReason(reader.error()));
    }
    // Palette and one-bit pictures cannot be painted on directly.
    m_picture = image.convertToFormat(QImage::Format_RGB32);
}

void ChartPicture::LoadRows(QFile& file, const BmpLayout& layout, const QString& fileName) {
    const QSize size(static_cast<int>(layout.Width), static_cast<int>(layout.Height));
    // A spare still shared with a copy of an earlier picture would be copied on the first write.
    if (m_spare.size() != size || m_spare.format() != QImage::Format_RGB32 ||
        !m_spare.isDetached()) {
        m_spare = QImage();  // let go first, so that no more than two pictures are ever held
        m_spare = QImage(size, QImage::Format_RGB32);
        if (m_spare.isNull()) {
            ThrowPictureError(fileName,
                              texts::reason::PictureTooLarge(layout.Width, layout.Height));
        }
    }
    const PixelRows rows{m_spare.bits(), m_spare.bytesPerLine(), m_spare.width(), m_spare.height()};
    switch (m_rowReader.Read(file.handle(), layout, rows)) {
        case BmpRowReader::Result::Decoded:
            break;
        case BmpRowReader::Result::CutShort:
            ThrowPictureError(fileName, texts::reason::PictureCutShort);
        case BmpRowReader::Result::ReadFailed:
            ThrowPictureError(fileName, SystemReason(m_rowReader.ReadError()));
    }
    std::swap(m_picture, m_spare);
}

void ChartPicture::Set(QImage picture) {
    m_picture = std::move(picture);
}

void ChartPicture::Clear() {
    m_picture = QImage();
    m_spare = QImage();
}

}  // namespace trailvane
