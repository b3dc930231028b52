// Every command that writes, run again and again with the disk failing at each of its input and
// output steps in turn (read, write, sync, truncate, lock, delete, or a disk that fills up and
// stays full). Each time the person sees at most one message, the window stays usable and shows
// what the catalogue holds, and the catalogue passes the integrity check holding the records it
// held before the command, or after it when the command said nothing went wrong.
#include "CatalogueConditions.h"
#include "DBEngine.h"
#include "FaultVfs.h"
#include "RecordSource.h"
#include "WindowHarness.h"

#include <QDir>

#include <functional>

using namespace lumidex;
using namespace lumidex::test;

namespace {

constexpr int RecordCount = 5;

// Every step with LUMIDEX_EVERY_STEP=1 (the long run); else every seventh, enough for CI to see
// each kind of step fail at the start, middle and end of a command.
std::int64_t Stride()
{
    return qEnvironmentVariableIntValue("LUMIDEX_EVERY_STEP") == 1 ? 1 : 7;
}

// One command as the person gives it: the window readied, then the click the fault lands in.
struct Command {
    std::function<void(WindowHarness&, const QString& folder)> prepare;
    const char* button;
    // The image names the command leaves when all goes well, from those before it.
    std::function<QStringList(QStringList)> after;
};

Command CommandNamed(const QString& name)
{
    if (name == QLatin1String("Store"))
        return {[](WindowHarness& ui, const QString& folder) {
                    ui.choosePicture(WritePicture(QDir(folder).filePath(QStringLiteral("new.jpg")), {64, 48}));
                },
                "cmdStore",
                [](QStringList names) {
                    return names << QStringLiteral("new.jpg");
                }};
    if (name == QLatin1String("Delete"))
        return {[](WindowHarness& ui, const QString&) { ui.click("cmdMoveNext"); }, "cmdDelete",
                [](QStringList names) {
                    names.removeAt(1);
                    return names;
                }};
    if (name == QLatin1String("Delete All"))
        return {[](WindowHarness&, const QString&) {}, "cmdDeleteAll", [](const QStringList&) { return QStringList(); }};
    return {[](WindowHarness&, const QString&) {}, "cmdCompactDatabase", [](QStringList names) { return names; }};
}

// The image names in the file, by their last part (Store names the picture by its full path).
QStringList StoredNames(const QString& path)
{
    QStringList names;
    for (const QString& name : ImageNames(ReadRecords(path)))
        names.append(name.section(u'/', -1));
    return names;
}

// A fresh catalogue of RecordCount records in `folder`, over the one an earlier run left.
QString FreshCatalogue(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("cat.mdb"));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    return MakeCatalogue(path, NumberedRecords(RecordCount));
}

// Opens the catalogue as the program does the next time, which undoes a write that a failing disk
// left half done; returns `path`.
const QString& OpenedAgain(const QString& path)
{
    DBEngine().OpenDatabase(path).OpenRecordset(RecordSourceQuery(std::nullopt, std::nullopt)).Close();
    return path;
}

// What went wrong in one run, as text for the test's failure message; empty when all is well.
QString RunOnce(FaultVfs& faults, const Command& command, const QString& folder, std::optional<IoStep> step,
                std::int64_t nth, bool lasting)
{
    const QString path = FreshCatalogue(folder);
    const QStringList before = StoredNames(path);
    const QStringList after = command.after(before);
    QStringList shown;
    int shownTotal = -1;
    {
        WindowHarness ui;
        ui.open(path);
        command.prepare(ui, folder);
        if (!ui.messages().isEmpty())
            return QStringLiteral("the command could not be readied");
        if (step)
            faults.Arm(*step, nth, lasting || *step == IoStep::DiskFull);
        else
            faults.Count();
        ui.click(command.button);
        faults.Disarm();
        shown = ui.messages();
        if (shown.size() > 1)
            return QStringLiteral("%1 messages: %2").arg(shown.size()).arg(shown.join(QStringLiteral(" | ")));
        // Whatever the window now offers must work on the sound disk.
        const QString counter = ui.counter();
        for (const char* button : {"cmdMoveLast", "cmdMoveFirst"})
            if (ui.enabled(button))
                ui.click(button);
        if (const QStringList later = ui.messages(); !later.isEmpty())
            return QStringLiteral("moving afterwards: ") + later.join(QStringLiteral(" | "));
        shownTotal = counter.isEmpty() ? -1 : counter.section(u'/', 1).toInt();
    }
    // Checked once the window has closed: a write it could not undo is undone by the next opening.
    if (!IntegrityOk(OpenedAgain(path)))
        return QStringLiteral("the integrity check failed");
    const QStringList left = StoredNames(path);
    if (shownTotal >= 0 && shownTotal != left.size())
        return QStringLiteral("the window counted %1, the file holds %2").arg(shownTotal).arg(left.size());
    if (left != after && (shown.isEmpty() || left != before))
        return QStringLiteral("records %1 after %2").arg(left.join(u','), shown.isEmpty() ? QStringLiteral("no message")
                                                                                             : shown.constFirst());
    if (!shown.isEmpty() && shown.constFirst().trimmed().isEmpty())
        return QStringLiteral("an empty message");
    return {};
}

