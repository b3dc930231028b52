// A file the companion writes into an output folder. It is written under a temporary name of its
// own in that folder (made with O_EXCL | O_NOFOLLOW, so nothing already there is opened) and
// renamed to its name when complete: a reader never sees half a file, and a symlink someone
// planted at the name is replaced, never followed. QSaveFile is not used because it follows such
// a symlink and writes where it points.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace lumidex::tool {

class OutputFile {
public:
    // Whether Commit() waits for the bytes to reach the disk: a page does, as a reader relies on
    // it; the many small files it names need not.
    enum class Sync { ToDisk, Later };

    // Makes the temporary file beside `path`. Throws lumidex::Error naming `path` when it cannot.
    explicit OutputFile(QString path, Sync sync = Sync::ToDisk);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the temporary file unless Commit() succeeded.
    ~OutputFile();

    // Where the bytes go until Commit(), for writers that take a device (QImageWriter).
    QIODevice& Device() { return m_file; }
    // Throws lumidex::Error naming the file when the bytes cannot be written.
    void Write(const QByteArray& bytes);
    // Writes out and gives the file its name, replacing what held the name before.
    void Commit();
    // lumidex::Error "cannot write <path>: <cause>".
    [[noreturn]] void Fail(const QString& cause) const;

private:
    QString m_path;
    QString m_temporary;
    QFile m_file;
    Sync m_sync;
    bool m_committed = false;
};

// Writes `bytes` as the file `path`, as OutputFile does.
void WriteOutputFile(const QString& path, const QByteArray& bytes, OutputFile::Sync sync = OutputFile::Sync::ToDisk);

} // namespace lumidex::tool
