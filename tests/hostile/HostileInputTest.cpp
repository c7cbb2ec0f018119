// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile and large inputs, chosen through the dialogs and opened by the window's real handlers.
// Every case must end either in a sound result or in one clear error box, in Russian, that names
// the file; never in a crash, a hang or memory that grows with the input.

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <psapi.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "picture/QtStrings.h"
#include "platform/TImage.h"
#include "platform/TLabel.h"
#include "platform/TTrackBar.h"
#include "support/PictureCompare.h"
#include "support/ScriptedInteraction.h"

namespace trailvane {
namespace {

using support::ScriptedInteraction;

// Runs a table of awkward files through the form, one test per row. A row makes its file in a
// scratch folder, the scripted dialogs choose it, and a click on the form's own button opens it.
// The test body then checks the boxes the script recorded, the picture shown, the form's state and
// the growth of memory. The sample chart is opened first and its picture kept, because the checks
// for a refused file compare against it. The memory count starts after the file is made, so that
// only the opening is measured.
const QString Fixtures = QStringLiteral(TRAILVANE_FIXTURES);
const QString OnlyBmp = QStringLiteral("Поддерживается только формат BMP");
const QString FileCut =
    QStringLiteral("Файл содержит больше 1024 метеоров: загружены первые 1024.");
// The answer queued for the colour dialog, and the colour that pixel checks look for where a trail
// should have been drawn.
const QColor TrailColour(255, 0, 0);
constexpr qint64 TenMegabytes = 10 * 1024 * 1024;

// The scripted answers, and a step run after a file is chosen and before the handler opens it.
class HostileInteraction final : public Interaction {
public:
    // The extra step runs after the script has confirmed and before the result is returned, so the
    // handler gets a name whose file may already be gone or unreadable. A cancelled dialog skips
    // the step.
    bool ExecuteFileDialog(TFileDialog& dialog) override {
        const bool confirmed = Script.ExecuteFileDialog(dialog);
        if (confirmed && AfterFileChosen) {
            AfterFileChosen(dialog.FileName());
        }
        return confirmed;
    }
    bool ExecuteColorDialog(TColorDialog& dialog) override {
        return Script.ExecuteColorDialog(dialog);
    }
    bool ExecuteDialog(QDialog& dialog) override { return Script.ExecuteDialog(dialog); }
    void ShowMessage(const QString& text) override { Script.ShowMessage(text); }
    void ShowError(const QString& text) override { Script.ShowError(text); }
    QPoint CursorPos() const override { return Script.CursorPos(); }

    // Holds the queued answers and the texts of the boxes shown. Both openings in a test share it,
    // so a box raised by the first one would still be in the lists when the second is checked.
    ScriptedInteraction Script;
    // Left empty while the first chart is opened; an empty function means no step.
    std::function<void(const QString&)> AfterFileChosen;
};

// --- Memory -------------------------------------------------------------------------------------

std::optional<std::int64_t> StatusKilobytes(const std::string& field) {
    // Where this file does not exist the stream fails to open, the loop ends at once and the
    // result is nullopt.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) {
            // The field is passed with its colon, so what is left is blanks, a number and the
            // unit. stoll skips the blanks and stops at the unit: a line "VmHWM:   51200 kB" gives
            // 51200.
            return std::stoll(line.substr(field.size()));
        }
    }
    return std::nullopt;
}

// The growth of resident memory from Start to Peak, at its highest. Linux lets a process set its
// peak back to its present size; where it does not (Windows among them), the lifetime peak gives a
// weaker check.
class MemoryWatch {
public:
    void Start() {
        // Writing 5 here asks Linux to lower the recorded peak to the present resident size. It
        // has to come before the base is read, or the peak would still include earlier work.
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        // Without the flush the text could still sit in the stream's buffer, and good() below
        // would not yet know whether the kernel accepted it.
        clear.flush();
        m_reset = clear.good() && StatusKilobytes("VmHWM:").has_value();
        m_base = StatusKilobytes("VmRSS:").value_or(0);
        // Taken whether or not the reset worked; it is the base when it did not.
        m_startPeak = LifetimePeak();
    }
    std::int64_t GrowthMegabytes() const {
        // The peak and the base must come from the same source. After a reset both are read from
        // the status file; otherwise both are lifetime peaks, and growth that stays under an
        // earlier peak counts as 0.
        const std::int64_t peak =
            m_reset ? StatusKilobytes("VmHWM:").value_or(0) : std::max(LifetimePeak(), m_startPeak);
        const std::int64_t base = m_reset ? m_base : m_startPeak;
        // Kilobytes to whole megabytes, rounded down: 33791 kB gives 32. A peak below the base
        // counts as no growth.
        return std::max<std::int64_t>(peak - base, 0) / 1024;
    }

private:
    // In kilobytes.
    static std::int64_t LifetimePeak() {
#ifdef _WIN32
        PROCESS_MEMORY_COUNTERS counters{};
        ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
        // Windows counts in bytes, hence the division.
        return static_cast<std::int64_t>(counters.PeakWorkingSetSize / 1024);
#else
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // Linux already reports this in kilobytes.
        return usage.ru_maxrss;
#endif
    }
    // Chooses which pair of figures GrowthMegabytes compares.
    bool m_reset = false;
    std::int64_t m_base = 0;
    std::int64_t m_startPeak = 0;
};

