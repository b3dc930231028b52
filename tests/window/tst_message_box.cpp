// The real message box the window shows: a text that carries a name from outside (a picture's
// file name, a record's image name) is shown as it is, however much of it looks like markup.
#include "Prompts.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace lumidex;

class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
    void namesShowAsTheyAre_data();
    void namesShowAsTheyAre();
};

void TestMessageBox::namesShowAsTheyAre_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "The picture '/p/a.jpg' cannot be found.";
    QTest::newRow("bold tags") << "The picture '/p/<b>x</b>.jpg' cannot be found.";
    QTest::newRow("an image tag") << "The picture '/p/<img src=\"logo.png\">.jpg' is damaged.";
    QTest::newRow("a link") << "The catalogue '/c/<a href=\"http://x.invalid\">here</a>.mdb' is in use.";
    QTest::newRow("an escaped bracket") << "The picture '/p/&lt;x&gt;.jpg' cannot be found.";
    QTest::newRow("a comment") << "The picture '/p/<!-- x -->.jpg' cannot be found.";
}

// What the box's label reads out is what a person sees: markup would be dropped or acted on.
void TestMessageBox::namesShowAsTheyAre()
{
    QFETCH(QString, text);
    QString shown;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        shown = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label))->text(QAccessible::Name);
        box->accept();
    });
    QtPrompts().MsgBox(nullptr, text, QStringLiteral("Lumidex"), MessageIcon::Critical);
    QCOMPARE(shown, text);
}

QTEST_MAIN(TestMessageBox)
#include "tst_message_box.moc"