// The companion's add of three pictures with the disk failing as LUMIDEX_FAULT says; what went
// wrong, empty when all is well.
QString AddOnce(const QString& folder, const QString& fault, const QString& countsFile)
{
    const QString path = FreshCatalogue(folder);
    const QStringList before = StoredNames(path);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMIDEX_FAULT"), fault);
    environment.insert(QStringLiteral("LUMIDEX_FAULT_COUNTS"), countsFile);
    const ChildRun run = RunChild(QStringLiteral(LUMIDEX_FAULTY_TOOL),
                                  {QStringLiteral("add"), path, QDir(folder).filePath(QStringLiteral("pictures"))}, environment);
    if (!run.normalExit)
        return QStringLiteral("add did not end by itself: ") + run.err;
    if (!IntegrityOk(OpenedAgain(path)))
        return QStringLiteral("the integrity check failed");
    const QStringList left = StoredNames(path);
    if (left.mid(0, before.size()) != before)
        return QStringLiteral("stored records lost: ") + left.join(u',');
    if (run.exitCode == 0 && left.size() != before.size() + 3)
        return QStringLiteral("add said it was done, and the catalogue holds ") + left.join(u',');
    if (run.exitCode != 0 && run.err.trimmed().isEmpty())
        return QStringLiteral("add failed without a word");
    return {};
}

} // namespace

class TestIoFaults : public QObject {
    Q_OBJECT

private slots:
    void everyStepFails_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("lasting");
        for (const char* command : {"Store", "Delete", "Delete All", "Compact Database"}) {
            QTest::newRow(command) << QString::fromLatin1(command) << false;
            QTest::addRow("%s, the disk stays broken", command) << QString::fromLatin1(command) << true;
        }
    }

    void everyStepFails()
    {
        QFETCH(QString, command);
        QFETCH(bool, lasting);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FaultVfs faults;
        const Command run = CommandNamed(command);
        const QString dry = RunOnce(faults, run, dir.path(), std::nullopt, 0, false);
        QVERIFY2(dry.isEmpty(), qPrintable(dry));
        const IoCounts counts = faults.Counts();

        QStringList findings;
        QStringList tried;
        for (IoStep step : AllIoSteps) {
            for (std::int64_t nth = 1; nth <= counts.Of(step); nth += Stride()) {
                QString finding;
                try {
                    finding = RunOnce(faults, run, dir.path(), step, nth, lasting);
                } catch (const std::exception& e) {
                    finding = QString::fromLocal8Bit(e.what());
                }
                if (!finding.isEmpty())
                    findings.append(QStringLiteral("%1 #%2: %3").arg(QLatin1String(IoStepName(step))).arg(nth).arg(finding));
            }
            tried.append(QStringLiteral("%1 %2").arg(QLatin1String(IoStepName(step))).arg(counts.Of(step)));
        }
        qInfo("%s: faults injected: %s", qPrintable(command), qPrintable(tried.join(QStringLiteral(", "))));
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(u'\n')));
    }

    void everyStepOfAddFails()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir().mkpath(dir.filePath(QStringLiteral("pictures")));
        for (const char* format : {"jpg", "png", "gif"})
            WritePicture(dir.filePath(QStringLiteral("pictures/a.") + QLatin1String(format)), {40, 30}, format);
        const QString countsFile = dir.filePath(QStringLiteral("counts"));
        const QString dry = AddOnce(dir.path(), QStringLiteral("count"), countsFile);
        QVERIFY2(dry.isEmpty(), qPrintable(dry));
        const QByteArray counts = FileBytes(countsFile);

        QStringList findings;
        QStringList tried;
        for (IoStep step : AllIoSteps) {
            const QByteArray name(IoStepName(step));
            const qsizetype at = counts.indexOf(name + ' ');
            const std::int64_t total = counts.mid(at + name.size() + 1).split('\n').value(0).toLongLong();
            for (std::int64_t nth = 1; nth <= total; nth += Stride()) {
                QString finding;
                try {
                    finding = AddOnce(dir.path(), QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(nth), {});
                } catch (const std::exception& e) {
                    finding = QString::fromLocal8Bit(e.what());
                }
                if (!finding.isEmpty())
                    findings.append(QStringLiteral("%1 #%2: %3").arg(QLatin1String(name)).arg(nth).arg(finding));
            }
            tried.append(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(total));
        }
        qInfo("add: faults injected: %s", qPrintable(tried.join(QStringLiteral(", "))));
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(u'\n')));
    }
};

QTEST_MAIN(TestIoFaults)
#include "tst_io_faults.moc"
