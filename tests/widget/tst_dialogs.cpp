// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's dialogs behind the window's file and colour dialogs, built as the program builds them but
// not run modally: their set-up, their Russian texts and where they keep their state.

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "platform/QtInteraction.h"
#include "platform/QtSetup.h"
#include "support/WidgetSupport.h"

using namespace trailvane;
using namespace trailvane::support;

namespace {

TFileDialog& DialogNamed(TForm1& form, const QString& name) {
    if (name == QLatin1String("OpenDialog1")) {
        return form.OpenDialog1;
    }
    return name == QLatin1String("SaveDialog1") ? form.SaveDialog1 : form.OpenDialog2;
}

bool HasLatinLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

bool HasCyrillicLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// The window title and every shown button and label text of a dialog, mnemonics taken out.
QStringList ShownTexts(const QDialog& dialog) {
    QStringList texts{dialog.windowTitle()};
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty()) {
            texts << button->text();
        }
    }
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().trimmed().isEmpty()) {
            texts << label->text();
        }
    }
    texts.replaceInStrings(QStringLiteral("&"), QString());
    return texts;
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

    // Made before the first dialog, as the program does.
    const RunOnlySettings m_settings;

private slots:
    void initTestCase() {
        QVERIFY(!m_settings.Folder().isEmpty());
        QVERIFY2(UseRussianQtTexts(*QCoreApplication::instance()),
                 "qtbase_ru is missing; scripts/setup.sh installs qt6-translations-l10n");
    }

    // Faults: a wrong mode or filter, the desktop's dialog, an overwrite question the handler
    // does not expect, a forgotten folder, or Qt refusing a typed name that does not exist with
    // a box of its own before the handler can say so in its words.
    void fileDialogSetUp_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("acceptMode");
        QTest::addColumn<QStringList>("filters");
        QTest::newRow("entry chart") << "OpenDialog1" << int(QFileDialog::AcceptOpen)
                                     << QStringList{QStringLiteral("Рисунки (*.bmp) (*.bmp)"),
                                                    QStringLiteral("Все файлы (*)")};
        QTest::newRow("save") << "SaveDialog1" << int(QFileDialog::AcceptSave) << QStringList();
        QTest::newRow("viewer") << "OpenDialog2" << int(QFileDialog::AcceptOpen)
                                << QStringList{QStringLiteral("Рисунки (*.bmp) (*.bmp)"),
                                               QStringLiteral("Файлы Trailvane (*.tv) (*.tvd)"),
                                               QStringLiteral("Все файлы (*)")};
    }

    void fileDialogSetUp() {
        QFETCH(QString, dialog);
        QFETCH(int, acceptMode);
        QFETCH(QStringList, filters);
        Window w;
        TFileDialog& chosen = DialogNamed(w.form, dialog);

        const std::unique_ptr<QFileDialog> fresh = QtInteraction::MakeFileDialog(chosen, &w.form);
        QCOMPARE(int(fresh->acceptMode()), acceptMode);
        QCOMPARE(fresh->fileMode(), QFileDialog::AnyFile);
        QVERIFY(fresh->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(fresh->testOption(QFileDialog::DontConfirmOverwrite));
        if (!filters.isEmpty()) {
            QCOMPARE(fresh->nameFilters(), filters);
        }

        // The last choice's folder and name come back, also for a name that does not exist.
        QTemporaryDir dir;
        QVERIFY(dir.isValid() && QDir(dir.path()).mkdir(QStringLiteral("ночь")));
        const QString folder = dir.filePath(QStringLiteral("ночь"));
        chosen.SetFileName(folder + QStringLiteral("/нет такого.bmp"));
        const std::unique_ptr<QFileDialog> box = QtInteraction::MakeFileDialog(chosen, &w.form);
        QCOMPARE(box->directory().absolutePath(), folder);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QCOMPARE(box->selectedFiles(), QStringList{folder + QStringLiteral("/нет такого.bmp")});

        // Accepting it: Qt's "file not found" box would be modal; one that opens is closed and
        // counted.
        QString qtBox;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&qtBox] {
            if (auto* const message =
                    qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                qtBox = message->text();
                message->reject();
            }
        });
        closer.start(0);
        auto* const buttons = box->findChild<QDialogButtonBox*>();
        QVERIFY(buttons != nullptr);
        const QList<QAbstractButton*> accepting = buttons->buttons();
        QVERIFY(std::any_of(accepting.begin(), accepting.end(), [&](QAbstractButton* b) {
            return buttons->buttonRole(b) == QDialogButtonBox::AcceptRole && b->isEnabled();
        }));
        QMetaObject::invokeMethod(box.get(), "accept");
        QCoreApplication::processEvents();
        closer.stop();
        QCOMPARE(qtBox, QString());
        QCOMPARE(box->result(), int(QDialog::Accepted));
        QCOMPARE(box->selectedFiles(), QStringList{folder + QStringLiteral("/нет такого.bmp")});
    }

    // Fault: Qt's dialogs speak English ("Look in", "File name", "Open", "Cancel", "Save As",
    // "Select Color") because Qt's translation is not loaded.
    void dialogsSpeakRussian_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("open") << "OpenDialog1";
        QTest::newRow("save") << "SaveDialog1";
        QTest::newRow("colour") << "ColorDialog1";
    }

    void dialogsSpeakRussian() {
        QFETCH(QString, dialog);
        Window w;
        const std::unique_ptr<QDialog> box =
            dialog == QLatin1String("ColorDialog1")
                ? std::unique_ptr<QDialog>(
                      QtInteraction::MakeColorDialog(w.form.ColorDialog1, &w.form))
                : std::unique_ptr<QDialog>(
                      QtInteraction::MakeFileDialog(DialogNamed(w.form, dialog), &w.form));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QStringList texts = ShownTexts(*box);
        QVERIFY2(texts.size() >= 3, qPrintable(texts.join(" | ")));
        // Qt's Russian translation itself keeps these two as they are.
        const QStringList keptInQtsRussian{QStringLiteral("OK"), QStringLiteral("HTML:")};
        for (const QString& text : texts) {
            if (!keptInQtsRussian.contains(text)) {
                QVERIFY2(HasCyrillicLetter(text) && !HasLatinLetter(text), qPrintable(text));
            }
        }
    }

    // Fault: Qt's dialogs read and write their history, view and custom colours in the user's
    // configuration, so one run inherits another's state.
    void dialogStateStaysInTheRunFolder() {
        const QString file =
            QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
        QVERIFY2(file.startsWith(m_settings.Folder() + QLatin1Char('/')), qPrintable(file));

        Window w;
        QColorDialog::setCustomColor(0, Qt::magenta);
        QtInteraction::MakeFileDialog(w.form.OpenDialog2, &w.form).reset();
        QtInteraction::MakeColorDialog(w.form.ColorDialog1, &w.form).reset();
        const QSettings written(file, QSettings::IniFormat);
        QVERIFY(written.contains(QStringLiteral("FileDialog/lastVisited")));
        QCOMPARE(written.value(QStringLiteral("Qt/customColors/0")).toUInt(),
                 QColor(Qt::magenta).rgb());
    }
};

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
