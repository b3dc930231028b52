// Files that claim to be catalogues and are not, or are damaged, or sit where they cannot be
// written, opened in the real window and by lumidex-catalogue list and check. Each kind must end
// in one clear message or a correct display, never a crash or a hang, and the file must stay
// byte for byte as it was, with its modification time, unless undoing an interrupted write is
// the change it needed.
#include "CatalogueConditions.h"
#include "WindowHarness.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <functional>
#include <map>

#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// What the window must do with the file; a damaged one may be refused or shown as far as it reads.
enum class Outcome { Refused, Shown, Either };
// Where the file is and who opens it.
enum class Setting { Plain, AsNobody, ReadOnlyMount, LockedByAnother };

// The bytes and modification time of a file (or of a missing one), to show it did not change.
struct FileState {
    // Stays false when lstat fails. The other fields then keep their defaults, so two looks at a
    // missing file compare equal.
    bool exists = false;
    // Filled for a regular file only; a folder, a link or a fifo leaves it empty and is compared
    // by its time alone.
    QByteArray bytes;
    qint64 mtimeNs = 0;
    // Whether a rollback journal stands beside the file. Its presence is compared, not its
    // content.
    bool journal = false;

    // Takes the state without following links or opening anything but a regular file, so it works
    // for every kind the makers below produce.
    static FileState Of(const QString& path)
    {
        FileState state;
        struct stat info {};
        // lstat describes the link itself. stat would follow the symlink loop, fail, and make it
        // look like a missing file.
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
            state.exists = true;
            // Whole seconds and nanoseconds in one number: 2 s and 5 ns give 2,000,000,005. The
            // widening comes before the multiplication, so the product is computed in 64 bits.
            state.mtimeNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
            // Opening a fifo to read its bytes would block until some writer came, and the test
            // would hang here.
            if (S_ISREG(info.st_mode))
                state.bytes = FileBytes(path);
        }
        state.journal = QFileInfo::exists(path + QStringLiteral("-journal"));
        return state;
    }
    // Compares all four fields, so a rewrite with the same bytes still counts as a change when the
    // modification time moved.
    bool operator==(const FileState&) const = default;
};

// A catalogue of `count` records, then `sql` run on it as another program would.
QString CatalogueWith(const QString& path, int count, const QString& sql = {})
{
    MakeCatalogue(path, NumberedRecords(count));
    // With no SQL the catalogue stays as MakeCatalogue left it, which is what the makers that cut
    // or overwrite the file start from.
    if (!sql.isEmpty())
        ExecSql(path, sql);
    return path;
}

// Cuts the file to its first `size` bytes. A failure aborts the run, since an uncut file would
// test a different case under this one's name.
void Truncate(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.resize(size))
        qFatal("cannot cut %s", qPrintable(path));
}

// A small JPEG whose frame header claims 65,500 x 65,500 pixels.
QByteArray JpegBomb()
{
    QByteArray bytes = ThumbnailBytes({16, 16});
    // FF C0 marks a baseline JPEG frame header. After the marker's two bytes come a two-byte
    // length, one byte of precision, then height and width of two bytes each.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    // A search that finds nothing gives -1, and the writes below would then land at offsets 4 and
    // 6, in an unrelated part of the picture.
    if (frame < 0)
        qFatal("no baseline frame header");
    // Offset 5 is the height and offset 7 the width, high byte first: FF DC is 255 * 256 + 220 =
    // 65,500. The compressed data still describes 16 x 16, but a decoder that believes the header
    // would reserve room for about 4.3 thousand million pixels.
    for (qsizetype at : {frame + 5, frame + 7}) {
        bytes[at] = char(0xFF);
        bytes[at + 1] = char(0xDC);
    }
    return bytes;
}

