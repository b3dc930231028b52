// Shared by the maintenance benchmarks: a wall-clock in milliseconds, catalogues of many records
// made once and kept in the benchmark folder, and raw SQLite for the peers' figures.
#pragma once

#include "CatalogueFixture.h"
#include "PictureFactory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace lumidex::bench {

inline double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// The process's peak resident memory so far (VmHWM), in MB; -1 where it cannot be read.
inline double PeakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return -1;
}

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

inline Db OpenRaw(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.toStdString());
    return Db(db);
}

inline void Exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
}

// `count` records with distinct names and the given thumbnail bytes, made on first use.
inline QString KeptCatalogue(const QString& path, int count, const QByteArray& thumbnail)
{
    if (QFileInfo::exists(path))
        return path;
    std::vector<test::FixtureRecord> records = test::NumberedRecords(count, {60, 100, 140, 180, 200});
    for (std::size_t index = 0; index < records.size(); ++index) {
        records[index].imageName = QStringLiteral("/pictures/bench/%1.jpg").arg(index, 6, 10, QChar(u'0'));
        records[index].thumbnailImage = thumbnail;
    }
    test::MakeCatalogue(path, records);
    std::printf("made %s: %d records, thumbnails of %lld bytes\n", qPrintable(path), count,
                static_cast<long long>(thumbnail.size()));
    return path;
}

// A fresh copy of `source` for one run, so that every run starts from the same file.
inline QString FreshCopy(const QString& source, const QString& copy)
{
    QFile::remove(copy);
    if (!QFile::copy(source, copy))
        throw std::runtime_error("cannot copy " + source.toStdString());
    return copy;
}

// While it lives, gathers the step lines ("load names 123.456 ms") that a command logs under
// `category`; one at a time, since Qt has one message handler per process.
class StepLog {
public:
    explicit StepLog(const char* category) : m_category(category)
    {
        QLoggingCategory::setFilterRules(QString::fromLatin1(m_category) + QStringLiteral(".debug=true"));
        Current() = this;
        m_previous = qInstallMessageHandler(&StepLog::Gather);
    }
    ~StepLog()
    {
        qInstallMessageHandler(m_previous);
        Current() = nullptr;
    }
    StepLog(const StepLog&) = delete;
    StepLog& operator=(const StepLog&) = delete;

    QStringList Take() { return std::exchange(m_lines, {}); }

private:
    static StepLog*& Current()
    {
        static StepLog* current = nullptr;
        return current;
    }
    static void Gather(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        if (StepLog* log = Current(); log && qstrcmp(context.category, log->m_category) == 0)
            log->m_lines.append(text);
    }

    const char* m_category;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

inline QString BenchFolder(int argc, char** argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath(QStringLiteral("lumidex-bench"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace lumidex::bench