// --- Files --------------------------------------------------------------------------------------

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    // A failed ASSERT leaves only this helper, not the test. The test body asks HasFatalFailure
    // once the file is made, and stops there.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Puts one value on a line after the header line. A record is seven values: the start point, the
// end point, then day, month and year, so {120, 45, 160, 80, 12, 8, 2003} is a trail from (120,
// 45) to (160, 80) dated 12.8.2003. The values are 64 bits wide and are written as given, with no
// check of range.
QByteArray DataFile(const QList<QList<qint64>>& records) {
    QByteArray bytes("Trailvane file\r\n");
    for (const auto& record : records) {
        for (const qint64 value : record) {
            bytes += QByteArray::number(value) + "\r\n";
        }
    }
    return bytes;
}

// Writes a large file in pieces, so the test itself never holds it in memory.
void WriteRepeated(const QString& fileName, const QByteArray& head, const QByteArray& piece,
                   qint64 count, const QByteArray& tail = {}) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    file.write(head);
    constexpr qint64 PiecesPerWrite = 4096;
    // The block is built once and reused. With pieces of 1024 bytes it takes 4 MB, which is the
    // most this function holds at a time.
    const QByteArray block = piece.repeated(static_cast<int>(PiecesPerWrite));
    for (qint64 written = 0; written < count; written += PiecesPerWrite) {
        // The last write may be shorter: 1000000 pieces make 244 full blocks, or 999424 pieces,
        // and a rest of 576.
        const qint64 n = std::min(PiecesPerWrite, count - written);
        ASSERT_EQ(file.write(n == PiecesPerWrite ? block : piece.repeated(static_cast<int>(n))),
                  piece.size() * n);
    }
    file.write(tail);
}

// Lowest byte first: 100000, which is 0x000186A0, is stored in four bytes as A0 86 01 00. The
// array must already reach at + size.
void PutLittleEndian(QByteArray& bytes, int at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A BMP file header and information header declaring a picture of the given size and depth. With
// withPixels the file is extended, sparsely, to hold every row the header announces.
void WriteClaimedBmp(const QString& fileName, std::uint32_t width, std::uint32_t height,
                     int bitsPerPixel, bool withPixels) {
    // Four bytes for each palette colour: 4 << 1 is 8 bytes for the two colours of a 1-bit
    // picture. Above 8 bits there is no palette.
    const int paletteBytes = bitsPerPixel <= 8 ? 4 << bitsPerPixel : 0;
    const int offset = 14 + 40 + paletteBytes;
    // Starting from zeros leaves the fields not set below at 0, which for the compression field
    // means uncompressed rows.
    QByteArray bytes(offset, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Rows are padded to a multiple of four bytes: 1000 pixels at 1 bit give 1031 / 32 = 32 words,
    // so 128 bytes. The sum is done in 64 bits because the largest width used here, 0x80000000,
    // would overflow 32 bits once multiplied by the depth.
    const qint64 rowBytes = (qint64{width} * bitsPerPixel + 31) / 32 * 4;
    const qint64 total = offset + (withPixels ? rowBytes * height : 0);
    // The size field has 32 bits, so a larger total is capped instead of wrapping round. The
    // 100000-square 1-bit picture has rows of 12500 bytes and a total of 1250000062, which still
    // fits.
    PutLittleEndian(bytes, 2, static_cast<std::uint32_t>(std::min<qint64>(total, UINT32_MAX)), 4);
    PutLittleEndian(bytes, 10, static_cast<std::uint32_t>(offset), 4);
    PutLittleEndian(bytes, 14, 40, 4);
    PutLittleEndian(bytes, 18, width, 4);
    // Readers take the height as signed, and a negative one means rows stored from the top.
    // 0x80000000 therefore reads as -2147483648.
    PutLittleEndian(bytes, 22, height, 4);
    PutLittleEndian(bytes, 26, 1, 2);
    PutLittleEndian(bytes, 28, static_cast<std::uint32_t>(bitsPerPixel), 2);
    if (paletteBytes != 0) {
        // Entry 0 stays zero, which is black; this sets entry 1.
        PutLittleEndian(bytes, 54 + 4, 0x00FFFFFF, 4);  // black, then white
    }
    WriteBytes(fileName, bytes);
    if (withPixels) {
        std::error_code error;
        // Must follow the writing of the header, since it stretches the existing file. The added
        // bytes read as zeros, so all the pixels take palette entry 0.
        std::filesystem::resize_file(ToPath(fileName), static_cast<std::uintmax_t>(total), error);
        ASSERT_FALSE(error) << error.message();
    }
}

// --- The window under test ----------------------------------------------------------------------

struct Window {
    // Declared before Form because Form is constructed with it; members are built in this order
    // and destroyed in reverse.
    HostileInteraction Ui;
    TForm1 Form{Ui};
    QDir Folder;
    QString FileName;  // the file the case chose

    QStringList& Errors() { return Ui.Script.Errors; }
    QStringList& Messages() { return Ui.Script.Messages; }
};

enum class Handler { Entry, Viewer };  // Button1Click, Button4Click
// Picture: loads with no box at all. PictureOrError: either is accepted, but whichever happens
// gets the full checks. Error: one error box, with the old picture kept. Message: the notice that
// only BMP is supported, with the old picture kept. Records: opened as a data file without an
// error; notices are left to the case's own checks.
enum class Expect { Picture, PictureOrError, Error, Message, Records };

struct Case {
    // Becomes part of the test's name, so it must be unique in the table and made of ASCII
    // letters, digits and underscores. The rows use designated initialisers, which must follow the
    // order of the fields here.
    std::string Name;
    Handler Button;
    std::function<QString(const QDir& folder)> Make;  // makes the file, gives the name to choose
    Expect Outcome;
    std::function<void(Window&)> Then = {};  // checks of this case alone
    // Is given the chosen file name, and runs inside the click, before the handler opens the file.
    std::function<void(const QString&)> BetweenChoosingAndOpening = {};
    // Left empty, the picture only has to load; its pixels are not compared.
    QString Reference = {};       // the expected rendering of a picture that loads
    std::int64_t MemoryMb = 300;  // more than two pictures at the decoder's own size limit
    bool NeedsNonRoot = false;
};

// GoogleTest finds this by argument type and prints the name for a failing case; otherwise it
// would dump the object's bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.Name;
}

// Pairs with ButtonOf: the checks look at this image after that button was clicked, so a new
// Handler value needs both.
TImage* ImageOf(Window& w, Handler button) {
    return button == Handler::Entry ? w.Form.Image1 : w.Form.Image2;
}

QPushButton* ButtonOf(Window& w, Handler button) {
    return button == Handler::Entry ? w.Form.Button1 : w.Form.Button4;
}

// The answers are queued first because click() runs the handler before it returns, and the
// handler's dialogs ask for them at once. The two calls in a test queue the same colour, so it
// does not matter which of the two is taken.
void Choose(Window& w, Handler button, const QString& fileName) {
    w.Ui.Script.QueueFile(fileName);
    w.Ui.Script.QueueColor(TrailColour);
    ButtonOf(w, button)->click();
}

// One letter from А to я anywhere in the text is enough. Ё and ё lie outside this range and do not
// count by themselves.
bool IsRussian(const QString& text) {
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0410}-\\x{044F}]"));
    return text.contains(cyrillic);
}