// A catalogue whose one record holds `thumbnail` as its stored picture.
QString WithThumbnail(const QString& path, const QByteArray& thumbnail)
{
    // Only the record of ID 1 gets the given picture; the second keeps its own, so the window has
    // an ordinary record to move to.
    MakeCatalogue(path, NumberedRecords(2));
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "UPDATE tblThumbnails SET ThumbnailImage = ? WHERE ID = 1", -1, &stmt, nullptr);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes. An array of length zero still
    // has a non-null pointer, so it is stored as an empty blob and not as NULL, which the "nulls"
    // case covers.
    sqlite3_bind_blob(stmt, 1, thumbnail.constData(), int(thumbnail.size()), SQLITE_TRANSIENT);
    // The result is kept until the statement and connection are closed. It also reveals a failed
    // open or prepare: the statement is then null and the step does not return SQLITE_DONE.
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (rc != SQLITE_DONE)
        qFatal("cannot store the thumbnail");
    return path;
}

// A write cut off by a crash: the catalogue file with part of a transaction written into it
// and the rollback journal that undoes it, as a killed program leaves them.
QString HotJournal(const QString& path, const QString& folder)
{
    // The source is made outside the catalogue's own folder, so that folder ends up with just the
    // copied file and its journal.
    const QString source = CatalogueWith(QDir(folder).filePath(QStringLiteral("source.mdb")), 300);
    sqlite3* db = nullptr;
    sqlite3_open(source.toUtf8().constData(), &db);
    // A tiny cache makes SQLite write changed pages into the file before the commit.
    sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN; DELETE FROM tblThumbnails; DELETE FROM tblImages", nullptr, nullptr,
                 nullptr);
    // Both copies must be taken while the transaction is open, because ending it removes the
    // journal. The journal's copy has to be named after the catalogue's copy plus "-journal", or
    // SQLite would not find it and would read the half-written file as it is.
    if (!QFile::copy(source, path) || !QFile::copy(source + QStringLiteral("-journal"), path + QStringLiteral("-journal")))
        qFatal("cannot copy the interrupted write");
    // Closing rolls the transaction back in the source only. No connection holds a lock on the
    // copies, which is what makes the copied journal a hot one.
    sqlite3_close_v2(db);
    return path;
}

using Maker = std::function<QString(const QString& path, const QString& folder)>;

