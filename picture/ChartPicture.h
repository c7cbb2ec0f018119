// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <filesystem>

#include "model/BmpReader.h"

class QFile;

namespace trailvane {

// A chart read from its BMP file. The picture before the latest read is kept as a spare, so that
// reading a chart of the same size again reuses its memory: a read fills the spare and swaps it in
// only once it has succeeded.
class ChartPicture {
public:
    // Replaces the picture with a BMP file; on failure throws PictureError and keeps the old one.
    // A file shorter than its headers declare is refused as damaged.
    void Load(const QString& fileName);

    const QImage& Picture() const { return m_picture; }
    // The picture to draw on.
    QImage& Picture() { return m_picture; }
    // Replaces the picture with one made elsewhere.
    void Set(QImage picture);
    // Lets go of the spare, for a while without reads; the next read makes a new one.
    void ReleaseSpare() { m_spare = QImage(); }
    // Lets go of the picture and the spare.
    void Clear();

private:
    // Reads a picture of the charts' own format into the spare and swaps it in.
    void LoadRows(QFile& file, const BmpLayout& layout, const QString& fileName);

    QImage m_picture;
    QImage m_spare;
    BmpRowReader m_rowReader;
};

// Reads a chart picture once, as the window reads one: the command lines' charts take the same size
// guard and the same messages. Throws PictureError.
QImage ReadChartPicture(const std::filesystem::path& file);

}  // namespace trailvane
