// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it opens: every control in its place, the start state, the sliders, the dialogs
// and the two overlapping leap-year check boxes.

#include "support/WidgetSupport.h"

using namespace trailvane;
using namespace trailvane::support;

namespace {

struct ControlRow {
    const char* Name;
    int Page;
    int Left;
    int Top;
    int Width;  // -1: a label, which sizes its width to its text
    int Height;
    const char* Caption;  // nullptr: the control has no caption
    int TabOrder;         // -1: never takes focus
};

// The form design, relative to the page (the images relative to their panel).
const ControlRow DesignedControls[] = {
    {"Panel1", 0, 0, 0, 641, 481, nullptr, -1},
    {"Image1", 0, 0, 0, 641, 481, nullptr, -1},
    {"Button1", 0, 648, 6, 153, 25, "Открыть файл", 1},
    {"Button2", 0, 648, 40, 153, 25, "Сохранить данные", 2},
    {"Label2", 0, 648, 84, -1, 13, "Число (ЧЧ) :", -1},
    {"Edit1", 0, 720, 80, 81, 21, "", 3},
    {"Label3", 0, 648, 108, -1, 13, "Месяц (ММ) :", -1},
    {"Edit2", 0, 720, 104, 81, 21, "", 4},
    {"Label4", 0, 648, 132, -1, 13, "Год (ГГГГ) :", -1},
    {"Edit3", 0, 720, 128, 81, 21, "", 5},
    {"Button3", 0, 648, 152, 153, 25, "Добавить метеор", 6},
    {"Panel2", 1, 0, 0, 641, 481, nullptr, -1},
    {"Image2", 1, 0, 0, 641, 481, nullptr, -1},
    {"Button4", 1, 648, 6, 153, 25, "Открыть файл", 1},
    {"TrackBar1", 1, 664, 48, 33, 345, nullptr, 2},
    {"TrackBar2", 1, 760, 48, 33, 345, nullptr, 3},
    {"Label1", 1, 712, 50, -1, 13, "дд.мм", -1},
    {"Label7", 1, 712, 372, -1, 13, "дд.мм", -1},
    {"Label11", 1, 656, 392, -1, 13, "дд.мм", -1},
    {"Label12", 1, 760, 392, -1, 13, "дд.мм", -1},
    {"CheckBox2", 1, 688, 408, 97, 17, "", 4},
    {"CheckBox1", 1, 668, 408, 105, 17, "Високосный год", 5},
    {"Label5", 1, 656, 456, -1, 13, "", -1},
};

QString CaptionOf(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    return QString();
}

// Presses Tab from the notebook's tabs until focus returns to them, and lists who took it.
QStringList TabWalk(TForm1& form) {
    QWidget* const tabs = form.TabbedNotebook1->TabBar();
    tabs->setFocus();
    QStringList visited;
    for (int step = 0; step < 20; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* const focus = QApplication::focusWidget();
        if (focus == nullptr || focus == tabs) {
            break;
        }
        visited << focus->objectName();
    }
    return visited;
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void controlsStandWhereDesigned() {
        Window w;
        QVERIFY(w.Show());
        QMap<int, QString> tabOrder[2];
        for (const ControlRow& row : DesignedControls) {
            const auto* control = w.form.findChild<QWidget*>(QLatin1String(row.Name));
            QVERIFY2(control != nullptr, row.Name);
            QVERIFY2(w.form.TabbedNotebook1->Page(row.Page)->isAncestorOf(control), row.Name);
            const QRect g = control->geometry();
            QVERIFY2(g.topLeft() == QPoint(row.Left, row.Top), row.Name);
            QVERIFY2(g.height() == row.Height, row.Name);
            if (row.Width >= 0) {
                QVERIFY2(g.width() == row.Width, row.Name);
            }
            if (row.Caption != nullptr) {
                QVERIFY2(CaptionOf(control) == QString::fromUtf8(row.Caption), row.Name);
            }
            if (row.TabOrder < 0) {
                QVERIFY2(control->focusPolicy() == Qt::NoFocus, row.Name);
            } else {
                tabOrder[row.Page].insert(row.TabOrder, QLatin1String(row.Name));
            }
        }

        // Tab cycles through the shown page's controls in their order, from the tabs and back.
        w.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        QCOMPARE(TabWalk(w.form), QStringList(tabOrder[0].values()));
        w.ShowPage(1);
        QCOMPARE(TabWalk(w.form), QStringList(tabOrder[1].values()));
    }

    void windowAndNotebookAtStart() {
        Window w;
        QVERIFY(w.Show());
        TForm1& f = w.form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Trailvane"));
        QCOMPARE(QRect(f.Left(), f.Top(), f.Width(), f.Height()), QRect(106, 113, 830, 543));
        QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(f.TabbedNotebook1->geometry(), QRect(3, 3, 817, 510));
        // The analysis page's tab joins the row after the two designed pages.
        QCOMPARE(f.TabbedNotebook1->TabBar()->count(), 3);
        QCOMPARE(f.TabbedNotebook1->TabBar()->tabText(0), QStringLiteral("Данные о метеорах"));
        QCOMPARE(f.TabbedNotebook1->TabBar()->tabText(1), QStringLiteral("Просмотр результатов"));
        QCOMPARE(f.TabbedNotebook1->TabBar()->tabText(2), QStringLiteral("Анализ"));
        // Both charts' corners, where the pointer mapping's offsets expect them.
        QCOMPARE(f.Image1->mapTo(&f, QPoint(0, 0)), QPoint(7, 27));
        QCOMPARE(f.Image2->mapTo(&f, QPoint(0, 0)), QPoint(7, 27));
        QVERIFY(f.Image2->hasMouseTracking());

        QCOMPARE(f.TabbedNotebook1->PageIndex(), 0);
        QVERIFY(f.Button1->isVisible());
        QVERIFY(!f.Button4->isVisible());
        for (const QLineEdit* edit : {f.Edit1, f.Edit2, f.Edit3}) {
            QVERIFY(edit->text().isEmpty());
        }
        QCOMPARE(f.TrackBar1->Position(), 0);
        QCOMPARE(f.TrackBar2->Position(), 366);
        QVERIFY(!f.CheckBox1->isChecked());
        QVERIFY(!f.CheckBox2->isChecked());
        QVERIFY(f.Label5->text().isEmpty());
        for (const TLabel* label : {f.Label1, f.Label7, f.Label11, f.Label12}) {
            QCOMPARE(label->text(), DesignDate);
        }
        for (const TTrackBar* slider : {f.TrackBar1, f.TrackBar2}) {
            QCOMPARE(slider->SelStart(), 0);
            QCOMPARE(slider->SelEnd(), 0);
        }
        QVERIFY(!f.Image1->HasPicture());
        QVERIFY(!f.Image2->HasPicture());

        // No slider handler ran at start-up: it would have said that no chart is loaded.
        QVERIFY(w.ui.Messages.isEmpty());
        QVERIFY(w.ui.Errors.isEmpty());

        const SharedState& s = f.State();
        QCOMPARE(s.Entry.EntryCount, 0);
        QCOMPARE(s.Loaded.LoadedCount, 0);
        QCOMPARE(s.Loaded.FileRecordCount, 0);
        QVERIFY(s.Loaded.ChartPath.empty() && s.Loaded.DataFilePath.empty());
        QCOMPARE(s.Entry.MarkStart, TrailPoint{});
        QCOMPARE(s.Entry.MarkEnd, TrailPoint{});
        QVERIFY(!s.Entry.MarkingEnd);
    }

    void sliderProperties() {
        Window w;
        QVERIFY(w.Show());
        const struct {
            const TTrackBar* Slider;
            int SingleStep;
            QSlider::TickPosition Ticks;
        } rows[] = {
            {w.form.TrackBar1, 1, QSlider::TicksRight},
            {w.form.TrackBar2, 0, QSlider::TicksLeft},
        };
        for (const auto& row : rows) {
            QCOMPARE(row.Slider->orientation(), Qt::Vertical);
            QCOMPARE(row.Slider->minimum(), 0);
            QCOMPARE(row.Slider->Max(), 366);
            QCOMPARE(row.Slider->pageStep(), 2);
            QCOMPARE(row.Slider->singleStep(), row.SingleStep);
            QCOMPARE(row.Slider->tickPosition(), row.Ticks);
            QCOMPARE(row.Slider->tickInterval(), 3660);
        }
    }

    void sliderKeys_data() {
        QTest::addColumn<bool>("endSlider");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("position");
        QTest::newRow("arrows move the start")
            << false << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 2;
        QTest::newRow("arrows leave the end") << true << QList<int>{Qt::Key_Up, Qt::Key_Up} << 366;
        // Fault: Left and Right swapped, as QSlider's inverted controls have them.
        QTest::newRow("left and up move the start towards 0")
            << false
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up} << 1;
        QTest::newRow("right moves the start away from 0")
            << false << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down} << 3;
        QTest::newRow("no arrow moves the end")
            << true << QList<int>{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down} << 366;
        QTest::newRow("page keys move the start")
            << false << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 4;
        QTest::newRow("page keys move the end")
            << true << QList<int>{Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown} << 364;
    }

    void sliderKeys() {
        QFETCH(bool, endSlider);
        QFETCH(QList<int>, keys);
        QFETCH(int, position);
        Window w;
        QVERIFY(w.Show());
        w.ShowPage(1);
        TTrackBar* const slider = endSlider ? w.form.TrackBar2 : w.form.TrackBar1;
        for (const int key : keys) {
            QTest::keyClick(slider, static_cast<Qt::Key>(key));
        }
        QCOMPARE(slider->Position(), position);
    }

    // Fault: the page keys of every tabbed window do nothing, or a control that takes page keys
    // itself (a slider) swallows them.
    void pageKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("step");
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << 1;
        QTest::newRow("Ctrl+PageDown") << int(Qt::Key_PageDown) << ctrl << 1;
        QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Tab) << ctrlShift << -1;
        QTest::newRow("Ctrl+Shift+Tab as X reports it") << int(Qt::Key_Backtab) << ctrlShift << -1;
        QTest::newRow("Ctrl+PageUp") << int(Qt::Key_PageUp) << ctrl << -1;
    }

    void pageKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, step);
        Window w;
        QVERIFY(w.Show());
        w.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        w.ShowPage(1);
        w.form.TrackBar1->setFocus();
        const int count = w.form.TabbedNotebook1->TabBar()->count();
        // Round every page and back to the first, wrapping at either end.
        for (int press = 1; press <= count; ++press) {
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key),
                            Qt::KeyboardModifiers(modifiers));
            const int expected = ((1 + press * step) % count + count) % count;
            QCOMPARE(w.form.TabbedNotebook1->PageIndex(), expected);
            QVERIFY(w.form.TabbedNotebook1->Page(expected)->isVisible());
        }
        QCOMPARE(w.form.TrackBar1->Position(), 0);
        QVERIFY(w.ui.Messages.isEmpty() && w.ui.Errors.isEmpty());
    }

    void dialogFilters_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("filter");
        QTest::newRow("entry chart") << "Button1"
                                     << "Рисунки (*.bmp)|*.bmp|Все файлы|*.*";
        QTest::newRow("save") << "Button2"
                              << "";
        QTest::newRow("viewer")
            << "Button4"
            << "Рисунки (*.bmp)|*.bmp|Файлы Trailvane (*.tv)|*.tvd|Все файлы|*.*";
    }

    void dialogFilters() {
        QFETCH(QString, button);
        QFETCH(QString, filter);
        Window w;
        QVERIFY(w.Show());
        auto* const control = w.form.findChild<QPushButton*>(button);
        QVERIFY(control != nullptr);
        w.ShowPage(button == QLatin1String("Button4") ? 1 : 0);
        Click(control);
        QCOMPARE(w.ui.FileDialogsShown, 1);
        QCOMPARE(w.ui.LastFilter, filter);
        QVERIFY(w.ui.Messages.isEmpty() && w.ui.Errors.isEmpty());
    }

    void checkBoxClicks_data() {
        QTest::addColumn<QPoint>("point");  // in the viewer page
        QTest::addColumn<bool>("startLeap");
        QTest::addColumn<bool>("endLeap");
        QTest::newRow("right box") << QPoint(779, 416) << false << true;
        QTest::newRow("left box") << QPoint(675, 416) << true << false;
        QTest::newRow("caption") << QPoint(720, 416) << true << false;
    }

    void checkBoxClicks() {
        QFETCH(QPoint, point);
        QFETCH(bool, startLeap);
        QFETCH(bool, endLeap);
        Window w;
        QVERIFY(w.Show());
        w.ShowPage(1);
        QWidget* const page = w.form.TabbedNotebook1->Page(1);
        // CheckBox1 lies above CheckBox2 and covers all of it but its rightmost 12 pixels.
        QCOMPARE(page->childAt(772, 416), w.form.CheckBox1);
        QCOMPARE(page->childAt(773, 416), w.form.CheckBox2);

        QTest::mouseClick(page, Qt::LeftButton, {}, point);
        QCOMPARE(w.form.CheckBox1->isChecked(), startLeap);
        QCOMPARE(w.form.CheckBox2->isChecked(), endLeap);
        // A check box has no handler of its own: nothing is said and nothing is drawn.
        QVERIFY(w.ui.Messages.isEmpty());
        QVERIFY(!w.form.Image2->HasPicture());
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