void ExpectPicture(Window& w, const Case& c) {
    EXPECT_TRUE(w.Errors().isEmpty()) << w.Errors().join('\n').toStdString();
    EXPECT_TRUE(w.Messages().isEmpty()) << w.Messages().join('\n').toStdString();
    const QImage& picture = ImageOf(w, c.Button)->Picture();
    EXPECT_FALSE(picture.isNull());
    if (c.Button == Handler::Viewer) {
        EXPECT_EQ(FromPath(w.Form.State().Loaded.ChartPath), w.FileName);
    }
    if (!c.Reference.isEmpty()) {
        // Converted to 32-bit RGB before the comparison, so a palette or an alpha channel in the
        // reference file plays no part.
        const QImage reference = QImage(c.Reference).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(reference.isNull()) << c.Reference.toStdString();
        // Pixels are compared only when the sizes agree; a mismatch ends the check here.
        ASSERT_EQ(picture.size(), reference.size());
        // A largest difference of 8 passes and 9 fails.
        EXPECT_LE(support::LargestDifference(picture, reference), 8) << c.Reference.toStdString();
    }
}

void ExpectError(Window& w, const Case& c, const QImage& pictureBefore,
                 const std::filesystem::path& chartBefore) {
    // Must be an ASSERT, since front() below needs an element. Exactly one box is allowed, so a
    // second one for the same failure also fails the case.
    ASSERT_EQ(w.Errors().size(), 1) << w.Messages().join('\n').toStdString();
    const QString& error = w.Errors().front();
    EXPECT_TRUE(error.contains(w.FileName)) << error.toStdString();
    EXPECT_TRUE(IsRussian(error)) << error.toStdString();
    EXPECT_LT(error.size(), 1000) << "the box shows a sentence, not the file";
    EXPECT_TRUE(w.Messages().isEmpty()) << w.Messages().join('\n').toStdString();
    // Compares the pixels with the copy taken before the file was chosen, so a picture cleared or
    // half replaced on the way to the error is caught.
    EXPECT_TRUE(ImageOf(w, c.Button)->Picture() == pictureBefore) << "the picture shown stays";
    EXPECT_EQ(w.Form.State().Loaded.ChartPath, chartBefore);
}

// --- The table ----------------------------------------------------------------------------------

QString ReferenceFor(const QString& name) {
    // Looks for a rendering of the picture's own, then for a name in the table, then falls back to
    // rgb24. So "pal8topdown.bmp", when it has no PNG of its own, is compared with pal8.png. A
    // name that leads to no readable PNG fails in ExpectPicture instead of skipping the
    // comparison.
    const QDir expected(Fixtures + QStringLiteral("/bmpsuite/expected"));
    const QString base = QFileInfo(name).completeBaseName();
    if (expected.exists(base + QStringLiteral(".png"))) {
        return expected.filePath(base + QStringLiteral(".png"));
    }
    // Pictures without a rendering of their own show the same image as another one.
    static const QHash<QString, QString> sameAs = {
        {QStringLiteral("pal1wb"), QStringLiteral("pal1")},
        {QStringLiteral("pal4rle"), QStringLiteral("pal4")},
        {QStringLiteral("pal8-0"), QStringLiteral("pal8")},
        {QStringLiteral("pal8os2"), QStringLiteral("pal8")},
        {QStringLiteral("pal8rle"), QStringLiteral("pal8")},
        {QStringLiteral("pal8topdown"), QStringLiteral("pal8")},
        {QStringLiteral("pal8v4"), QStringLiteral("pal8")},
        {QStringLiteral("pal8v5"), QStringLiteral("pal8")},
        {QStringLiteral("pal8nonsquare"), QStringLiteral("pal8nonsquare-e")},
        {QStringLiteral("rgb16bfdef"), QStringLiteral("rgb16")},
        {QStringLiteral("rgb16-565pal"), QStringLiteral("rgb16-565")},
    };
    return expected.filePath(sameAs.value(base, QStringLiteral("rgb24")) + QStringLiteral(".png"));
}

