// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "app/Unit1.h"
#include "platform/TImage.h"
#include "platform/TLabel.h"
#include "platform/TTrackBar.h"
#include "support/ScriptedInteraction.h"

using trailvane::TForm1;
using trailvane::support::ScriptedInteraction;

namespace {

bool IsInteractive(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::EditableText:
        case QAccessible::Slider:
        case QAccessible::PageTab:
        case QAccessible::ComboBox:
        case QAccessible::SpinBox:
            return true;
        default:
            return false;
    }
}

// Every node of the accessibility tree below the window, both pages included.
void Collect(QAccessibleInterface* node, QList<QAccessibleInterface*>& out) {
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* child = node->child(i)) {
            out << child;
            Collect(child, out);
        }
    }
}

QString Name(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void everyInteractiveControlHasAName() {
        ScriptedInteraction ui;
        TForm1 form(ui);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QList<QAccessibleInterface*> nodes;
        Collect(QAccessible::queryAccessibleInterface(&form), nodes);
        int interactive = 0;
        for (QAccessibleInterface* node : nodes) {
            if (!IsInteractive(node->role())) {
                continue;
            }
            ++interactive;
            const QObject* object = node->object();
            QVERIFY2(!node->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(QStringLiteral("no accessible name: role %1, object %2")
                                    .arg(node->role())
                                    .arg(object ? object->objectName() : QStringLiteral("?"))));
        }
        // The tree really reached both pages: two tabs, four buttons, three fields, two sliders,
        // two boxes.
        QVERIFY(interactive >= 13);
    }

    void lookalikeControlsAreToldApart() {
        ScriptedInteraction ui;
        TForm1 form(ui);

        const QList<QWidget*> distinct = {form.Edit1,     form.Edit2,     form.Edit3,
                                          form.TrackBar1, form.TrackBar2, form.CheckBox1,
                                          form.CheckBox2, form.Image1,    form.Image2};
        QSet<QString> names;
        for (QWidget* control : distinct) {
            const QString name = Name(control);
            QVERIFY2(!name.isEmpty(), qPrintable(control->objectName()));
            names.insert(name);
        }
        QCOMPARE(names.size(), distinct.size());

        // The date fields are named after their labels, and the labels point at them.
        QCOMPARE(Name(form.Edit1), QStringLiteral("Число (ЧЧ)"));
        QCOMPARE(Name(form.Edit2), QStringLiteral("Месяц (ММ)"));
        QCOMPARE(Name(form.Edit3), QStringLiteral("Год (ГГГГ)"));
        QCOMPARE(form.Label2->buddy(), form.Edit1);
        QCOMPARE(form.Label3->buddy(), form.Edit2);
        QCOMPARE(form.Label4->buddy(), form.Edit3);

        // The two "Открыть файл" buttons keep their caption and differ by description.
        QCOMPARE(Name(form.Button1), QStringLiteral("Открыть файл"));
        QCOMPARE(Name(form.Button4), QStringLiteral("Открыть файл"));
        QVERIFY(form.Button1->accessibleDescription() != form.Button4->accessibleDescription());
    }

    void readoutIsReadAsItChanges() {
        ScriptedInteraction ui;
        TForm1 form(ui);

        QCOMPARE(Name(form.Label1), QStringLiteral("дд.мм"));
        form.Label5->SetCaption(QStringLiteral("12.8.2025"));
        QCOMPARE(Name(form.Label5), QStringLiteral("12.8.2025"));
        form.Label5->SetCaption(QString());
        QCOMPARE(Name(form.Label5), QString());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
