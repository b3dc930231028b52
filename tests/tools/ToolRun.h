// Runs lumidex-catalogue as a user runs it, in a child process, and keeps what it printed.
#pragma once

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
// stderr are pipes, so the tool prints plain lines rather than a progress bar; it speaks English,
// which the tests read, whatever the locale the test itself was started in.
inline ToolRun RunTool(const QStringList& arguments, const QString& workingFolder = {})
{
    QProcess process;
    process.setProgram(QStringLiteral(LUMIDEX_CATALOGUE_TOOL));
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QString());
    process.setProcessEnvironment(environment);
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

} // namespace lumidex::test