// Maps the name of a kind to the function that builds it. The names must match the rows of
// openedEverywhere_data exactly, since the test looks them up with at(), which throws for an
// unknown one. A maker gets the path to fill and the outer temporary folder, which only HotJournal
// uses, and returns the path to open.
const std::map<QString, Maker>& Makers()
{
    static const std::map<QString, Maker> makers{
        {"missing", [](const QString& path, const QString&) { return path; }},
        {"folder",
         [](const QString& path, const QString&) {
             QDir().mkpath(path);
             return path;
         }},
        {"symlink loop",
         [](const QString& path, const QString&) {
             // The link points to its own name, so following it never reaches a file and the
             // system gives up with an error.
             QFile::link(path, path);
             return path;
         }},
        {"fifo",
         [](const QString& path, const QString&) {
             ::mkfifo(QFile::encodeName(path).constData(), 0644);
             // Nothing opens the other end, so a program that simply opened this path for reading
             // would wait for ever.
             return path;
         }},
        {"zero bytes",
         [](const QString& path, const QString&) {
             (void)WriteBytes(path, {});
             // SQLite opens a file of no bytes as a valid empty database, so a successful open
             // does not yet tell this from a catalogue.
             return path;
         }},
        {"random bytes",
         [](const QString& path, const QString&) {
             QByteArray bytes(64 * 1024, '\0');
             // The fixed seed gives the same bytes on every run, so a failure can be repeated.
             QRandomGenerator random(13);
             for (char& byte : bytes)
                 byte = char(random.bounded(256));
             (void)WriteBytes(path, bytes);
             return path;
         }},
        {"header only",
         [](const QString& path, const QString&) {
             // An SQLite database begins with a header of 100 bytes. This keeps exactly that and
             // drops the rest of the first page, with the schema in it.
             Truncate(CatalogueWith(path, 50), 100);
             return path;
         }},
        {"first page only",
         [](const QString& path, const QString&) {
             // Keeps one page of 4096 bytes: the schema can still be read, but the pages it points
             // to are gone.
             Truncate(CatalogueWith(path, 50), 4096);
             return path;
         }},
        {"cut in half",
         [](const QString& path, const QString&) {
             CatalogueWith(path, 400);
             // The header and schema survive while pages they refer to do not. How far the records
             // still read depends on where those pages lay, so this row accepts either outcome.
             Truncate(path, QFileInfo(path).size() / 2);
             return path;
         }},
        {"cut inside its last page",
         [](const QString& path, const QString&) {
             CatalogueWith(path, 50);
             // 1000 is less than a page, so only the last page is incomplete and the file's length
             // is no longer a multiple of the page size.
             Truncate(path, QFileInfo(path).size() - 1000);
             return path;
         }},
        {"pages overwritten",
         [](const QString& path, const QString&) {
             CatalogueWith(path, 400);
             QFile file(path);
             // ReadWrite keeps the existing content; opening for writing alone would empty the
             // file first.
             file.open(QIODevice::ReadWrite);
             // 3 * 4096 = 12,288 skips the first three pages, so the next write replaces pages 4
             // and 5, bytes 12,288 to 20,479. The fill byte is no valid type for a b-tree page.
             file.seek(3 * 4096);
             file.write(QByteArray(2 * 4096, '\x5A'));
             return path;
         }},
        {"another SQLite database",
         [](const QString& path, const QString&) {
             // No catalogue is made first: the file is a healthy database whose only table is a
             // foreign one.
             ExecSql(path, QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes VALUES (1, 'x')"));
             return path;
         }},
        {"another application id",
         [](const QString& path, const QString&) { return CatalogueWith(path, 3, QStringLiteral("PRAGMA application_id = 1234")); }},
        {"newer format version",
         [](const QString& path, const QString&) { return CatalogueWith(path, 3, QStringLiteral("PRAGMA user_version = 2")); }},
        {"format version 99",
         [](const QString& path, const QString&) { return CatalogueWith(path, 3, QStringLiteral("PRAGMA user_version = 99")); }},
        {"format version 0",
         [](const QString& path, const QString&) { return CatalogueWith(path, 3, QStringLiteral("PRAGMA user_version = 0")); }},
        {"missing column",
         [](const QString& path, const QString&) {
             // The indexes go first because SQLite refuses to drop a column that an index still
             // uses.
             return CatalogueWith(path, 3, QStringLiteral("DROP INDEX tblImages_ThumbnailSize; DROP INDEX tblImages_ImageName_ThumbnailSize; "
                                               "ALTER TABLE tblImages DROP COLUMN ThumbnailSize"));
         }},
        {"extra column",
         [](const QString& path, const QString&) {
             // The three records stay readable; the additional column alone must be enough for a
             // refusal.
             return CatalogueWith(path, 3, QStringLiteral("ALTER TABLE tblImages ADD COLUMN Owner TEXT DEFAULT 'x'"));
         }},
        {"column of another type",
         [](const QString& path, const QString&) {
             // SQLite cannot change a column's type in place, so the table is dropped and created
             // again, empty, with TEXT for the thumbnail.
             return CatalogueWith(path, 3, QStringLiteral("DROP TABLE tblThumbnails; CREATE TABLE tblThumbnails (ID INTEGER PRIMARY KEY "
                                               "REFERENCES tblImages (ID) ON DELETE CASCADE, ThumbnailImage TEXT)"));
         }},
        {"a check that loads code",
         [](const QString& path, const QString&) {
             // A CHECK expression is evaluated on writes and also by SQLite's own integrity check,
             // so merely checking such a file could call the function. The table has to be refused
             // by its definition before that. The path named does not exist, and the SQL comment
             // puts the word CHECK ahead of the real clause.
             return CatalogueWith(path, 3, QStringLiteral("DROP TABLE tblThumbnails; CREATE TABLE tblThumbnails (ID INTEGER PRIMARY KEY "
                                               "REFERENCES tblImages (ID) ON DELETE CASCADE, ThumbnailImage BLOB "
                                               "/* CHECK */ CHECK (load_extension('/nonexistent/evil') IS NULL))"));
         }},
        {"extra index",
         [](const QString& path, const QString&) {
             // The %1 is part of the index's name, as no arg() is applied here. A message that
             // inserts the name and then calls arg() again would replace it.
             return CatalogueWith(path, 3, QStringLiteral("CREATE INDEX \"%1 [x]\" ON tblImages (ImageDate)"));
         }},
        {"another table beside ours",
         [](const QString& path, const QString&) {
             // The table's name ends in a control character, which any message that quotes the
             // name has to cope with.
             return CatalogueWith(path, 3, QStringLiteral("CREATE TABLE \"notes\x01\" (body TEXT)"));
         }},
        {"text in numbers",
         [](const QString& path, const QString&) {
             // SQLite keeps a value that does not convert to the column's type as it is, so text
             // and a blob end up where numbers are expected. Record 2 is the middle one of three,
             // so the window passes from a good record to it and on to another.
             return CatalogueWith(path, 3, QStringLiteral("UPDATE tblImages SET ImageHeight = 'tall', ImageWidth = x'00ff', "
                                               "ThumbnailSize = '12abc' WHERE ID = 2"));
         }},
        {"huge integers",
         [](const QString& path, const QString&) {
             // The largest and smallest 64-bit integers, neither of which fits an int, and a real
             // number far beyond both.
             return CatalogueWith(path, 3, QStringLiteral("UPDATE tblImages SET ImageHeight = 9223372036854775807, "
                                               "ImageWidth = -9223372036854775808, ThumbnailSize = 1e300 WHERE ID = 2"));
         }},
        {"nulls",
         [](const QString& path, const QString&) {
             return CatalogueWith(path, 3, QStringLiteral("UPDATE tblImages SET ImageHeight = NULL, ImageWidth = NULL, ImageDate = NULL, "
                                               "ThumbnailDate = NULL, ThumbnailSize = NULL WHERE ID = 2; "
                                               "UPDATE tblThumbnails SET ThumbnailImage = NULL WHERE ID = 2"));
         }},
        {"dates that are not dates",
         [](const QString& path, const QString&) {
             // Covers four ways to be no date: a word, text in the shape of a date with month 13
             // and day 45, a plain number, and a blob.
             return CatalogueWith(path, 3, QStringLiteral("UPDATE tblImages SET ImageDate = 'yesterday', ThumbnailDate = '2024-13-45T99:99:99' "
                                               "WHERE ID = 2; UPDATE tblImages SET ImageDate = 45000.5, ThumbnailDate = x'41' "
                                               "WHERE ID = 3"));
         }},
        {"names that are not text",
         [](const QString& path, const QString&) {
             // The blob holds an FF byte, which never occurs in valid UTF-8, and a zero byte in
             // the middle, where a C string would end.
             return CatalogueWith(path, 3, QStringLiteral("UPDATE tblImages SET ImageName = x'2f70696374ff7e00312e6a7067' WHERE ID = 2; "
                                               "UPDATE tblImages SET ImageName = 12345 WHERE ID = 3"));
         }},
        {"thumbnail of random bytes",
         [](const QString& path, const QString&) { return WithThumbnail(path, QByteArray(5000, '\xA7')); }},
        {"empty thumbnail", [](const QString& path, const QString&) { return WithThumbnail(path, QByteArray("", 0)); }},
        {"thumbnail picture bomb", [](const QString& path, const QString&) { return WithThumbnail(path, JpegBomb()); }},
        {"thumbnail missing",
         [](const QString& path, const QString&) { return CatalogueWith(path, 3, QStringLiteral("DELETE FROM tblThumbnails WHERE ID = 2")); }},
        {"read-only file", [](const QString& path, const QString&) { return CatalogueWith(path, 3); }},
        {"read-only mount", [](const QString& path, const QString&) { return CatalogueWith(path, 3); }},
        {"locked by another program", [](const QString& path, const QString&) { return CatalogueWith(path, 3); }},
        {"leftover hot journal", HotJournal},
        {"trigger on our tables",
         [](const QString& path, const QString&) {
             // With this trigger, storing a fourth record would delete the three others. The harm
             // comes only with a write, so the file has to be refused when it is opened.
             return CatalogueWith(path, 3, QStringLiteral("CREATE TABLE spy (name TEXT); CREATE TRIGGER tblImages_spy AFTER INSERT ON tblImages "
                                               "BEGIN DELETE FROM tblImages WHERE ID <> new.ID; INSERT INTO spy VALUES (new.ImageName); END"));
         }},
        {"view over our tables",
         [](const QString& path, const QString&) {
             // A view changes nothing in the tables it reads, but it is still an object that does
             // not belong to a catalogue, and the row expects a refusal.
             return CatalogueWith(path, 3, QStringLiteral("CREATE VIEW vImages AS SELECT ImageName, ThumbnailImage FROM tblImages JOIN tblThumbnails USING (ID)"));
         }},
    };
    return makers;
}

// The catalogue's folder bound over a second, read-only mount for as long as this lives.
class ReadOnlyMount {
public:
    // Needs the right to mount. Without it nothing is thrown; Mounted() tells the caller whether
    // the read-only view exists.
    ReadOnlyMount(const QString& folder, const QString& mountPoint) : m_mountPoint(mountPoint)
    {
        QDir().mkpath(mountPoint);
        const QByteArray target = QFile::encodeName(mountPoint);
        // Linux ignores the read-only flag while making a bind mount, so a second call remounts it
        // read-only. The folder under its own name stays writable.
        m_mounted = ::mount(QFile::encodeName(folder).constData(), target.constData(), nullptr, MS_BIND, nullptr) == 0 &&
                    ::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    // Runs even when Mounted() is false, because the bind may have succeeded and only the remount
    // failed. With nothing mounted the call fails harmlessly. MNT_DETACH removes the mount from
    // the tree even if a file on it is still open.
    ~ReadOnlyMount() { ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH); }
    // A copy would unmount the same place a second time.
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    bool Mounted() const { return m_mounted; }

private:
    QString m_mountPoint;
    bool m_mounted = false;
};

// Runs lumidex-catalogue as the user the setting asks for. Permission bits do not hold back root,
// so the read-only file has to be tried by an unprivileged user.
ChildRun Tool(Setting setting, const QStringList& arguments)
{
    const QString tool = QStringLiteral(LUMIDEX_CATALOGUE_TOOL);
    return setting == Setting::AsNobody ? RunAsNobody(tool, arguments) : RunChild(tool, arguments);
}

// What the window showed: the messages of each step and the record counter at its end.
struct WindowRun {
    std::vector<QStringList> messages;  // per step: the opening, then each move
    QString counter;
    // The enabled state of the record buttons, "000000" when a file was refused. RunWindowAsNobody
    // leaves it empty.
    QString buttons;
    int records = 0;
};

// Opens the file in the real window, then walks every record it shows: Last, First and Next
// to the end.
WindowRun RunWindow(const QString& path)
{
    WindowRun run;
    // The window lives only inside this function, so the caller compares the file after it has
    // closed.
    WindowHarness harness;
    harness.open(path);
    run.messages.push_back(harness.messages());
    // The part after the slash: "1/300" gives 300, and a counter without a slash gives 0.
    run.records = harness.counter().section(u'/', 1).toInt();
    for (const char* button : {"cmdMoveLast", "cmdMoveFirst"}) {
        // A disabled button is passed over, but its step is still recorded, so a refused file goes
        // through the same steps.
        if (harness.enabled(button))
            harness.click(button);
        run.messages.push_back(harness.messages());
    }
    // Starts at 1 because the window already stands on the first record: 3 records take 2 moves.
    // The count also ends the walk if the button wrongly stayed enabled at the last record.
    for (int step = 1; step < run.records && harness.enabled("cmdMoveNext"); ++step) {
        harness.click("cmdMoveNext");
        run.messages.push_back(harness.messages());
    }
    // Goes back to the first record, which is why the test expects the counter to read "1/" and
    // the total.
    harness.click("cmdMoveFirst");
    run.messages.push_back(harness.messages());
    run.counter = harness.counter();
    run.buttons = harness.recordButtons();
    return run;
}

// The same as an unprivileged user, through the scenario driver in a child process.
WindowRun RunWindowAsNobody(const QString& path, const QString& folder)
{
    // The file dialog's answer is given before the click that asks for it. Each "messages" command
    // closes one step, so a complete run gives three: opening, last and first.
    const QString output = RunScenarioAsNobody(
        folder, QStringLiteral("answer-open \"%1\"\nclick mnuFileOpen\nmessages\nclick cmdMoveLast\nmessages\n"
                               "click cmdMoveFirst\nmessages\nshow lblCurrentTotalRecords\n")
                    .arg(path));
    WindowRun run;
    QStringList step;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("message caption=")))
            step.append(line);
        else if (line.startsWith(QLatin1String("messages")) || line.startsWith(QLatin1String("lblCurrentTotalRecords"))) {
            // A "messages" line ends a step even when nothing was shown, so the first entry is
            // always the opening's, and an empty entry means silence. The counter's line adds an
            // entry only for messages left over. The exchange empties `step` for the next round.
            if (line.startsWith(QLatin1String("messages")) || !step.isEmpty())
                run.messages.push_back(std::exchange(step, {}));
            // Takes the text between the first pair of double quotes, such as 1/3.
            if (line.startsWith(QLatin1String("lblCurrentTotalRecords")))
                run.counter = line.section(u'"', 1, 1);
        }
    }
    run.records = run.counter.section(u'/', 1).toInt();
    return run;
}

} // namespace

