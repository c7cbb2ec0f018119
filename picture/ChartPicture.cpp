// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/ChartPicture.h"

#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Texts.h"
#include "picture/QtStrings.h"

namespace trailvane {

namespace {

// The picture's own wording of why a file cannot be opened.
std::string_view OpenFailureReason(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return texts::reason::NoSuchFile;
        case EACCES:
        case EPERM:
            return texts::reason::NoReadPermission;
        default:
            return texts::reason::CannotRead;
    }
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

[[noreturn]] void ThrowPictureError(const QString& fileName, std::string_view reason) {
    throw PictureError(texts::PictureOpenFailed(fileName.toStdString(), reason));
}

}  // namespace

void ChartPicture::Load(const QString& fileName) {
    const auto fail = [&fileName](std::string_view reason) { ThrowPictureError(fileName, reason); };
    OpenedForReading opened = OpenForReading(ToPath(fileName));
    if (!opened.Reason.empty()) {
        fail(opened.Error != 0 ? std::string(OpenFailureReason(opened.Error)) : opened.Reason);
    }
    QFile file;
    if (!file.open(opened.File.Release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        fail(texts::reason::CannotRead);
    }
    const QByteArray head = file.peek(static_cast<qint64>(BmpHeadBytes));
    const std::span headBytes(reinterpret_cast<const std::uint8_t*>(head.constData()),
                              static_cast<std::size_t>(head.size()));
    // Qt refuses pictures beyond its size limits with the same error as a damaged file.
    const BmpSides sides = ReadBmpSides(headBytes).value_or(BmpSides{});
    const qint64 width = qAbs(sides.Width);
    const qint64 height = qAbs(sides.Height);
    const qint64 limitBytes = qint64{QImageReader::allocationLimit()} * 1024 * 1024;
    // Each side is at most 2^31, so their product fits; four bytes a pixel once decoded.
    if (limitBytes > 0 && width * height > limitBytes / 4) {
        fail(texts::reason::PictureTooLarge(width, height));
    }
    // Qt would show the missing rows of a cut file as whatever its memory held.
    const std::optional<BmpLayout> layout = ReadBmpLayout(headBytes);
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

QImage ReadChartPicture(const std::filesystem::path& file) {
    ChartPicture chart;
    chart.Load(FromPath(file));
    return std::move(chart.Picture());
}

}  // namespace trailvane
