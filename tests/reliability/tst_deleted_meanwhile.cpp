// Another program deletes the first record while the window opens the catalogue (File, Open, and
// the opening again that ends Compact Database), at each moment the window takes the file's lock
// in turn. The window must show the catalogue from its first record without a message, as it is
// afterwards or, when the record went after the window had read it, as it was: records coming
// and going under it are how a shared catalogue lives.
#include "DBEngine.h"
#include "FaultVfs.h"
#include "WindowHarness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace lumidex;
using namespace lumidex::test;

namespace {

constexpr int RecordCount = 5;

QStringList StoredNames(const QString& path)
{
    QStringList names;
    for (const QString& name : ImageNames(ReadRecords(path)))
        names.append(name.section(u'/', -1));
    return names;
}

// The other program: deletes the record of the smallest ID through a connection of its own.
// Refused when the window holds the lock at that moment; the test then checks the same.
void DeleteFirstRecord(const QString& path)
{
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(raw,
                     "BEGIN IMMEDIATE; DELETE FROM tblThumbnails WHERE ID = (SELECT min(ID) FROM tblImages); "
                     "DELETE FROM tblImages WHERE ID = (SELECT min(ID) FROM tblImages); COMMIT",
                     nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

// The window's part: an opening, or a compaction, whose own opening again is the one at stake.
void RunCommand(WindowHarness& ui, const QString& command, const QString& path)
{
    if (command == QLatin1String("open"))
        ui.open(path);
    else
        ui.click("cmdCompactDatabase");
}

// What went wrong with the other program acting at lock `nth` (0: not at all); empty when nothing.
QString RunOnce(FaultVfs& disk, const QString& command, const QString& folder, std::int64_t nth)
{
    const QString path = QDir(folder).filePath(QStringLiteral("cat.mdb"));
    QFile::remove(path);
    MakeCatalogue(path, NumberedRecords(RecordCount));
    const QStringList before = StoredNames(path);
    WindowHarness ui;
    if (command != QLatin1String("open")) {
        ui.open(path);
        if (!ui.messages().isEmpty())
            return QStringLiteral("the catalogue did not open");
    }
    if (nth > 0)
        disk.Interject(IoStep::Lock, nth, [&path] { DeleteFirstRecord(path); });
    else
        disk.Count();
    RunCommand(ui, command, path);
    disk.Disarm();
    const QStringList shown = ui.messages();
    const QStringList left = StoredNames(path);
    if (!shown.isEmpty())
        return QStringLiteral("%1 records left, and a message: %2").arg(left.size()).arg(shown.join(QStringLiteral(" | ")));
    const QString first = ui.imageName().section(u'/', -1);
    const auto showsFirstOf = [&](const QStringList& names) {
        return ui.counter() == QStringLiteral("1/%1").arg(names.size()) && first == names.value(0);
    };
    if (!showsFirstOf(left) && !showsFirstOf(before))
        return QStringLiteral("the window shows %1 as %2; the file holds %3").arg(first, ui.counter(), left.join(u','));
    return {};
}

} // namespace

class TestDeletedMeanwhile : public QObject {
    Q_OBJECT

private slots:
    void theWindowShowsWhatIsLeft_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("File, Open") << QStringLiteral("open");
        QTest::newRow("Compact Database, opening again") << QStringLiteral("compact");
    }

    void theWindowShowsWhatIsLeft()
    {
        QFETCH(QString, command);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FaultVfs disk;
        const QString dry = RunOnce(disk, command, dir.path(), 0);
        QVERIFY2(dry.isEmpty(), qPrintable(dry));
        const std::int64_t locks = disk.Counts().Of(IoStep::Lock);
        QVERIFY(locks > 0);
        QStringList findings;
        for (std::int64_t nth = 1; nth <= locks; ++nth) {
            if (const QString finding = RunOnce(disk, command, dir.path(), nth); !finding.isEmpty())
                findings.append(QStringLiteral("deleted at lock #%1 of %2: %3").arg(nth).arg(locks).arg(finding));
        }
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(u'\n')));
    }
};

QTEST_MAIN(TestDeletedMeanwhile)
#include "tst_deleted_meanwhile.moc"
