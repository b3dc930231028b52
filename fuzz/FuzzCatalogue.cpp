// Fuzz target: a catalogue file from anywhere. The bytes are written to a file, which is opened as
// File, Open opens it: the first records read field by field, thumbnails included, then the two
// lists of distinct names and sizes. Any bytes must either browse or be refused with an engine
// error; nothing may crash, leak or hang.
#include "FuzzTarget.h"

#include "DBEngine.h"
#include "LumidexError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr int RecordsRead = 4;

// One folder for the whole run: each input overwrites the same file and its leftovers.
const QString& CatalogueFile()
{
    static const QTemporaryDir folder;
    static const QString file = QDir(folder.path()).filePath(QStringLiteral("fuzz.mdb"));
    return file;
}

void Browse(lumidex::Database& database, const QString& query, int records)
{
    lumidex::Recordset recordset = database.OpenRecordset(query);
    const QStringList columns = recordset.ColumnNames();
    for (int record = 0; record < records && !recordset.AtEOF(); ++record) {
        for (const QString& column : columns)
            (void)recordset.FieldValue(column);
        recordset.MoveNext();
    }
    recordset.Close();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    lumidex::fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString& path = CatalogueFile();
    QFile::remove(path + QStringLiteral("-journal"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    try {
        // No other program shares the file: waiting for a lock would only slow the run.
        lumidex::Database database = lumidex::DBEngine(std::chrono::milliseconds(0)).OpenDatabase(path);
        Browse(database, QStringLiteral("Select * from tblImages"), RecordsRead);
        Browse(database, QStringLiteral("Select DISTINCT tblImages.ImageName FROM tblImages"), RecordsRead);
        Browse(database, QStringLiteral("Select DISTINCT tblImages.ThumbnailSize FROM tblImages"), RecordsRead);
        database.Close();
    } catch (const lumidex::Error&) {
    }
    return 0;
}