std::string CaseName(const QString& text) {
    std::string name;
    for (const QChar c : text) {
        // isLetterOrNumber also accepts Cyrillic, hence the limit of 128. "g_pal8-0.bmp_entry"
        // becomes "g_pal8_0_bmp_entry"; two names that differ only in such signs would collide,
        // and GoogleTest refuses duplicates.
        name += c.isLetterOrNumber() && c.unicode() < 128 ? static_cast<char>(c.unicode()) : '_';
    }
    return name;
}

// Adds each picture twice, once for either button. Those in folder g must load and match their
// reference; those in q and b may load or be refused with a proper error. An empty folder adds no
// cases.
void AddSuitePictures(std::vector<Case>& cases) {
    for (const char* kind : {"g", "q", "b"}) {
        const QDir folder(Fixtures + QStringLiteral("/bmpsuite/") + QLatin1String(kind));
        const QStringList pictures = folder.entryList({QStringLiteral("*.bmp")}, QDir::Files);
        for (const QString& picture : pictures) {
            const bool good = std::string(kind) == "g";
            for (const Handler button : {Handler::Entry, Handler::Viewer}) {
                // The path is captured by value because Make runs long after this loop's variables
                // are gone. It names the fixture itself, so these cases write nothing to the
                // scratch folder.
                cases.push_back({
                    .Name = CaseName(QStringLiteral("%1_%2_%3")
                                         .arg(QLatin1String(kind), picture,
                                              button == Handler::Entry ? QStringLiteral("entry")
                                                                       : QStringLiteral("viewer"))),
                    .Button = button,
                    .Make = [path = folder.filePath(picture)](const QDir&) { return path; },
                    .Outcome = good ? Expect::Picture : Expect::PictureOrError,
                    .Reference = good ? ReferenceFor(picture) : QString(),
                });
            }
        }
    }
}

// Four trails reaching to and beyond two billion pixels, dated apart.
const QList<QList<qint64>> FarTrails = {
    {-2000000000, -2000000000, 2000000000, 2000000000, 12, 8, 2003},  // through (k, k)
    {2000000000, -2000000000, -2000000000, 2000000000, 1, 1, 2004},   // through (0, 0) only
    {INT32_MIN, 240, INT32_MAX, 240, 5, 7, 2001},                     // the row y = 240
    {320, INT32_MAX, 320, INT32_MIN, 31, 12, 1999},                   // the column x = 320
};

void ExpectFarTrailsDrawn(Window& w) {
    const QImage& picture = w.Form.Image2->Picture();
    // (100, 100) lies on the first trail, (400, 240) on the third and (320, 30) on the fourth; (0,
    // 0) is where the first two cross.
    for (const QPoint p : {QPoint(100, 100), QPoint(0, 0), QPoint(400, 240), QPoint(320, 30)}) {
        EXPECT_EQ(picture.pixel(p), TrailColour.rgb()) << p.x() << "," << p.y();
    }
}

void CheckFarTrails(Window& w) {
    SharedState& s = w.Form.State();
    ASSERT_EQ(s.Loaded.FileRecordCount, 4);
    // The extreme values must arrive as written, neither clamped nor wrapped. The indexes follow
    // the order of the file, not of the dates.
    EXPECT_EQ(s.Loaded.LoadedTable[2].StartX, INT32_MIN);
    EXPECT_EQ(s.Loaded.LoadedTable[3].StartY, INT32_MAX);
    // The labels compare day and month without the year: 31.12.1999 is the oldest of the four
    // dates, yet it stands as the latest.
    EXPECT_EQ(w.Form.Label1->Caption(), QStringLiteral("01.01"));
    EXPECT_EQ(w.Form.Label7->Caption(), QStringLiteral("31.12"));
    ExpectFarTrailsDrawn(w);

    // Hovering: the pointer over chart pixel (100, 100) lies on the first trail only.
    const auto hoverAt = [&w](QPoint screen) {
        // The signal carries no position, so the scripted cursor has to be in place before it is
        // emitted.
        w.Ui.Script.SetCursor(screen);
        emit w.Form.Image2->PointerMoved();
    };
    // Screen coordinates: the window's corner, plus where the chart sits in it, plus the chart
    // pixel.
    hoverAt(
        {w.Form.Left() + TForm1::ChartOrigin.X + 100, w.Form.Top() + TForm1::ChartOrigin.Y + 100});
    EXPECT_EQ(w.Form.Label5->Caption(), QStringLiteral("12.8.2003"));
    // Distances from here to the trails' ends leave 32 bits: 2000000000 - (-2000000000) is
    // 4000000000, above 2147483647. No label is checked; the handler only has to return.
    for (const QPoint distant :
         {QPoint(2000000000, -2000000000), QPoint(-2000000000, 2000000000),
          QPoint(2000000000, 2000000000), QPoint(-2000000000, -2000000000)}) {
        hoverAt(distant);
    }

    // Narrowing the range and widening it again redraws the trails from the reloaded chart.
    w.Form.TrackBar2->SetPosition(w.Form.TrackBar2->Max() / 2);
    // Full width again, so all four trails must be back when the pixels are checked below.
    w.Form.TrackBar2->SetPosition(w.Form.TrackBar2->Max());
    EXPECT_TRUE(w.Errors().isEmpty()) << w.Errors().join('\n').toStdString();
    EXPECT_TRUE(w.Messages().isEmpty()) << w.Messages().join('\n').toStdString();
    ExpectFarTrailsDrawn(w);
}

