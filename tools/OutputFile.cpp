// Output files written beside their name and renamed into place.
#include "OutputFile.h"
#include "ToolSupport.h"

#include "LumidexError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace lumidex::tool {

namespace {

constexpr int NameAttempts = 100;
// Of the name's characters in the temporary name: up to 4 bytes each, the whole stays within
// the 255 bytes a name may have.
constexpr qsizetype NameCharactersKept = 48;

QString SystemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

} // namespace

OutputFile::OutputFile(QString path, Sync sync) : m_path(std::move(path)), m_sync(sync)
{
    const QFileInfo destination(m_path);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        // A dot first, so that a listing of the folder does not show a file left by a kill.
        const QString name = QLatin1Char('.') + destination.fileName().left(NameCharactersKept) + QLatin1Char('.')
                             + QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".tmp");
        const QString temporary = destination.dir().filePath(name);
        const int descriptor = ::open(QFile::encodeName(temporary).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0)
            Fail(SystemError(errno));
        if (!m_file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            ::unlink(QFile::encodeName(temporary).constData());
            Fail(m_file.errorString());
        }
        m_temporary = temporary;
        return;
    }
    Fail(QCoreApplication::translate("Companion", "no temporary name is free in its folder"));
}

OutputFile::~OutputFile()
{
    if (m_committed || m_temporary.isEmpty())
        return;
    m_file.close();
    ::unlink(QFile::encodeName(m_temporary).constData());
}

void OutputFile::Write(const QByteArray& bytes)
{
    if (m_file.write(bytes) != bytes.size())
        Fail(m_file.errorString());
}

void OutputFile::Commit()
{
    if (!m_file.flush())
        Fail(m_file.errorString());
    if (m_sync == Sync::ToDisk && ::fsync(m_file.handle()) != 0)
        Fail(SystemError(errno));
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        Fail(m_file.errorString());
    // rename() replaces whatever holds the name, a symlink included, without following it.
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0)
        Fail(SystemError(errno));
    m_committed = true;
}

void OutputFile::Fail(const QString& cause) const
{
    throw Error(0, QCoreApplication::translate("Companion", "cannot write %1: %2").arg(Quoted(m_path), cause));
}

void WriteOutputFile(const QString& path, const QByteArray& bytes, OutputFile::Sync sync)
{
    OutputFile file(path, sync);
    file.Write(bytes);
    file.Commit();
}

} // namespace lumidex::tool