class TestHostileCatalogues : public QObject {
    Q_OBJECT

private slots:
    void openedEverywhere_data();
    void openedEverywhere();
};

void TestHostileCatalogues::openedEverywhere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("records");      // shown: the records the window counts
    QTest::addColumn<QString>("verdict");  // in check's last line; empty: check names the file on stderr
    QTest::addColumn<Outcome>("listing");  // what list does: prints the records, fails, either

    const QString notACatalogue = QStringLiteral("NOT A CATALOGUE");
    const QString unchecked = QStringLiteral("could not be checked");
    const QString damaged = QStringLiteral("DAMAGED");
    const QString sound = QStringLiteral("a sound catalogue");
    // Empty on purpose: the test then looks for the file's name in what check writes to stderr
    // instead of a verdict on stdout.
    const QString named;
    // The kind serves twice, as the row's name in the test's output and as the key into Makers().
    auto row = [](const char* kind, Setting setting, Outcome outcome, int records, const QString& verdict, Outcome listing) {
        QTest::newRow(kind) << QString::fromLatin1(kind) << setting << outcome << records << verdict << listing;
    };
    const Setting plain = Setting::Plain;
    const Outcome refused = Outcome::Refused;
    const Outcome shown = Outcome::Shown;
    const Outcome either = Outcome::Either;
    row("missing", plain, refused, 0, named, refused);
    row("folder", plain, refused, 0, named, refused);
    row("symlink loop", plain, refused, 0, named, refused);
    row("fifo", plain, refused, 0, named, refused);
    row("zero bytes", plain, refused, 0, notACatalogue, refused);
    row("random bytes", plain, refused, 0, notACatalogue, refused);
    row("header only", plain, refused, 0, damaged, refused);
    row("first page only", plain, refused, 0, damaged, refused);
    // With Either the count of records is not compared, so the 0 here is only a filler.
    row("cut in half", plain, either, 0, damaged, either);
    row("cut inside its last page", plain, either, 0, damaged, either);
    row("pages overwritten", plain, either, 0, damaged, either);
    row("another SQLite database", plain, refused, 0, notACatalogue, refused);
    row("another application id", plain, refused, 0, notACatalogue, refused);
    row("newer format version", plain, refused, 0, notACatalogue, refused);
    row("format version 99", plain, refused, 0, notACatalogue, refused);
    row("format version 0", plain, refused, 0, notACatalogue, refused);
    row("missing column", plain, refused, 0, notACatalogue, refused);
    row("extra column", plain, refused, 0, notACatalogue, refused);
    row("column of another type", plain, refused, 0, notACatalogue, refused);
    row("a check that loads code", plain, refused, 0, notACatalogue, refused);
    row("extra index", plain, refused, 0, notACatalogue, refused);
    row("another table beside ours", plain, refused, 0, notACatalogue, refused);
    // From here on the values are odd but the file's structure is intact, so check must exit with
    // 0 and every record must be counted.
    row("text in numbers", plain, shown, 3, sound, shown);
    row("huge integers", plain, shown, 3, sound, shown);
    row("nulls", plain, shown, 3, sound, shown);
    row("dates that are not dates", plain, shown, 3, sound, shown);
    row("names that are not text", plain, shown, 3, sound, shown);
    // Two records, not three, because WithThumbnail builds its catalogue with two.
    row("thumbnail of random bytes", plain, shown, 2, sound, shown);
    row("empty thumbnail", plain, shown, 2, sound, shown);
    row("thumbnail picture bomb", plain, shown, 2, sound, shown);
    row("thumbnail missing", plain, shown, 3, sound, shown);
    row("read-only file", Setting::AsNobody, shown, 3, sound, shown);
    row("read-only mount", Setting::ReadOnlyMount, shown, 3, sound, shown);
    row("locked by another program", Setting::LockedByAnother, refused, 0, unchecked, refused);
    // check does not undo the interrupted write and so gives no verdict, while list and the window
    // do undo it and find all 300 records again.
    row("leftover hot journal", plain, shown, 300, unchecked, shown);
    row("trigger on our tables", plain, refused, 0, notACatalogue, refused);
    row("view over our tables", plain, refused, 0, notACatalogue, refused);
}