// Both counts must equal the number of records kept, even when the file held more. With no records
// the range comes out reversed, with 31.12 as the earliest day and 01.01 as the latest.
void ExpectRecords(Window& w, int count, const QString& earliest, const QString& latest) {
    EXPECT_EQ(w.Form.State().Loaded.LoadedCount, count);
    EXPECT_EQ(w.Form.State().Loaded.FileRecordCount, count);
    EXPECT_EQ(w.Form.Label1->Caption(), earliest);
    EXPECT_EQ(w.Form.Label7->Caption(), latest);
}

void ExpectErrorOnLine(Window& w, int line) {
    ASSERT_FALSE(w.Errors().isEmpty());
    EXPECT_TRUE(w.Errors().front().contains(QStringLiteral("строка %1").arg(line)))
        << w.Errors().front().toStdString();
}

void ExpectTooLarge(Window& w) {
    // The test calls this even after ExpectError has given up, so the list may be empty and
    // front() must be guarded.
    ASSERT_FALSE(w.Errors().isEmpty());
    EXPECT_TRUE(w.Errors().front().contains(QStringLiteral("слишком велик")))
        << w.Errors().front().toStdString();
}

// Asks for both words, damaged and cut off, so that an error raised for another reason does not
// pass.
void ExpectCutShort(Window& w) {
    ASSERT_FALSE(w.Errors().isEmpty());
    EXPECT_TRUE(w.Errors().front().contains(QStringLiteral("повреждён")))
        << w.Errors().front().toStdString();
    EXPECT_TRUE(w.Errors().front().contains(QStringLiteral("обрезан")))
        << w.Errors().front().toStdString();
}

void RemoveFile(const QString& fileName) {
    ASSERT_TRUE(QFile::remove(fileName));
}

// Whether a file can be made unreadable to this process: not to the superuser, who reads it all the
// same, nor on Windows, where permission bits only make a file read-only.
bool CanMakeUnreadable() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() != 0;
#endif
}

void MakeUnreadable(const QString& fileName) {
    std::error_code error;
    // Takes away the file's own permissions only. The scratch folder keeps its rights, so the file
    // can still be deleted with it.
    std::filesystem::permissions(ToPath(fileName), std::filesystem::perms::none, error);
    ASSERT_FALSE(error) << error.message();
}

