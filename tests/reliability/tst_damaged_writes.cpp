// A catalogue that fails its integrity check, but whose records still read: the window shows it,
// and every command that would write to it (in the window and in the companion) refuses with
// one message that says it is damaged and points to 'lumidex-catalogue check', leaving the file
// byte for byte as it was and the window on the record it showed.
#include "CatalogueConditions.h"
#include "WindowHarness.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace lumidex;
using namespace lumidex::test;

namespace {

bool SaysDamaged(const QString& text)
{
    return text.contains(QStringLiteral("damaged")) && text.contains(QStringLiteral("'lumidex-catalogue check'"));
}

} // namespace

class TestDamagedWrites : public QObject {
    Q_OBJECT

private slots:
    void windowRefuses_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("counter");  // where the window stands when the command is given
        QTest::newRow("Store") << "cmdStore" << "1/300";
        QTest::newRow("Delete") << "cmdDelete" << "2/300";
        QTest::newRow("Delete All") << "cmdDeleteAll" << "1/300";
        QTest::newRow("Compact Database") << "cmdCompactDatabase" << "1/300";
    }

    void windowRefuses()
    {
        QFETCH(QString, button);
        QFETCH(QString, counter);
        const QString catalogue = DamagedCatalogue();
        const QByteArray before = FileBytes(catalogue);

        WindowHarness ui;
        ui.open(catalogue);
        const QStringList opened = ui.messages();
        QVERIFY2(opened.isEmpty(), qPrintable(opened.join(u'\n')));
        QCOMPARE(ui.counter(), QStringLiteral("1/300"));
        ui.choosePicture(WritePicture(m_dir->filePath(QStringLiteral("new.jpg")), {64, 48}));
        if (counter == QLatin1String("2/300"))
            ui.click("cmdMoveNext");
        const QString shownName = ui.imageName();
        ui.click(qPrintable(button));

        const QStringList shown = ui.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(SaysDamaged(shown.front()), qPrintable(shown.front()));
        QVERIFY2(shown.front().contains(catalogue), qPrintable(shown.front()));
        QCOMPARE(ui.counter(), counter);
        QCOMPARE(ui.imageName(), shownName);
        QCOMPARE(FileBytes(catalogue), before);
    }

    // The window checks a catalogue once and then trusts it while only it writes there; a file
    // damaged after that, in place or replaced by a damaged copy, is checked again and refused.
    void windowRefusesWhenDamagedAfterItsOwnWrite_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("opensAfresh");  // else it writes through the record source on show
        const std::pair<const char*, bool> commands[] = {
            {"cmdStore", true}, {"cmdDelete", false}, {"cmdDeleteAll", false}, {"cmdCompactDatabase", true}};
        for (const auto& [button, opensAfresh] : commands) {
            QTest::addRow("%s, damaged in place", button) << button << false << opensAfresh;
            QTest::addRow("%s, replaced by a damaged copy", button) << button << true << opensAfresh;
        }
    }

    void windowRefusesWhenDamagedAfterItsOwnWrite()
    {
        QFETCH(QString, button);
        QFETCH(bool, replaced);
        QFETCH(bool, opensAfresh);
        const QString catalogue = MakeCatalogue(m_dir->filePath(QStringLiteral("cat.mdb")), NumberedRecords(300));
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(WritePicture(m_dir->filePath(QStringLiteral("new.jpg")), {64, 48}));
        ui.click("cmdStore");
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(ui.counter(), QStringLiteral("301/301"));

        if (replaced) {
            const QString copy = m_dir->filePath(QStringLiteral("copy.mdb"));
            QVERIFY(QFile::copy(catalogue, copy));
            ScribbleLeafPage(copy, "tblThumbnails", PagePart::Header);
            QVERIFY(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(catalogue).constData()) == 0);
        } else {
            // Another program's damage comes later than the window's write, by more than a tick
            // of the clock that stamps the file's times.
            QTest::qWait(50);
            ScribbleLeafPage(catalogue, "tblThumbnails", PagePart::Header);
        }
        QVERIFY(!IntegrityOk(catalogue));
        const QByteArray before = FileBytes(catalogue);

        ui.choosePicture(WritePicture(m_dir->filePath(QStringLiteral("other.jpg")), {48, 64}));
        ui.click(qPrintable(button));
        const QStringList shown = ui.messages();
        QCOMPARE(shown.size(), 1);
        // The record source on show is on the file that was replaced, not on the damaged one.
        if (replaced && !opensAfresh)
            QVERIFY2(shown.front().contains(QStringLiteral("was moved, replaced or deleted by another program")),
                     qPrintable(shown.front()));
        else
            QVERIFY2(SaysDamaged(shown.front()), qPrintable(shown.front()));
        QCOMPARE(FileBytes(catalogue), before);
    }

    void companionRefuses_data()
    {
        QTest::addColumn<QStringList>("arguments");  // after the command's name and the catalogue
        QTest::newRow("add") << QStringList{QStringLiteral("pictures")};
        QTest::newRow("refresh --prune") << QStringList{QStringLiteral("--prune")};
    }

    void companionRefuses()
    {
        QFETCH(QStringList, arguments);
        const QString catalogue = DamagedCatalogue();
        QDir().mkpath(m_dir->filePath(QStringLiteral("pictures")));
        WritePicture(m_dir->filePath(QStringLiteral("pictures/new.jpg")), {64, 48});
        const QByteArray before = FileBytes(catalogue);

        const QString command = QString::fromLatin1(QTest::currentDataTag()).section(u' ', 0, 0);
        for (QString& argument : arguments)
            argument = argument.startsWith(u'-') ? argument : m_dir->filePath(argument);
        const ChildRun run = RunChild(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), QStringList{command, catalogue} + arguments);
        QVERIFY(run.normalExit);
        QVERIFY(run.exitCode != 0);
        QVERIFY2(SaysDamaged(run.err), qPrintable(run.out + run.err));
        QCOMPARE(run.err.count(QStringLiteral("is damaged")), 1);
        QCOMPARE(FileBytes(catalogue), before);
    }

    void init() { m_dir.emplace(); }

private:
    // 300 records with a page of thumbnails in the middle overwritten: the first records and
    // every list still read, but the integrity check fails.
    QString DamagedCatalogue()
    {
        const QString catalogue = MakeCatalogue(m_dir->filePath(QStringLiteral("cat.mdb")), NumberedRecords(300));
        ScribbleLeafPage(catalogue, "tblThumbnails", PagePart::Header);
        if (IntegrityOk(catalogue))
            qFatal("the scribbled catalogue still passes its integrity check");
        return catalogue;
    }

    std::optional<QTemporaryDir> m_dir;  // a fresh one for each case
};

QTEST_MAIN(TestDamagedWrites)
#include "tst_damaged_writes.moc"
