// Runs lumidex-catalogue as a user runs it, in a child process, and keeps what it printed.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace lumidex::test {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
    QString All() const { return out + err; }
};

// The tool with `arguments`, from `workingFolder` (the test's own when empty). Stdout and
// stderr are pipes, so the tool prints plain lines rather than a progress bar.
inline ToolRun RunTool(const QStringList& arguments, const QString& workingFolder = {})
{
    QProcess process;
    process.setProgram(QStringLiteral(LUMIDEX_CATALOGUE_TOOL));
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start();
    ToolRun run;
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace lumidex::test