QString CopyOf(const QString& source, const QDir& folder, const QString& name) {
    const QString target = folder.filePath(name);
    QFile::copy(source, target);
    // QFile::copy carries the source's permissions over, and a read-only fixture would give a
    // read-only copy. The copy does not replace an existing file, so a name may be used once in a
    // folder.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// One record whose values stand among NUL bytes, which read as blanks.
QByteArray NulsBetweenValues() {
    // An array, so that sizeof counts the embedded NULs; a length found by strlen would end after
    // the header. The digits start a new literal because "\0120" would be read as an octal escape.
    // Expected values are 120, 45, 160, 80, 12, 8 and 2003: the line with only a NUL is passed
    // over, and the 9 after 160 is ignored.
    static constexpr char text[] =
        "Trailvane file\r\n\0\0"
        "120\r\n45\0\r\n\0\r\n160\0 9\r\n80\r\n12\r\n8\r\n2003\r\n";
    // Minus one leaves out the terminator the compiler adds.
    return QByteArray(text, sizeof text - 1);
}

// Uses Fixtures, so it must stay below it: globals of one source file are initialised in the order
// they are written.
const QString SkyChart = Fixtures + QStringLiteral("/sky/perseids-chart.bmp");
const QString SkyData = Fixtures + QStringLiteral("/sky/perseids.tvd");

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    AddSuitePictures(cases);

    // These helpers return the Make step instead of making the file now. They capture by value,
    // because the step runs in the test, after AllCases has returned.
    const auto write = [](QString name, QByteArray bytes) {
        return [name, bytes](const QDir& folder) {
            const QString path = folder.filePath(name);
            WriteBytes(path, bytes);
            return path;
        };
    };
    const QByteArray oneRecord = DataFile({{120, 45, 160, 80, 12, 8, 2003}});
    // The header line "Trailvane file" with its CR and LF is 16 bytes; what remains is the seven
    // value lines, to be put after a spoilt header.
    const QByteArray recordLines = oneRecord.mid(16);

    const auto claimedBmp = [](QString name, std::uint32_t side, int bits, bool withPixels) {
        return [=](const QDir& folder) {
            const QString path = folder.filePath(name);
            // The same side serves as width and height. Without rows, the 24-bit file is a bare
            // header of 54 bytes, however large the picture it claims.
            WriteClaimedBmp(path, side, side, bits, withPixels);
            return path;
        };
    };
    const auto millionLines = [](QString name, QByteArray line) {
        return [=](const QDir& folder) {
            const QString path = folder.filePath(name);
            // The "line" is repeated a million times and may itself hold several lines: the record
            // case passes seven, so its file has seven million.
            WriteRepeated(path, "Trailvane file\r\n", line, 1000000);
            return path;
        };
    };
    const auto longLine = [](QString name, QByteArray head, char fill) {
        return [=](const QDir& folder) {
            const QString path = folder.filePath(name);
            // 10240 pieces of 1024 bytes, with a line end only after the last one.
            WriteRepeated(path, head, QByteArray(1024, fill), TenMegabytes / 1024, "\r\n");
            return path;
        };
    };
    const auto folderNamed = [](QString name) {
        return [name](const QDir& folder) {
            folder.mkdir(name);
            return folder.filePath(name);
        };
    };
#ifndef _WIN32
    // Windows has no named pipes in its file system.
    const auto pipeNamed = [](QString name) {
        return [name](const QDir& folder) {
            // Nothing ever opens the pipe for writing, so a plain blocking open for reading would
            // wait for ever. An error box shows that the handler did not get stuck there.
            const QString path = folder.filePath(name);
            ::mkfifo(QFile::encodeName(path).constData(), 0600);
            return path;
        };
    };
#endif
    const auto copyOf = [](QString source, QString name) {
        return [=](const QDir& folder) { return CopyOf(source, folder, name); };
    };
    // The first bytes of the sample chart, or half of it when bytes is negative.
    const auto cutChart = [](QString name, qint64 bytes) {
        return [=](const QDir& folder) {
            QFile chart(SkyChart);
            // An ASSERT cannot stand here, because it returns without a value and this lambda
            // returns a name.
            EXPECT_TRUE(chart.open(QIODevice::ReadOnly));
            const QString path = folder.filePath(name);
            WriteBytes(path, chart.read(bytes < 0 ? chart.size() / 2 : bytes));
            return path;
        };
    };

    const std::vector<Case> generated = {
        // Pictures that claim far more pixels than any chart; the same header with a sane size
        // loads, so it is the size that is refused.
        {.Name = "claims_1000_square_1bit_with_all_rows_entry",
         .Button = Handler::Entry,
         .Make = claimedBmp("обычная.bmp", 1000, 1, true),
         .Outcome = Expect::Picture,
         .Then = [](Window& w) { EXPECT_EQ(w.Form.Image1->Picture().size(), QSize(1000, 1000)); }},
        {.Name = "claims_100000_square_24bit_entry",
         .Button = Handler::Entry,
         .Make = claimedBmp("огромная.bmp", 100000, 24, false),
         .Outcome = Expect::Error,
         .Then = ExpectTooLarge,
         .MemoryMb = 32},
        {.Name = "claims_100000_square_24bit_viewer",
         .Button = Handler::Viewer,
         .Make = claimedBmp("огромная.bmp", 100000, 24, false),
         .Outcome = Expect::Error,
         .Then = ExpectTooLarge,
         .MemoryMb = 32},
        // The largest sides a header can hold, the height as a top-down picture.
        {.Name = "claims_largest_sides_24bit_entry",
         .Button = Handler::Entry,
         .Make = claimedBmp("огромная.bmp", 0x80000000u, 24, false),
         .Outcome = Expect::Error,
         .Then = ExpectTooLarge,
         .MemoryMb = 32},
        {.Name = "claims_100000_square_1bit_with_all_rows_entry",
         .Button = Handler::Entry,
         .Make = claimedBmp("огромная.bmp", 100000, 1, true),
         .Outcome = Expect::Error,
         .Then = ExpectTooLarge,
         .MemoryMb = 32},

        // The sample chart cut short: Qt's decoder would show the missing rows as whatever its
        // memory held.
        {.Name = "chart_cut_at_1000_bytes_entry",
         .Button = Handler::Entry,
         .Make = cutChart("обрезанная.bmp", 1000),
         .Outcome = Expect::Error,
         .Then = ExpectCutShort},
        {.Name = "chart_cut_at_1000_bytes_viewer",
         .Button = Handler::Viewer,
         .Make = cutChart("обрезанная.bmp", 1000),
         .Outcome = Expect::Error,
         .Then = ExpectCutShort},
        {.Name = "chart_cut_at_half_entry",
         .Button = Handler::Entry,
         .Make = cutChart("половина.bmp", -1),
         .Outcome = Expect::Error,
         .Then = ExpectCutShort},
        {.Name = "chart_cut_at_half_viewer",
         .Button = Handler::Viewer,
         .Make = cutChart("половина.bmp", -1),
         .Outcome = Expect::Error,
         .Then = ExpectCutShort},

        // Nothing at all, a folder and a pipe where a file is expected.
        {.Name = "empty_bmp_entry",
         .Button = Handler::Entry,
         .Make = write("пустой.bmp", {}),
         .Outcome = Expect::Error},
        {.Name = "empty_bmp_viewer",
         .Button = Handler::Viewer,
         .Make = write("пустой.bmp", {}),
         .Outcome = Expect::Error},
        {.Name = "empty_tvd_viewer",
         .Button = Handler::Viewer,
         .Make = write("пустой.tvd", {}),
         .Outcome = Expect::Message},
        {.Name = "folder_entry",
         .Button = Handler::Entry,
         .Make = folderNamed("папка.bmp"),
         .Outcome = Expect::Error},
        {.Name = "folder_viewer",
         .Button = Handler::Viewer,
         .Make = folderNamed("папка.bmp"),
         .Outcome = Expect::Error},
#ifndef _WIN32
        {.Name = "pipe_entry",
         .Button = Handler::Entry,
         .Make = pipeNamed("канал.bmp"),
         .Outcome = Expect::Error},
        {.Name = "pipe_viewer",
         .Button = Handler::Viewer,
         .Make = pipeNamed("канал.bmp"),
         .Outcome = Expect::Error},
#endif

        // A million lines: records beyond the table are cut, blank lines end the file.
        {.Name = "million_lines_of_records_viewer",
         .Button = Handler::Viewer,
         .Make = millionLines("миллион строк.tvd", "10\r\n20\r\n30\r\n40\r\n12\r\n8\r\n2003\r\n"),
         .Outcome = Expect::Records,
         .Then =
             [](Window& w) {
                 // The file holds a million records, and both counts must stop at the table's
                 // 1024.
                 ExpectRecords(w, 1024, QStringLiteral("12.08"), QStringLiteral("12.08"));
                 EXPECT_EQ(w.Messages(), QStringList{FileCut});
                 // The trails run from (10, 20) to (30, 40), so (20, 30) is their midpoint.
                 EXPECT_EQ(w.Form.Image2->Picture().pixel(20, 30), TrailColour.rgb());
             },
         .MemoryMb = 32},
        {.Name = "million_blank_lines_viewer",
         .Button = Handler::Viewer,
         .Make = millionLines("миллион пустых строк.tvd", "  \r\n"),
         .Outcome = Expect::Records,
         .Then = [](Window& w) { ExpectRecords(w, 0, "31.12", "01.01"); },
         .MemoryMb = 32},

        // One line of ten megabytes: as a value, after a value, and as the first line.
        {.Name = "ten_megabyte_value_viewer",
         .Button = Handler::Viewer,
         .Make = longLine("длинная строка.tvd", "Trailvane file\r\n", '7'),
         .Outcome = Expect::Error,
         .Then = [](Window& w) { ExpectErrorOnLine(w, 2); },
         .MemoryMb = 8},
        {.Name = "ten_megabyte_words_after_a_value_viewer",
         .Button = Handler::Viewer,
         .Make = longLine("длинная строка.tvd", "Trailvane file\r\n7 ", 'x'),
         .Outcome = Expect::Records,
         .Then = [](Window& w) { ExpectRecords(w, 0, "31.12", "01.01"); },
         .MemoryMb = 8},
        {.Name = "ten_megabyte_first_line_viewer",
         .Button = Handler::Viewer,
         .Make = longLine("длинная строка.tvd", {}, 'T'),
         .Outcome = Expect::Message,
         .MemoryMb = 8},
        {.Name = "ten_megabyte_first_line_as_chart_viewer",
         .Button = Handler::Viewer,
         .Make = longLine("длинная строка.bmp", {}, 'B'),
         .Outcome = Expect::Error,
         .MemoryMb = 32},

        // Bytes before the header make a file no data file; between values they are blanks.
        {.Name = "nul_bytes_before_header_viewer",
         .Button = Handler::Viewer,
         .Make = write("нули.tvd", QByteArray(3, '\0') + oneRecord),
         .Outcome = Expect::Message},
        {.Name = "byte_order_mark_before_header_viewer",
         .Button = Handler::Viewer,
         .Make = write("метка.tvd", "\xEF\xBB\xBF" + oneRecord),
         .Outcome = Expect::Message},
        {.Name = "byte_order_mark_before_header_as_chart_viewer",
         .Button = Handler::Viewer,
         .Make = write("метка.bmp", "\xEF\xBB\xBF" + oneRecord),
         .Outcome = Expect::Error},
        {.Name = "nul_byte_ending_the_header_viewer",
         .Button = Handler::Viewer,
         .Make = write("нуль.tvd", QByteArray("Trailvane file\0", 15) + "\r\n" + recordLines),
         .Outcome = Expect::Message},
        {.Name = "nul_bytes_between_values_viewer",
         .Button = Handler::Viewer,
         .Make = write("нули между.tvd", NulsBetweenValues()),
         .Outcome = Expect::Records,
         .Then =
             [](Window& w) {
                 ExpectRecords(w, 1, "12.08", "12.08");
                 EXPECT_EQ(w.Form.State().Loaded.LoadedTable[0],
                           (MeteorRecord{120, 45, 160, 80, 12, 8, 2003}));
             }},

        // Trails two billion pixels long, drawn, hovered and redrawn.
        {.Name = "two_billion_pixel_trails_viewer",
         .Button = Handler::Viewer,
         .Make = write("далёкие следы.tvd", DataFile(FarTrails)),
         .Outcome = Expect::Records,
         .Then = CheckFarTrails},

        // The chosen file disappears, or stops being readable, before it is opened.
        {.Name = "chart_removed_after_choosing_entry",
         .Button = Handler::Entry,
         .Make = copyOf(SkyChart, "исчезнет.bmp"),
         .Outcome = Expect::Error,
         .BetweenChoosingAndOpening = RemoveFile},
        {.Name = "chart_removed_after_choosing_viewer",
         .Button = Handler::Viewer,
         .Make = copyOf(SkyChart, "исчезнет.bmp"),
         .Outcome = Expect::Error,
         .BetweenChoosingAndOpening = RemoveFile},
        {.Name = "data_file_removed_after_choosing_viewer",
         .Button = Handler::Viewer,
         .Make = copyOf(SkyData, "исчезнет.tvd"),
         .Outcome = Expect::Error,
         .BetweenChoosingAndOpening = RemoveFile},
        {.Name = "chart_made_unreadable_after_choosing_entry",
         .Button = Handler::Entry,
         .Make = copyOf(SkyChart, "закрыт.bmp"),
         .Outcome = Expect::Error,
         .BetweenChoosingAndOpening = MakeUnreadable,
         .NeedsNonRoot = true},
        {.Name = "chart_made_unreadable_after_choosing_viewer",
         .Button = Handler::Viewer,
         .Make = copyOf(SkyChart, "закрыт.bmp"),
         .Outcome = Expect::Error,
         .BetweenChoosingAndOpening = MakeUnreadable,
         .NeedsNonRoot = true},
        {.Name = "data_file_made_unreadable_after_choosing_viewer",
         .Button = Handler::Viewer,
         .Make = copyOf(SkyData, "закрыт.tvd"),
         .Outcome = Expect::Error,
         .BetweenChoosingAndOpening = MakeUnreadable,
         .NeedsNonRoot = true},
    };
    cases.insert(cases.end(), generated.begin(), generated.end());
    return cases;
}

