// SPDX-License-Identifier: GPL-3.0-or-later
// The dedicated chart reader against our toolkit's own BMP decoder, which gives the answer.

#include "model/BmpReader.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Files.h"
#include "support/TempFolder.h"

namespace trailvane {
namespace {

void Put(QByteArray& bytes, int at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

struct BmpCase {
    const char* Name;
    int Bits;
    int Width;
    int Height;               // negative: stored top-down
    std::int32_t DataOffset;  // as written in the file header
    int DataAt;               // where the rows really are
};

// A picture whose every byte, padding and fourth byte included, differs from its neighbours.
QByteArray MakeBmp(const BmpCase& c) {
    const int rowBytes = (c.Width * c.Bits + 31) / 32 * 4;
    QByteArray bytes(c.DataAt + rowBytes * std::abs(c.Height), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put(bytes, 2, static_cast<std::uint32_t>(bytes.size()), 4);
    Put(bytes, 10, static_cast<std::uint32_t>(c.DataOffset), 4);
    Put(bytes, 14, 40, 4);
    Put(bytes, 18, static_cast<std::uint32_t>(c.Width), 4);
    Put(bytes, 22, static_cast<std::uint32_t>(c.Height), 4);
    Put(bytes, 26, 1, 2);
    Put(bytes, 28, static_cast<std::uint32_t>(c.Bits), 2);
    for (int i = c.DataAt; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 37 + 11);
    }
    return bytes;
}

class BmpReaderTest : public support::TempFolderTest {
protected:
    std::filesystem::path Write(const QByteArray& bytes) {
        const auto path = Folder() / "chart.bmp";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.constData(), bytes.size());
        return path;
    }

    // Decodes the file into a picture that starts out filled, so any pixel left unwritten shows.
    BmpRowReader::Result Decode(const std::filesystem::path& path, const BmpLayout& layout,
                                QImage& picture) {
        picture = QImage(static_cast<int>(layout.Width), static_cast<int>(layout.Height),
                         QImage::Format_RGB32);
        picture.fill(0x12345678);
        const OpenedForReading opened = OpenForReading(path);
        EXPECT_TRUE(opened.File.IsOpen()) << opened.Reason;
        return m_reader.Read(
            opened.File.Get(), layout,
            {picture.bits(), picture.bytesPerLine(), picture.width(), picture.height()});
    }

    BmpRowReader m_reader;  // one for every case, as the image control keeps one
};

TEST_F(BmpReaderTest, GivesTheToolkitsPixels) {
    const std::vector<BmpCase> cases{
        {"24 bits, rows of 3 bytes and 1 of padding", 24, 1, 3, 54, 54},
        {"24 bits, 2 bytes of padding", 24, 2, 2, 54, 54},
        {"24 bits, 3 bytes of padding", 24, 3, 4, 54, 54},
        {"24 bits, no padding", 24, 4, 5, 54, 54},
        {"24 bits, top-down", 24, 5, -3, 54, 54},
        {"24 bits, rows after a gap", 24, 7, 2, 90, 90},
        {"24 bits, offset inside the headers", 24, 3, 3, 20, 54},
        {"24 bits, offset negative", 24, 3, 3, -200, 54},
        {"24 bits, one pixel", 24, 1, 1, 54, 54},
        {"24 bits, one long row", 24, 1000, 1, 54, 54},
        {"24 bits, one tall column", 24, 1, 1000, 54, 54},
        {"24 bits, more rows than one piece", 24, 641, 481, 54, 54},
        {"32 bits, fourth byte ignored", 32, 3, 3, 54, 54},
        {"32 bits, top-down", 32, 4, -2, 54, 54},
        {"32 bits, more rows than one piece", 32, 300, 700, 54, 54},
    };
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray bytes = MakeBmp(c);
        const auto path = Write(bytes);
        const auto layout =
            ReadBmpLayout(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                    std::min<std::size_t>(bytes.size(), BmpHeadBytes)));
        ASSERT_TRUE(layout && layout->Dedicated);
        EXPECT_EQ(layout->DataEnd, bytes.size());

        QImage decoded;
        ASSERT_EQ(Decode(path, *layout, decoded), BmpRowReader::Result::Decoded);
        QImageReader reader(QString::fromStdString(PathText(path)), "bmp");
        const QImage expected = reader.read();
        ASSERT_FALSE(expected.isNull());
        ASSERT_EQ(expected.format(), QImage::Format_RGB32);
        EXPECT_TRUE(decoded == expected);
    }
}

TEST_F(BmpReaderTest, TheLastByteOfTheLastRowIsNeeded) {
    for (const BmpCase& c :
         {BmpCase{"bottom-up", 24, 3, 4, 54, 54}, BmpCase{"top-down", 32, 3, -4, 60, 60}}) {
        SCOPED_TRACE(c.Name);
        QByteArray bytes = MakeBmp(c);
        bytes.chop(1);
        const auto path = Write(bytes);
        const auto layout = ReadBmpLayout(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), BmpHeadBytes));
        ASSERT_TRUE(layout && layout->Dedicated);
        EXPECT_EQ(layout->DataEnd, bytes.size() + 1);
        QImage decoded;
        EXPECT_EQ(Decode(path, *layout, decoded), BmpRowReader::Result::CutShort);
    }
}