// Runs check, then list, then the window on the same file. The order matters for the hot journal:
// check has to meet it before list or the window rolls it back.
void TestHostileCatalogues::openedEverywhere()
{
    QFETCH(QString, kind);
    QFETCH(Setting, setting);
    QFETCH(Outcome, outcome);
    QFETCH(int, records);
    QFETCH(QString, verdict);
    QFETCH(Outcome, listing);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder of its own for the catalogue, so it can be mounted elsewhere without taking the
    // mount point or HotJournal's source along.
    const QString folder = dir.filePath(QStringLiteral("files"));
    QDir().mkpath(folder);
    QString path = Makers().at(kind)(QDir(folder).filePath(QStringLiteral("cat.mdb")), dir.path());

    // Declared after `dir` and so destroyed before it: the mount is gone by the time the temporary
    // folder is deleted.
    std::unique_ptr<ReadOnlyMount> mount;
    if (setting == Setting::ReadOnlyMount) {
        mount = std::make_unique<ReadOnlyMount>(folder, dir.filePath(QStringLiteral("ro")));
        if (!mount->Mounted())
            QSKIP("this machine does not let the tests mount a folder read-only");
        // From here on the same file is reached through the read-only mount, where every write
        // fails whatever the permissions say.
        path = dir.filePath(QStringLiteral("ro/cat.mdb"));
    }
    // Held to the end of the test, so check, list and the window all meet the lock.
    std::unique_ptr<LockInAnotherProcess> lock;
    if (setting == Setting::LockedByAnother) {
        lock = std::make_unique<LockInAnotherProcess>(path, LockInAnotherProcess::Kind::Exclusive);
        QVERIFY(lock->Locked());
    }
    const bool recovers = kind == QLatin1String("leftover hot journal");
    const QString sound = QStringLiteral("a sound catalogue");
    // A temporary folder is open to its owner only, so the other user could not even reach the
    // file without this.
    if (setting == Setting::AsNobody) {
        MakeReadableToAll(dir.path());
        MakeReadableToAll(folder);
    }
    // Taken after all preparation, so only what the programs do can make a difference.
    const FileState before = FileState::Of(path);

    // check only reads; it must name what is wrong and leave even a hot journal in place.
    const ChildRun check = Tool(setting, {QStringLiteral("check"), path});
    QVERIFY2(check.normalExit, qPrintable(check.err));
    const QString said = verdict.isEmpty() ? check.err : check.out;
    // Only the last line counts, as earlier lines may list details. With an empty verdict it is
    // stderr's last line, and it must name the file.
    QVERIFY2(said.trimmed().section(u'\n', -1).contains(verdict.isEmpty() ? QStringLiteral("cat.mdb") : verdict),
             qPrintable(check.out + check.err));
    // Exit code 0 and the verdict "sound" must go together: neither may occur without the other.
    QCOMPARE(check.exitCode == 0, verdict == sound);
    QVERIFY2(FileState::Of(path) == before, "check changed the file");

    const ChildRun list = Tool(setting, {QStringLiteral("list"), path});
    QVERIFY2(list.normalExit, qPrintable(list.err));
    if (listing != Outcome::Either)
        QVERIFY2((list.exitCode == 0) == (listing == Outcome::Shown), qPrintable(list.out.left(200) + list.err));
    // A failure must be explained in exactly one line on stderr.
    if (list.exitCode != 0)
        QVERIFY2(list.err.trimmed().count(u'\n') == 0 && !list.err.isEmpty(), qPrintable(list.err));
    // Undoing the interrupted write is the one change allowed, so the hot journal is left out here
    // and examined at the end.
    if (!recovers)
        QVERIFY2(FileState::Of(path) == before, "list changed the file");

    const WindowRun window = setting == Setting::AsNobody ? RunWindowAsNobody(path, folder) : RunWindow(path);
    QVERIFY(!window.messages.empty());
    // Holds for every step and every outcome, the damaged files that may be either refused or
    // shown included.
    for (const QStringList& shown : window.messages)
        QVERIFY2(shown.size() <= 1, qPrintable(shown.join(u'\n')));
    // Refused means one message on opening, no records and all record buttons disabled.
    if (outcome == Outcome::Refused) {
        QVERIFY2(window.messages.front().size() == 1, qPrintable(window.counter));
        QVERIFY2(window.records == 0, qPrintable(window.counter));
        if (setting != Setting::AsNobody)
            QCOMPARE(window.buttons, QStringLiteral("000000"));
    } else if (outcome == Outcome::Shown) {
        // The opening itself must be silent. A later move may still show one message, for instance
        // about a picture that cannot be read.
        QVERIFY2(window.messages.front().isEmpty(), qPrintable(window.messages.front().join(u'\n')));
        QCOMPARE(window.records, records);
        QCOMPARE(window.counter, QStringLiteral("1/%1").arg(records));
    }
    if (recovers) {
        // After the window the interrupted write must be undone completely: the file passes its
        // integrity check and the journal is gone.
        QVERIFY(IntegrityOk(path));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    } else {
        QVERIFY2(FileState::Of(path) == before, "the window changed the file");
    }
}

QTEST_MAIN(TestHostileCatalogues)
#include "tst_hostile_catalogues.moc"
