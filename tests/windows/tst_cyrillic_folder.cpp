// SPDX-License-Identifier: GPL-3.0-or-later
// A night kept in a folder named "Метеоры 2026", through the window as the observer goes: the chart
// opened, a meteor marked, added and saved, then the chart and the saved file opened on the viewer
// page. The saved bytes are the data file's own, so every build (Linux, Windows) writes the same.

#include "support/WidgetSupport.h"

using namespace trailvane;
using namespace trailvane::support;

namespace {

const QString Folder = QStringLiteral("Метеоры 2026");
const QColor Green(0, 200, 0);

// One meteor from (10, 140) to (150, 140) on 12 August 2026, as the data file stores it: CR LF
// after every line, whatever the system.
const MeteorRecord Meteor{10, 140, 150, 140, 12, 8, 2026};
const QByteArray MeteorBytes("Trailvane file\r\n10\r\n140\r\n150\r\n140\r\n12\r\n8\r\n2026\r\n");

// Double-clicks the entry chart with the pointer over the given chart pixel.
void MarkAt(Window& w, QPoint chart) {
    w.ui.SetCursor(w.CursorFor(chart));
    QTest::mouseDClick(w.form.Image1, Qt::LeftButton, {}, chart);
}

}  // namespace

class CyrillicFolderTest : public QObject {
    Q_OBJECT

private slots:
    void savedAndOpenedAgain() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkdir(Folder));
        const QDir folder(root.filePath(Folder));
        const QString chart = folder.filePath(QStringLiteral("карта неба.bmp"));
        QVERIFY(WriteChart(chart));

        Window entry;
        QVERIFY(entry.Show());
        entry.ui.QueueFile(chart);
        Click(entry.form.Button1);
        QVERIFY2(entry.ui.Errors.isEmpty(), qPrintable(entry.ui.Errors.join('\n')));
        QVERIFY(entry.form.Image1->HasPicture());
        MarkAt(entry, {Meteor.StartX, Meteor.StartY});
        MarkAt(entry, {Meteor.EndX, Meteor.EndY});
        QTest::keyClicks(entry.form.Edit1, QStringLiteral("12"));
        QTest::keyClicks(entry.form.Edit2, QStringLiteral("8"));
        QTest::keyClicks(entry.form.Edit3, QStringLiteral("2026"));
        Click(entry.form.Button3);
        QCOMPARE(entry.form.State().Entry.EntryCount, 1);
        entry.ui.QueueFile(folder.filePath(QStringLiteral("ночь 12 августа")));
        Click(entry.form.Button2);
        QVERIFY2(entry.ui.Errors.isEmpty(), qPrintable(entry.ui.Errors.join('\n')));
        const QString saved = folder.filePath(QStringLiteral("ночь 12 августа.tvd"));
        QCOMPARE(ReadBytes(saved), MeteorBytes);

        ViewerWindow viewer;
        QVERIFY(viewer.Start());
        viewer.Open(chart);
        viewer.Open(saved, Green);
        QVERIFY2(viewer.ui.Errors.isEmpty(), qPrintable(viewer.ui.Errors.join('\n')));
        QCOMPARE(FromPath(viewer.form.State().Loaded.ChartPath), chart);
        QCOMPARE(FromPath(viewer.form.State().Loaded.DataFilePath), saved);
        QVERIFY(HorizontalTrailIs(viewer.form.Image2, Meteor, Green));
    }
};

QTEST_MAIN(CyrillicFolderTest)
#include "tst_cyrillic_folder.moc"
