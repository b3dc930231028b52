// What another program or the system does to a catalogue, made real: raw SQLite connections, a
// tmpfs mounted for a full disk, permissions, and child processes run under setpriv.
#include "CatalogueConditions.h"
#include "TestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <memory>

namespace lumidex::test {

// A server locator goes to CatalogueSql, whose non-empty return is the failure text; any other
// path gets an SQLite connection of its own, closed on return. Either way a failure ends the test
// program through qFatal, so callers have no result to check.
void ExecSql(const QString& path, const QString& sql)
{
    if (IsServer(path)) {
        if (const QString failure = CatalogueSql(path, sql); !failure.isEmpty())
            qFatal("SQL failed: %s", qPrintable(failure));
        return;
    }
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a handle even when opening fails, so the guard takes it before the
    // result is looked at.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, &sqlite3_close);
    if (opened != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error);
        sqlite3_free(error);
        qFatal("SQL failed: %s", qPrintable(text));
    }
}

// Finds the object's leaf pages through SQLite's dbstat table, then overwrites part of one with
// plain file writes, past SQLite and its locks. Where dbstat is not compiled in, no rows come back
// and the page count check below stops the test.
void ScribbleLeafPage(const QString& path, const QByteArray& object, PagePart part)
{
    QList<qint64> pages;
    qint64 pageSize = 0;
    {
        // This block closes the read-only connection before the file is changed underneath it.
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, &sqlite3_close);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT pageno, (SELECT page_size FROM pragma_page_size) FROM dbstat "
                               "WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno",
                           -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, object.constData(), int(object.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            pages.append(sqlite3_column_int64(statement, 0));
            pageSize = sqlite3_column_int64(statement, 1);
        }
        sqlite3_finalize(statement);
    }
    if (pages.size() < 2)
        qFatal("%s has fewer than two leaf pages in %s", object.constData(), qPrintable(path));
    QFile file(path);
    QByteArray junk(128, '\0');
    // Multiplying by 31 varies the bytes: 0xA5, 0xBA, 0x9B and so on, with no zero among the 128.
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = char(0xA5 ^ (i * 31));
    // Page numbers start at 1, hence the subtraction. With leaves 3, 5 and 8 of 4096 bytes, page 5
    // is chosen: Header writes at 16384, Middle at 16384 + 2048 - 64 = 18368, so that the 128
    // bytes straddle the page's centre.
    if (!file.open(QIODevice::ReadWrite) || !file.seek((pages.at(pages.size() / 2) - 1) * pageSize + (part == PagePart::Header ? 0 : pageSize / 2 - 64)) ||
        file.write(junk) != junk.size())
        qFatal("cannot damage %s", qPrintable(path));
}

FixtureRecord Record(const QString& name, qint16 size, const QByteArray& thumbnail)
{
    FixtureRecord record;
    record.imageName = name;
    record.imageHeight = 480;
    record.imageWidth = 640;
    record.imageDate = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    record.thumbnailDate = QDateTime(QDate(2024, 6, 7), QTime(0, 0));
    record.thumbnailSize = size;
    record.thumbnailImage = thumbnail;
    return record;
}

WriteLockHolder::WriteLockHolder(const QString& path)
{
    sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    // IMMEDIATE takes the write lock now, where a plain BEGIN would wait for the first write. A
    // failed open also ends here, since the statement cannot run on its handle.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("cannot lock %s", qPrintable(path));
}

