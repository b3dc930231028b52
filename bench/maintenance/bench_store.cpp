// bench-store: Store of one new picture, already chosen, into a catalogue of 100,000 records, from
// the click to the stored record on show (goal 600 ms), with the time of each step of the command
// as the command itself logs it; the write is the lookup and the add in one transaction (goal
// 5 ms). Beside it, bare SQLite doing the same lookup and insert in one transaction.
// Usage: bench-store [folder]; the catalogue is made there on first use.
#include "BenchSupport.h"
#include "WindowHarness.h"

#include <QApplication>

#include <algorithm>
#include <map>

using namespace lumidex;
using namespace lumidex::bench;
using namespace lumidex::test;

namespace {

constexpr int RecordCount = 100000;
constexpr int Runs = 5;

double BareSqliteStore(const QString& catalogue, const QByteArray& thumbnail, int run)
{
    const Db db = OpenRaw(catalogue);
    QElapsedTimer timer;
    timer.start();
    Exec(db.get(), "BEGIN IMMEDIATE");
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT ID FROM tblImages WHERE ImageName = ?1 AND ThumbnailSize = ?2 LIMIT 1", -1, &find, nullptr);
    const QByteArray name = QStringLiteral("/pictures/bare/%1.jpg").arg(run).toUtf8();
    sqlite3_bind_text(find, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(find, 2, 100);
    sqlite3_step(find);
    sqlite3_finalize(find);
    Exec(db.get(), "INSERT INTO tblImages (ImageName, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, ThumbnailSize) "
                   "VALUES ('/pictures/bare.jpg', 300, 400, '2024-01-01T00:00:00', '2024-01-01T00:00:00', 100)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db.get(), "INSERT INTO tblThumbnails (ID, ThumbnailImage) VALUES (last_insert_rowid(), ?1)", -1, &insert, nullptr);
    sqlite3_bind_blob(insert, 1, thumbnail.constData(), static_cast<int>(thumbnail.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_finalize(insert);
    Exec(db.get(), "COMMIT");
    return Milliseconds(timer);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = BenchFolder(argc, argv);
    const QString kept = KeptCatalogue(QDir(folder).filePath(QStringLiteral("store-100k.mdb")), RecordCount, ThumbnailBytes({100, 75}));
    const QString catalogue = FreshCopy(kept, QDir(folder).filePath(QStringLiteral("store-run.mdb")));

    StepLog stepLog("lumidex.store");
    WindowHarness ui;
    ui.open(catalogue);

    std::vector<double> totals;
    std::map<QString, std::vector<double>> steps;
    for (int run = 0; run < Runs; ++run) {
        ui.choosePicture(WritePicture(QDir(folder).filePath(QStringLiteral("store-%1.jpg").arg(run)), {1600, 1200}));
        stepLog.Take();  // only this run's steps
        QElapsedTimer timer;
        timer.start();
        ui.click("cmdStore");
        QApplication::processEvents();  // the stored record painted
        totals.push_back(Milliseconds(timer));
        const QStringList lines = stepLog.Take();
        for (const QString& line : lines) {
            const QStringList parts = line.split(u' ');
            steps[parts.mid(0, parts.size() - 2).join(u' ')].push_back(parts[parts.size() - 2].toDouble());
        }
        if (ui.counter() != QStringLiteral("%1/%1").arg(RecordCount + run + 1))
            qFatal("store %d did not show the stored record: %s", run, qPrintable(ui.counter()));
    }

    std::vector<double> bare;
    for (int run = 0; run < Runs; ++run)
        bare.push_back(BareSqliteStore(catalogue, ThumbnailBytes({100, 75}), run));

    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("Store into %d records, median of %d runs (a 1600x1200 JPEG at size class 100):\n", RecordCount, Runs);
    std::printf("  click to stored record on show   %8.1f ms   goal 600 ms   ratio %.2f\n", median(totals), median(totals) / 600.0);
    for (const auto& [name, values] : steps)
        std::printf("    %-30s %8.2f ms\n", qPrintable(name), median(values));
    const double write = median(steps[QStringLiteral("write: find")]) + median(steps[QStringLiteral("write: store")]) +
                         median(steps[QStringLiteral("write: commit")]);
    std::printf("  the write (lookup + add, one transaction) %6.2f ms   goal 5 ms   ratio %.2f\n", write, write / 5.0);
    std::printf("  bare SQLite lookup + insert, one transaction %6.2f ms   ours/bare %.1f\n", median(bare), write / median(bare));
    return 0;
}