struct LayoutCase {
    const char* Name;
    QByteArray Head;
    bool Readable;  // the toolkit's decoder accepts the headers
    bool Dedicated;
    bool Uncompressed;
    std::int64_t DataEnd;
};

QByteArray Header(int infoBytes, int width, int height, int bits, int compression, int offset,
                  int coloursUsed = 0) {
    QByteArray bytes(static_cast<int>(BmpHeadBytes), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put(bytes, 10, static_cast<std::uint32_t>(offset), 4);
    Put(bytes, 14, static_cast<std::uint32_t>(infoBytes), 4);
    if (infoBytes == 12) {
        Put(bytes, 18, static_cast<std::uint32_t>(width), 2);
        Put(bytes, 20, static_cast<std::uint32_t>(height), 2);
        Put(bytes, 22, 1, 2);
        Put(bytes, 24, static_cast<std::uint32_t>(bits), 2);
        return bytes;
    }
    Put(bytes, 18, static_cast<std::uint32_t>(width), 4);
    Put(bytes, 22, static_cast<std::uint32_t>(height), 4);
    Put(bytes, 26, 1, 2);
    Put(bytes, 28, static_cast<std::uint32_t>(bits), 2);
    Put(bytes, 30, static_cast<std::uint32_t>(compression), 4);
    Put(bytes, 46, static_cast<std::uint32_t>(coloursUsed), 4);
    return bytes;
}

TEST(BmpLayoutTest, WhatTheHeadersDeclare) {
    const std::vector<LayoutCase> cases{
        {"24 bits", Header(40, 641, 481, 24, 0, 54), true, true, true, 54 + 1924 * 481},
        {"32 bits top-down", Header(40, 10, -3, 32, 0, 54), true, true, true, 54 + 40 * 3},
        {"32 bits with bit masks", Header(40, 10, 3, 32, 3, 66), true, false, true, 66 + 120},
        {"bit masks behind a bogus offset", Header(40, 10, 3, 32, 3, 0), true, false, true,
         66 + 120},
        {"24 bits, version 5 header", Header(124, 10, 3, 24, 0, 138), true, false, true,
         138 + 32 * 3},
        {"8 bits, whole palette", Header(40, 5, 2, 8, 0, 1078), true, false, true, 1078 + 16},
        {"8 bits, palette behind a bogus offset", Header(40, 5, 2, 8, 0, 0, 16), true, false, true,
         54 + 64 + 16},
        {"1 bit", Header(40, 33, 2, 1, 0, 62), true, false, true, 62 + 16},
        {"4 bits", Header(40, 9, 2, 4, 0, 118), true, false, true, 118 + 16},
        {"16 bits", Header(40, 3, 2, 16, 0, 54), true, false, true, 54 + 16},
        {"OS/2, 24 bits", Header(12, 3, 2, 24, 0, 26), true, false, true, 26 + 24},
        {"OS/2, 8 bits with a palette of 3 bytes", Header(12, 4, 1, 8, 0, 0), true, false, true,
         26 + 768 + 4},
        {"8 bits run-length", Header(40, 5, 2, 8, 1, 1078), true, false, false, 0},
        {"huge sides do not overflow", Header(40, 0x7FFFFFFF, 0x7FFFFFFF, 32, 0, 54), true, true,
         true, INT64_MAX},
        {"24 bits with bit masks", Header(40, 3, 3, 24, 3, 54), false, false, false, 0},
        {"no columns", Header(40, 0, 3, 24, 0, 54), false, false, false, 0},
        {"no rows", Header(40, 3, 0, 24, 0, 54), false, false, false, 0},
        {"two planes",
         [] {
             QByteArray h = Header(40, 3, 3, 24, 0, 54);
             Put(h, 26, 2, 2);
             return h;
         }(),
         false, false, false, 0},
        {"not BM", Header(40, 3, 3, 24, 0, 54).replace(0, 2, "MB"), false, false, false, 0},
        {"cut inside the information header", Header(40, 3, 3, 24, 0, 54).left(40), false, false,
         false, 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto layout = ReadBmpLayout(
            std::span(reinterpret_cast<const std::uint8_t*>(c.Head.constData()), c.Head.size()));
        ASSERT_EQ(layout.has_value(), c.Readable);
        if (!layout) {
            continue;
        }
        EXPECT_EQ(layout->Dedicated, c.Dedicated);
        EXPECT_EQ(layout->Uncompressed, c.Uncompressed);
        EXPECT_EQ(layout->DataEnd, c.DataEnd);
        EXPECT_GT(layout->PictureBytes(), 0);
    }
}

}  // namespace
}  // namespace trailvane
