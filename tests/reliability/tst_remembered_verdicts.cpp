// A catalogue file's verdict outlives the window and the command that found it sound: the next
// window writes at once, without reading the whole file again, to a file that this program
// checked or changed last (in this process or in the companion's), and checks anew, as a first
// write always did, a file that anybody else changed since, one replaced or copied, and one
// whose ledger is damaged. A file damaged in place is refused also when its size, its times and
// its change counter are put back as they were.
#include "CatalogueConditions.h"
#include "WindowHarness.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// What this process has read through read(2) and its kin so far, from the page cache or not.
qint64 BytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/io");
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    qFatal("no rchar in /proc/self/io");
}

// Overwrites bytes in the middle of the file as a program outside SQLite would, then sets its
// times back: only the change time, which no program can set, tells of it. The header, and so
// the change counter, stays as it was, and so does the size.
void DamageAndHide(const QString& path)
{
    struct stat before {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);
    ScribbleLeafPage(path, "tblThumbnails", PagePart::Header);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    struct stat after {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &after) == 0);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

void Replace(const QString& path, bool damaged)
{
    const QString copy = path + QStringLiteral(".copy");
    QVERIFY(QFile::copy(path, copy));
    if (damaged)
        ScribbleLeafPage(copy, "tblThumbnails", PagePart::Header);
    QVERIFY(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);
}

bool SaysDamaged(const QStringList& shown)
{
    return shown.size() == 1 && shown.front().contains(QStringLiteral("is damaged"));
}

} // namespace

