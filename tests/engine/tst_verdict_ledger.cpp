// The ledger of sound catalogue files: it holds a verdict only for exactly the state recorded,
// stays bounded, takes this program's own commit and nothing else as a reason to carry a verdict
// on, and counts as empty, without hanging or crashing, when it is damaged, not whole, too
// large, not the user's own and private, or reached through a link.
#include "store/sqlite/CheckedFiles.h"
#include "store/sqlite/VerdictLedger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace lumidex::engine::sqlite;

namespace {

// Builds a state for one made-up file. The inode tells files apart, and the modification time is
// set 5 ns before the change time, so passing another `changed` moves both. The journal and
// write-ahead log members keep their defaults, standing for a catalogue with neither beside it.
FileState State(qint64 inode, qint64 changed = 1'700'000'000'000'000'000)
{
    FileState state;
    state.file = {true, 2049, inode, 20480, changed - 5, changed};
    state.changeCounter = 7;
    return state;
}

// A ledger of these lines, whole: its heading before them and its hash after.
QByteArray Whole(const QByteArray& lines)
{
    // The hash covers the heading and every entry line with its newline. Callers that edit `lines`
    // first get a matching hash, while edits to the returned bytes leave the hash stale. The rows
    // below use this to choose which check they reach.
    const QByteArray body = "lumidex sound catalogue files 1\n" + lines;
    return body + "sha256 " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
}

// Must match the ledger's own line format, or the rows built from it would be refused for the
// wrong reason. State(10) gives "1 2049 10 20480 1699999999999999995 1700000000000000000", then
// twelve zeros, six each for the absent journal and log, then the counter 7.
QByteArray EntryLine(const FileState& state)
{
    QByteArray line = "1";
    for (const qint64 value : {state.file.device, state.file.inode, state.file.size, state.file.modifiedNs, state.file.changedNs})
        line += ' ' + QByteArray::number(value);
    return line + " 0 0 0 0 0 0 0 0 0 0 0 0 " + QByteArray::number(state.changeCounter) + '\n';
}

// Truncates an existing file in place, so the ledger keeps its private permissions and only its
// bytes differ. A failed check returns from this helper alone; the caller has to ask whether the
// test has failed.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that can't be opened reads as empty, which lets the link check below compare paths that
// exist in only some rows.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using Spoil = std::function<void(const QString& folder, const QString& ledger)>;

} // namespace

// Has to stand at global scope, because it specialises a Qt template.
Q_DECLARE_METATYPE(Spoil)