// --- The test -----------------------------------------------------------------------------------

class HostileInput : public ::testing::TestWithParam<Case> {};

TEST_P(HostileInput, EndsSoundOrWithAClearError) {
    const Case& c = GetParam();
    // Checked before anything is created. Where the permissions have no effect the file would
    // simply open, and the case would fail for the wrong reason.
    if (c.NeedsNonRoot && !CanMakeUnreadable()) {
        GTEST_SKIP() << "Running as root, which reads a file whatever its permissions, or on "
                        "Windows, whose permission bits cannot take reading away.";
    }

    // Cyrillic letters and a blank in the folder, as observers' own folders have.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/trailvane трудные файлы-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    // Declared after the scratch folder, so the window is destroyed first and the folder is
    // removed after it.
    Window w;
    w.Folder = QDir(scratch.path());

    // A chart is shown first, so a failed open can be seen to keep it.
    Choose(w, c.Button, CopyOf(SkyChart, w.Folder, QStringLiteral("карта неба.bmp")));
    // Stops here if the sample itself did not open, since there would be no earlier picture to
    // compare with.
    ASSERT_TRUE(w.Errors().isEmpty()) << w.Errors().join('\n').toStdString();
    // A QImage copy shares its pixels until one side is changed, so later drawing in the form
    // leaves this one as it was.
    const QImage pictureBefore = ImageOf(w, c.Button)->Picture();
    const std::filesystem::path chartBefore = w.Form.State().Loaded.ChartPath;

    w.FileName = c.Make(w.Folder);
    // A failed ASSERT in a helper that writes the file only leaves that helper; this turns it into
    // the end of the test.
    ASSERT_FALSE(HasFatalFailure());
    // Set only now, so that the step touches the case's file and not the first chart.
    w.Ui.AfterFileChosen = c.BetweenChoosingAndOpening;
    MemoryWatch memory;
    memory.Start();
    Choose(w, c.Button, w.FileName);
    // Read straight after the click. The checks below decode reference pictures, which would raise
    // the peak.
    const std::int64_t growth = memory.GrowthMegabytes();
    RecordProperty("memory_growth_mb", static_cast<int>(growth));
    EXPECT_LT(growth, c.MemoryMb) << "memory grew with the input";
    RecordProperty("boxes_shown",
                   (w.Errors() + w.Messages()).join(QStringLiteral(" | ")).toStdString());

    switch (c.Outcome) {
        case Expect::Picture:
            ExpectPicture(w, c);
            break;
        case Expect::PictureOrError:
            if (w.Errors().isEmpty()) {
                ExpectPicture(w, c);
            } else {
                ExpectError(w, c, pictureBefore, chartBefore);
            }
            break;
        case Expect::Error:
            ExpectError(w, c, pictureBefore, chartBefore);
            break;
        case Expect::Message:
            EXPECT_TRUE(w.Errors().isEmpty()) << w.Errors().join('\n').toStdString();
            EXPECT_EQ(w.Messages(), QStringList{OnlyBmp});
            EXPECT_TRUE(ImageOf(w, c.Button)->Picture() == pictureBefore);
            break;
        case Expect::Records:
            // Notices are not checked here, because a file cut at the table's size properly shows
            // one; that case checks it in Then.
            EXPECT_TRUE(w.Errors().isEmpty()) << w.Errors().join('\n').toStdString();
            EXPECT_EQ(FromPath(w.Form.State().Loaded.DataFilePath), w.FileName);
            break;
    }
    // Runs even if the checks above failed, so these functions must not rely on a box having been
    // shown.
    if (c.Then) {
        c.Then(w);
    }
}

// GoogleTest calls AllCases from InitGoogleTest, not while globals are being initialised, so the
// strings the table uses already exist.
INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.Name;
                         });

}  // namespace
}  // namespace trailvane

int main(int argc, char** argv) {
    // The application must exist before any test builds the form, as Qt allows no widgets without
    // one. It also takes Qt's own options out of argv before GoogleTest reads the rest.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