class TestRememberedVerdicts : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.emplace();
        // A ledger of this test's own, which the companion run from here shares.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("cache"))));
        m_catalogue = LargeCatalogue(m_dir->filePath(QStringLiteral("large.mdb")));
    }

    void firstWriteOfTheNextWindow_data()
    {
        QTest::addColumn<QString>("wroteLast");  // who wrote the file last: "window" or "companion"
        QTest::addColumn<QString>("since");      // what happened to it since
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("outcome");    // "written", "checked and written" or "refused"
        for (const char* button : {"cmdStore", "cmdDelete", "cmdDeleteAll"}) {
            QTest::addRow("%s after this program's window", button) << "window" << "nothing" << button << "written";
            QTest::addRow("%s, damaged in place and hidden", button) << "window" << "damaged in place, hidden" << button
                                                                     << "refused";
        }
        const auto row = [](const char* wroteLast, const char* since, const char* outcome) {
            QTest::addRow("%s, then %s", wroteLast, since) << wroteLast << since << "cmdStore" << outcome;
        };
        row("companion", "nothing", "written");
        row("window", "written by the companion meanwhile", "written");
        row("window", "written by another SQLite program", "checked and written");
        row("companion", "written by another SQLite program", "checked and written");
        row("window", "damaged in place", "refused");
        row("companion", "damaged in place, hidden", "refused");
        row("window", "replaced by a damaged copy", "refused");
        row("window", "replaced by a sound copy", "checked and written");
        row("window", "copied, the copy opened", "checked and written");
        row("window", "its ledger damaged", "checked and written");
        row("window", "its ledger made readable by others", "checked and written");
    }

    void firstWriteOfTheNextWindow()
    {
        QFETCH(QString, wroteLast);
        QFETCH(QString, since);
        QFETCH(QString, button);
        QFETCH(QString, outcome);
        if (wroteLast == QLatin1String("window"))
            StoreInAWindow(m_catalogue);
        else
            AddWithTheCompanion(m_catalogue, QStringLiteral("first"));
        QString opened = m_catalogue;
        // Later than the tick of the clock that stamps the file's times.
        QTest::qWait(20);
        if (since == QLatin1String("written by the companion meanwhile")) {
            AddWithTheCompanion(m_catalogue, QStringLiteral("meanwhile"));
        } else if (since == QLatin1String("written by another SQLite program")) {
            ExecSql(m_catalogue, QStringLiteral("UPDATE tblImages SET ImageWidth = ImageWidth + 1 WHERE ID = 1"));
        } else if (since == QLatin1String("damaged in place")) {
            ScribbleLeafPage(m_catalogue, "tblThumbnails", PagePart::Header);
        } else if (since == QLatin1String("damaged in place, hidden")) {
            DamageAndHide(m_catalogue);
        } else if (since.startsWith(QLatin1String("replaced by a"))) {
            Replace(m_catalogue, since.contains(QLatin1String("damaged")));
        } else if (since == QLatin1String("copied, the copy opened")) {
            opened = m_dir->filePath(QStringLiteral("copy.mdb"));
            QVERIFY(QFile::copy(m_catalogue, opened));
        } else if (since.startsWith(QLatin1String("its ledger"))) {
            QFile ledger(m_dir->filePath(QStringLiteral("cache/lumidex/sound-catalogues")));
            if (since.contains(QLatin1String("damaged"))) {
                QVERIFY(ledger.open(QIODevice::ReadWrite));
                QByteArray bytes = ledger.readAll();
                bytes[bytes.indexOf('\n') + 3] ^= 1;
                QVERIFY(ledger.seek(0) && ledger.write(bytes) == bytes.size());
            } else {
                QVERIFY(ledger.setPermissions(ledger.permissions() | QFile::ReadOther));
            }
        }
        if (QTest::currentTestFailed())
            return;
        const QByteArray before = FileBytes(opened);

        const qint64 readBefore = BytesReadSoFar();
        WindowHarness ui;
        ui.open(opened);
        QCOMPARE(ui.messages(), QStringList());
        ui.choosePicture(WritePicture(m_dir->filePath(QStringLiteral("next.jpg")), {64, 48}));
        ui.click(qPrintable(button));
        const qint64 read = BytesReadSoFar() - readBefore;
        const QStringList shown = ui.messages();

        if (outcome == QLatin1String("refused")) {
            QVERIFY2(SaysDamaged(shown), qPrintable(shown.join(u'\n')));
            QCOMPARE(FileBytes(opened), before);
            return;
        }
        QCOMPARE(shown, QStringList());
        QVERIFY(FileBytes(opened) != before);
        QVERIFY(IntegrityOk(opened));
        // A check reads the whole file once more than the write itself, which for Delete All
        // follows every thumbnail's chain of pages to free them, after reading every record
        // whole to keep it for Undo Delete.
        const qint64 size = QFileInfo(opened).size();
        const qint64 own = read - (button == QLatin1String("cmdDeleteAll") ? 2 * size : 0);
        if (outcome == QLatin1String("written"))
            QVERIFY2(own < size / 4, qPrintable(QStringLiteral("read %1 of %2 bytes").arg(read).arg(size)));
        else
            QVERIFY2(own >= size, qPrintable(QStringLiteral("read %1 of %2 bytes").arg(read).arg(size)));
    }

    // Two windows on one file, each writing in turn: neither reads the file whole again for the
    // other's writes, and every record of both is there.
    void twoWindowsTakingTurns()
    {
        WindowHarness first;
        WindowHarness second;
        first.open(m_catalogue);
        second.open(m_catalogue);
        QCOMPARE(first.messages(), QStringList());
        QCOMPARE(second.messages(), QStringList());
        const QString picture = WritePicture(m_dir->filePath(QStringLiteral("turn.jpg")), {64, 48});
        Store(first, picture, QStringLiteral("100"));  // the one check
        const qint64 readBefore = BytesReadSoFar();
        for (int turn = 0; turn < 3; ++turn) {
            Store(second, picture, QString::number(110 + turn));
            Store(first, picture, QString::number(120 + turn));
        }
        const qint64 read = BytesReadSoFar() - readBefore;
        QVERIFY2(read < QFileInfo(m_catalogue).size() / 4, qPrintable(QString::number(read)));
        QCOMPARE(first.messages(), QStringList());
        QCOMPARE(second.messages(), QStringList());
        QVERIFY(IntegrityOk(m_catalogue));
        first.open(m_catalogue);
        QCOMPARE(first.counter(), QStringLiteral("1/36"));
    }

private:
    void Store(WindowHarness& ui, const QString& picture, const QString& size)
    {
        ui.typeStoreSize(size);
        ui.choosePicture(picture);
        ui.click("cmdStore");
    }

    void StoreInAWindow(const QString& catalogue)
    {
        WindowHarness ui;
        ui.open(catalogue);
        Store(ui, WritePicture(m_dir->filePath(QStringLiteral("own.jpg")), {64, 48}), QStringLiteral("100"));
        QCOMPARE(ui.messages(), QStringList());
    }

    void AddWithTheCompanion(const QString& catalogue, const QString& folder)
    {
        QDir().mkpath(m_dir->filePath(folder));
        WritePicture(m_dir->filePath(folder + QStringLiteral("/added.jpg")), {64, 48});
        const ChildRun run = RunChild(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("add"), catalogue, m_dir->filePath(folder)});
        QVERIFY2(run.normalExit && run.exitCode == 0, qPrintable(run.out + run.err));
    }

    std::optional<QTemporaryDir> m_dir;
    QString m_catalogue;
};

QTEST_MAIN(TestRememberedVerdicts)
#include "tst_remembered_verdicts.moc"