LockInAnotherProcess::LockInAnotherProcess(const QString& path, Kind kind)
{
    m_shell.start(QStringLiteral("sqlite3"), {path});
    m_shell.write(kind == Kind::Exclusive ? "BEGIN EXCLUSIVE;\n" : "BEGIN IMMEDIATE;\n");
    // The shell handles its input in order, so this word comes out after the BEGIN line has been
    // run; the constructor waits up to ten seconds for it.
    m_shell.write(".print locked\n");
    m_locked = m_shell.waitForReadyRead(10'000) && m_shell.readAllStandardOutput().contains("locked");
}

LockInAnotherProcess::~LockInAnotherProcess()
{
    m_shell.write("ROLLBACK;\n.quit\n");
    // End of input also ends the shell, and the wait below lets the queued commands reach it.
    m_shell.closeWriteChannel();
    if (!m_shell.waitForFinished(10'000))
        m_shell.kill();
}

WriteLockHolder::~WriteLockHolder()
{
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
}

SmallDisk::SmallDisk(const QString& folder, qint64 bytes) : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    // Mounting needs privileges. On failure the folder remains an ordinary one, so check Mounted()
    // before FillLeaving, which would otherwise fill the disk beneath it.
    m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the folder out of the tree even while files on it are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void SmallDisk::FillLeaving(qint64 left) const
{
    QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::Append))
        qFatal("cannot write the filler");
    const QByteArray block(4096, 'x');
    // Each block is flushed so that Free() sees it. With 20480 bytes free and `left` 10000, three
    // blocks are written and 8192 stay free.
    while (Free() > left && filler.write(block) == block.size())
        filler.flush();
}

qint64 SmallDisk::Free() const
{
    struct statvfs state {};
    ::statvfs(QFile::encodeName(m_folder).constData(), &state);
    // Counts the blocks open to unprivileged users; the zeroed struct makes a failed call read as
    // 0.
    return static_cast<qint64>(state.f_bavail) * static_cast<qint64>(state.f_frsize);
}

void MakeReadableToAll(const QString& folder)
{
    // The execute bits let other users enter the folder. Only files directly inside are changed
    // below, and their earlier permissions are replaced.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        QFile::setPermissions(QDir(folder).filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                               QFile::ReadOther);
}

ChildRun RunChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ChildRun run;
    run.started = process.waitForStarted();
    // Each flag depends on the one before. After 60 seconds `finished` stays false, and the
    // QProcess destructor kills the child on return.
    run.finished = run.started && process.waitForFinished(60000);
    run.normalExit = run.finished && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.finished ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

ChildRun RunAsNobody(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    // setpriv replaces itself with the program, so exit code and output are the program's own, but
    // `started` speaks of setpriv. Root's supplementary groups are dropped too.
    const QStringList asNobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups"), program};
    return RunChild(QStringLiteral("setpriv"), asNobody + arguments, environment);
}

QString RunDriverAsNobody(const QString& driver, const QString& folder, const QString& steps,
                          const QString& writableFile)
{
    const QString script = QDir(folder).filePath(QStringLiteral("steps.scn"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(steps.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(script));
    file.close();
    // Comes after the script is written, so that it becomes readable too, and before
    // `writableFile` is opened up, whose permissions it would reset.
    MakeReadableToAll(folder);
    if (!writableFile.isEmpty())
        QFile::setPermissions(writableFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                                QFile::ReadOther | QFile::WriteOther);
    const ChildRun run = RunAsNobody(driver, {script});
    if (!run.finished)
        qFatal("the scenario driver did not finish");
    return run.out;
}

QProcessEnvironment KillableEnvironment(const QString& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString temporary = QDir(folder).filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    // Qt's temporary files, among others, follow TMPDIR.
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    return environment;
}

QString LargeCatalogue(const QString& path)
{
    std::vector<FixtureRecord> records = NumberedRecords(5);
    QByteArray filler(1 << 20, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run. All 24 large records share this 1 MiB
    // buffer in memory, but each stores its own copy in the catalogue.
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(filler.data()), filler.size() / 4);
    for (int i = 0; i < 24; ++i)
        records.push_back(Record(QStringLiteral("/pictures/large%1.jpg").arg(i), 100, filler));
    return MakeCatalogue(path, records);
}

void SetHarnessEnvironment()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANGUAGE", "");
}

void TakeAdded(QProcess& add, QStringList& added)
{
    // A half-printed line stays buffered for the next call; complete lines of other kinds are read
    // and dropped. "added /a.jpg" yields "/a.jpg".
    while (add.canReadLine()) {
        const QString line = QString::fromUtf8(add.readLine()).chopped(1);
        if (line.startsWith(QLatin1String("added ")))
            added << line.sliced(6);
    }
}

} // namespace lumidex::test
