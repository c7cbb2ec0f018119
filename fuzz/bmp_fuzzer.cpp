// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a chart file to the dedicated BMP reader and to our toolkit's own BMP
// decoder: where the reader takes a file, both give the same pixels; where it refuses one as cut
// short, the file completed with the missing bytes gives the same pixels from both; where the size
// is beyond the decoder's limit, both refuse. Files with all their rows also decode the same with
// bytes added after them, so no pixel comes from outside the file.

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "fuzz/FuzzInputFile.h"
#include "model/BmpReader.h"

namespace {

using trailvane::BmpLayout;
using trailvane::BmpRowReader;
using trailvane::fuzzing::InputFile;
using trailvane::fuzzing::Require;

// Pictures up to this size are decoded; the decoder refuses larger ones by itself.
constexpr int LimitMegabytes = 16;
constexpr std::int64_t LimitBytes = std::int64_t{LimitMegabytes} * 1024 * 1024;
// Cut files are completed up to this size.
constexpr std::int64_t LargestCompletion = 2 * 1024 * 1024;

void IgnoreQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

std::optional<QImage> ToolkitDecode(const std::filesystem::path& path) {
    QImageReader reader(QString::fromStdString(path.string()), "bmp");
    reader.setDecideFormatFromContent(false);
    QImage image;
    if (!reader.read(&image)) {
        return std::nullopt;
    }
    return image;
}

// The reader's result, into a picture kept from one input to the next as the image control keeps
// its own; it is filled first, so a pixel the reader leaves unwritten shows.
BmpRowReader::Result ReaderDecode(const std::filesystem::path& path, const BmpLayout& layout,
                                  QImage& picture) {
    static BmpRowReader reader;
    const QSize size(static_cast<int>(layout.Width), static_cast<int>(layout.Height));
    if (picture.size() != size) {
        picture = QImage(size, QImage::Format_RGB32);
    }
    Require(!picture.isNull(), "a picture within the limit can be made");
    picture.fill(0x5A5A5A5A);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Require(fd >= 0, "the input file opens");
    const auto result = reader.Read(
        fd, layout, {picture.bits(), picture.bytesPerLine(), picture.width(), picture.height()});
    ::close(fd);
    return result;
}

void RequireSame(const QImage& ours, const std::optional<QImage>& theirs) {
    Require(theirs.has_value(), "the toolkit decodes what the reader decodes");
    Require(theirs->format() == QImage::Format_RGB32, "the toolkit gives a 32-bit picture");
    Require(ours == *theirs, "the reader gives the toolkit's pixels");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(IgnoreQtMessages);
    static int argc = 1;
    static char name[] = "fuzz_bmp";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    QImageReader::setAllocationLimit(LimitMegabytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const InputFile input("chart.bmp");
    static QImage picture;
    input.Write(data, size);
    const auto layout =
        trailvane::ReadBmpLayout(std::span(data, std::min(size, trailvane::BmpHeadBytes)));
    if (!layout || !layout->Uncompressed) {
        return 0;
    }
    const auto fileSize = static_cast<std::int64_t>(size);
    if (layout->PictureBytes() > LimitBytes) {
        Require(!ToolkitDecode(input.Path()), "the toolkit refuses a picture beyond its limit");
        return 0;
    }

    if (fileSize >= layout->DataEnd) {
        // Whatever the toolkit makes of a complete file, bytes after it change nothing.
        const auto plain = ToolkitDecode(input.Path());
        QByteArray longer(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        longer.append(64, '\xA5');
        const auto longerPath = input.Sibling("longer.bmp");
        InputFile::WriteTo(longerPath, longer.constData(), static_cast<std::size_t>(longer.size()));
        const auto extended = ToolkitDecode(longerPath);
        // Compared as shown: palette indices beyond the palette make unequal pictures of equal
        // pixels.
        Require(plain.has_value() == extended.has_value() &&
                    (!plain || plain->convertToFormat(QImage::Format_RGB32) ==
                                   extended->convertToFormat(QImage::Format_RGB32)),
                "a complete file decodes the same with bytes after it");
        if (layout->Dedicated) {
            Require(ReaderDecode(input.Path(), *layout, picture) == BmpRowReader::Result::Decoded,
                    "the reader decodes a complete file");
            RequireSame(picture, plain);
        }
        return 0;
    }

    if (layout->Dedicated) {
        Require(ReaderDecode(input.Path(), *layout, picture) == BmpRowReader::Result::CutShort,
                "the reader refuses a file cut short");
        if (layout->DataEnd <= LargestCompletion) {
            QByteArray completed(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
            completed.append(static_cast<qsizetype>(layout->DataEnd - fileSize), '\x3C');
            const auto completedPath = input.Sibling("completed.bmp");
            InputFile::WriteTo(completedPath, completed.constData(),
                               static_cast<std::size_t>(completed.size()));
            Require(ReaderDecode(completedPath, *layout, picture) == BmpRowReader::Result::Decoded,
                    "the reader decodes the completed file");
            RequireSame(picture, ToolkitDecode(completedPath));
        }
    }
    return 0;
}