class TestVerdictLedger : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before every data row. Replacing the old temporary folder deletes it, so no verdict
        // passes from one row to the next. The cache folder isn't created here, which leaves that
        // to Record.
        m_dir.emplace();
        m_folder = m_dir->filePath(QStringLiteral("cache/lumidex"));
        // The tests open and alter this file directly, so the name has to be the one VerdictLedger
        // uses.
        m_ledger = m_folder + QStringLiteral("/sound-catalogues");
    }

    void holdsOnlyTheExactState_data()
    {
        QTest::addColumn<std::function<void(FileState&)>>("change");
        QTest::addColumn<bool>("held");
        const auto row = [](const char* name, std::function<void(FileState&)> change, bool held) {
            QTest::newRow(name) << std::move(change) << held;
        };
        // The control row: it shows that a refusal in the others comes from their one change.
        row("the same", [](FileState&) {}, true);
        row("another device", [](FileState& s) { ++s.file.device; }, false);
        row("another inode", [](FileState& s) { ++s.file.inode; }, false);
        row("another size", [](FileState& s) { s.file.size += 4096; }, false);
        row("another modification time", [](FileState& s) { ++s.file.modifiedNs; }, false);
        // A program can set a modification time back, but doing so moves the change time, so this
        // field has to count by itself.
        row("another change time only", [](FileState& s) { ++s.file.changedNs; }, false);
        row("another change counter only", [](FileState& s) { ++s.changeCounter; }, false);
        // The catalogue file is unchanged here, yet SQLite may roll a journal back into it or read
        // newer pages from a log, so what was checked is no longer all that would be read. The log
        // in the next row counts even at size 0.
        row("a journal beside it", [](FileState& s) { s.rollbackJournal = {true, 2049, 99, 512, 1, 1}; }, false);
        row("a write-ahead log beside it", [](FileState& s) { s.writeAheadLog = {true, 2049, 98, 0, 1, 1}; }, false);
    }

    void holdsOnlyTheExactState()
    {
        QFETCH(std::function<void(FileState&)>, change);
        QFETCH(bool, held);
        const VerdictLedger ledger(m_folder);
        const FileState recorded = State(10);
        ledger.Record(recorded);
        FileState asked = recorded;
        change(asked);
        QCOMPARE(ledger.Holds(asked), held);
        // Made private to the user.
        QCOMPARE(QFileInfo(m_folder).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                                       | QFile::WriteUser | QFile::ExeUser),
                 QFileDevice::Permissions());
        // Clears the owner's bits and expects nothing to remain: mode 0644 would leave the group
        // and other read bits. Unlike the folder, the ledger may not be executable either.
        QCOMPARE(QFileInfo(m_ledger).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFileDevice::Permissions());
    }

    void newestReplacesItsFileAndTheOldestGo()
    {
        const VerdictLedger ledger(m_folder);
        ledger.Record(State(1, 100));
        ledger.Record(State(1, 200));  // the same file, changed and found sound again
        QVERIFY(!ledger.Holds(State(1, 100)));
        QVERIFY(ledger.Holds(State(1, 200)));
        // With file 1 this makes 200 distinct files. For a limit of N, inodes 201 - N to 200 must
        // survive, and the checks below test both sides of that edge.
        for (int inode = 2; inode <= 200; ++inode)
            ledger.Record(State(inode));
        QVERIFY(ledger.Holds(State(200)));
        QVERIFY(ledger.Holds(State(200 - VerdictLedger::MostEntries + 1)));
        QVERIFY(!ledger.Holds(State(200 - VerdictLedger::MostEntries)));
        QVERIFY(!ledger.Holds(State(1, 200)));
        QVERIFY(QFileInfo(m_ledger).size() < 32 * 1024);
        QVERIFY(!QFileInfo::exists(m_ledger + QStringLiteral(".new")));
    }

    void noFolderNoLedger()
    {
        // Braces are needed: with parentheses this line would declare a function.
        const VerdictLedger ledger{QString()};
        ledger.Record(State(1));
        QVERIFY(!ledger.Holds(State(1)));
    }

    void hostileLedgerCountsForNothing_data()
    {
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<bool>("recordsAgain");  // whether a new verdict is then kept
        const auto row = [](const char* name, Spoil spoil, bool recordsAgain = true) {
            QTest::newRow(name) << std::move(spoil) << recordsAgain;
        };
        // The entry the test itself records. The hashed rows keep it intact and first, so refusing
        // it shows that one bad part voids the whole ledger, not just its own line.
        const QByteArray sound = EntryLine(State(10));
        row("empty", [](const QString&, const QString& ledger) { Write(ledger, {}); });
        row("cut short", [](const QString&, const QString& ledger) { Write(ledger, Read(ledger).chopped(1)); });
        row("a digit changed", [](const QString&, const QString& ledger) {
            QByteArray bytes = Read(ledger);
            // Five bytes past the heading's newline is the third digit of the device, and flipping
            // its lowest bit turns '4' into '5'. 2049 becomes 2059, still a well-formed number.
            bytes[bytes.indexOf('\n') + 5] ^= 1;
            Write(ledger, bytes);
        });
        row("the hash of other bytes", [sound](const QString&, const QString& ledger) {
            // The line for inode 11 is swapped for that of inode 12 after hashing. Every line is
            // still well formed and the entry for inode 10 is untouched, so only the hash gives it
            // away.
            Write(ledger, Whole(sound + EntryLine(State(11))).replace(EntryLine(State(11)), EntryLine(State(12))));
        });
        row("hashed, another heading", [sound](const QString&, const QString& ledger) {
            Write(ledger, Whole(sound).replace("files 1", "files 2"));
        });
        row("hashed, a word for a number", [sound](const QString&, const QString& ledger) {
            Write(ledger, Whole(sound + QByteArray(sound).replace("2049", "dev")));
        });
        row("hashed, a number past 64 bits", [sound](const QString&, const QString& ledger) {
            // Twenty nines exceed even the unsigned 64-bit maximum, 18446744073709551615.
            Write(ledger, Whole(sound + QByteArray(sound).replace("2049", "99999999999999999999")));
        });
        row("hashed, a field too few", [sound](const QString&, const QString& ledger) {
            // Drops the closing change counter, leaving 18 fields instead of 19.
            Write(ledger, Whole(sound + QByteArray(sound).replace(" 7\n", "\n")));
        });
        row("hashed, a flag of 2", [sound](const QString&, const QString& ledger) {
            Write(ledger, Whole(sound + QByteArray(sound).replace(0, 1, "2")));
        });
        row("hashed, a counter past 32 bits", [sound](const QString&, const QString& ledger) {
            // 4294967296 is 2^32, one more than fits; cut to 32 bits it would pass as 0.
            Write(ledger, Whole(sound + QByteArray(sound).replace(" 7\n", " 4294967296\n")));
        });
        row("hashed, more entries than it keeps", [sound](const QString&, const QString& ledger) {
            QByteArray lines = sound;
            // Together with the entry for inode 10 this is exactly one more than the limit.
            for (int inode = 100; inode < 100 + VerdictLedger::MostEntries; ++inode)
                lines += EntryLine(State(inode));
            Write(ledger, Whole(lines));
        });
        row("hashed, larger than it may be", [sound](const QString&, const QString& ledger) {
            // Numbers written with many leading zeros: few entries, many bytes.
            const QByteArray padded = QByteArray(sound).replace(" 2049 ", " " + QByteArray(2000, '0') + "2049 ");
            // Each padded line is over 2,000 bytes yet still reads as device 2049, so forty of
            // them pass 80,000 bytes with every number in range.
            QByteArray lines = sound;
            for (int i = 0; i < 40; ++i)
                lines += padded;
            Write(ledger, Whole(lines));
        });
        row("readable by others", [](const QString&, const QString& ledger) { QVERIFY(::chmod(QFile::encodeName(ledger), 0644) == 0); });
        row("another user's", [](const QString&, const QString& ledger) {
            if (::geteuid() != 0)
                QSKIP("only root can give a file away");
            QVERIFY(::chown(QFile::encodeName(ledger), 65534, 65534) == 0);
        });
        row("a link to a whole ledger", [](const QString& folder, const QString& ledger) {
            // Resolves to cache/elsewhere, the first path the test watches for changes. The moved
            // file keeps its bytes and mode, so the link is the only difference.
            const QString elsewhere = folder + QStringLiteral("/../elsewhere");
            QVERIFY(QFile::rename(ledger, elsewhere));
            QVERIFY(QFile::link(elsewhere, ledger));
        });
        row("a FIFO", [](const QString&, const QString& ledger) {
            QVERIFY(QFile::remove(ledger));
            // Opening a FIFO to read normally waits for a writer, and none ever comes here, so a
            // plain open would hang the test.
            QVERIFY(::mkfifo(QFile::encodeName(ledger), 0600) == 0);
        });
        row("a folder", [](const QString&, const QString& ledger) {
            QVERIFY(QFile::remove(ledger));
            // A file can't be renamed over a folder, so no new verdict can be kept either.
            QVERIFY(QDir().mkdir(ledger));
        }, false);
        row("in a folder the group may write", [](const QString& folder, const QString&) {
            // The ledger file itself stays as it was, but whoever may write to its folder could
            // replace it. Recording doesn't repair the folder's mode, so later verdicts aren't
            // kept.
            QVERIFY(::chmod(QFile::encodeName(folder), 0770) == 0);
        }, false);
        row("in a folder that is a link", [](const QString& folder, const QString&) {
            const QString elsewhere = folder + QStringLiteral("-elsewhere");
            QVERIFY(QFile::rename(folder, elsewhere));
            QVERIFY(QFile::link(elsewhere, folder));
        }, false);
    }

    void hostileLedgerCountsForNothing()
    {
        QFETCH(Spoil, spoil);
        QFETCH(bool, recordsAgain);
        const VerdictLedger ledger(m_folder);
        ledger.Record(State(10));
        QVERIFY(ledger.Holds(State(10)));
        spoil(m_folder, m_ledger);
        // A failed check inside `spoil` leaves only the lambda, so without this the test would go
        // on with a ledger that was not spoiled.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!ledger.Holds(State(10)));
        const QStringList linked = {m_dir->filePath(QStringLiteral("cache/elsewhere")),
                                    m_dir->filePath(QStringLiteral("cache/lumidex-elsewhere/sound-catalogues"))};
        // Taken after spoiling and before recording. In rows without a link neither path exists,
        // and both reads are empty.
        const QByteArray before = Read(linked[0]) + Read(linked[1]);

        ledger.Record(State(20));
        QCOMPARE(ledger.Holds(State(20)), recordsAgain);
        // Recording must start from an empty ledger: carrying old entries over would give the
        // refused ones a fresh, valid hash.
        QVERIFY(!ledger.Holds(State(10)));
        // A link is replaced or left alone, never written through.
        QCOMPARE(Read(linked[0]) + Read(linked[1]), before);
    }

    void followsOnlyItsOwnCommit_data()
    {
        QTest::addColumn<bool>("known");  // whether the state before the commit was found sound
        QTest::addColumn<std::function<void(FileState&)>>("commit");
        QTest::addColumn<bool>("followed");
        const auto row = [](const char* name, bool known, std::function<void(FileState&)> commit, bool followed) {
            QTest::newRow(name) << known << std::move(commit) << followed;
        };
        // What any write does to the file's times, with the counter left alone. The rows capture
        // it by value because their functions run after this one has returned.
        const auto written = [](FileState& s) {
            s.file.modifiedNs += 1000;
            s.file.changedNs += 1000;
        };
        row("one commit", true, [=](FileState& s) { written(s); ++s.changeCounter; }, true);
        row("another program's commit after it", true, [=](FileState& s) { written(s); s.changeCounter += 2; }, false);
        row("written to outside SQLite", true, written, false);
        // Times and counter move just as for one commit; only the inode shows that a different
        // file now has the name.
        row("another file under its name", true, [=](FileState& s) { written(s); ++s.changeCounter; ++s.file.inode; }, false);
        row("from a state never found sound", false, [=](FileState& s) { written(s); ++s.changeCounter; }, false);
    }

    void followsOnlyItsOwnCommit()
    {
        QFETCH(bool, known);
        QFETCH(std::function<void(FileState&)>, commit);
        QFETCH(bool, followed);
        const QString file = QStringLiteral("/catalogues/a.mdb");
        CheckedFiles checked{VerdictLedger(m_folder)};
        const FileState before = State(10);
        if (known)
            checked.MarkSound(file, before);
        FileState after = before;
        commit(after);
        checked.Follow(file, before, after);
        // The state after the commit was never marked sound itself, so a yes can come only from
        // Follow.
        QCOMPARE(checked.Sound(file, after), followed);
        // The next engine knows it from the ledger alone.
        CheckedFiles next{VerdictLedger(m_folder)};
        QCOMPARE(next.Sound(file, after), followed);
    }

    void turningCounterFollows()
    {
        const QString file = QStringLiteral("/catalogues/a.mdb");
        CheckedFiles checked{VerdictLedger(m_folder)};
        FileState before = State(10);
        // The counter is 32 bits wide and wraps, so one commit after 0xffffffff gives 0. A test
        // for "greater than before" would refuse it; adding one in 32-bit arithmetic accepts it.
        // The modification time stays the same here, so Follow can't insist that it moves.
        before.changeCounter = 0xffffffffu;
        checked.MarkSound(file, before);
        FileState after = before;
        after.file.changedNs += 1000;
        after.changeCounter = 0;
        checked.Follow(file, before, after);
        QVERIFY(checked.Sound(file, after));
    }

private:
    // Optional so that init can destroy one folder and make the next within the same test object.
    std::optional<QTemporaryDir> m_dir;
    QString m_folder;
    QString m_ledger;
};

QTEST_MAIN(TestVerdictLedger)
#include "tst_verdict_ledger.moc"
