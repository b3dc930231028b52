// Telling a file from a server, reading a file:// URL, and the shown form of a locator: libpq's
// own reading decides what is a password, not a splitting of ours or a general URL parser's.
#include "Locator.h"

#include "Failure.h"
#include "store/postgres/ServerLocator.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QFile>

namespace lumidex {

namespace {

const QLatin1StringView FileScheme("file://");

struct FileUrlReading {
    QString path;     // set when the URL names a local file
    QString problem;  // why it does not, otherwise
};

bool IsFileUrl(const QString& text)
{
    return text.startsWith(FileScheme, Qt::CaseInsensitive);
}

bool IsHexDigit(QChar c)
{
    return QStringView(u"0123456789abcdefABCDEF").contains(c);
}

// Every '%' starts two hex digits, so that no byte is guessed.
bool PercentEncodingIsWhole(QStringView text)
{
    for (qsizetype at = text.indexOf(u'%'); at >= 0; at = text.indexOf(u'%', at + 1)) {
        if (at + 2 >= text.size() || !IsHexDigit(text[at + 1]) || !IsHexDigit(text[at + 2]))
            return false;
    }
    return true;
}

// The URL without any user name or password before its host, as a message may show it.
QString WithoutUserInfo(const QString& text)
{
    const qsizetype hostEnd = text.indexOf(u'/', FileScheme.size());
    const qsizetype at = text.lastIndexOf(u'@', hostEnd < 0 ? -1 : hostEnd);
    return at < FileScheme.size() ? text : FileScheme + text.sliced(at + 1);
}

// file://HOST/PATH. The path's percent-encoding stands for the bytes of the file's name, which
// are then read as the system reads file names, so a name in any encoding the system can spell
// arrives whole, and one it cannot is refused rather than turned into another name.
FileUrlReading ReadFileUrl(const QString& text)
{
    const QStringView rest = QStringView(text).sliced(FileScheme.size());
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return {{}, QCoreApplication::translate("Engine", "it has no path after the host")};
    const QStringView host = rest.first(slash);
    if (host.contains(u'@'))
        return {{}, QCoreApplication::translate("Engine", "it holds a user name or password before its host")};
    if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0)
        return {{}, QCoreApplication::translate("Engine", "it names a file on another computer")};
    const QStringView encoded = rest.sliced(slash);
    // A file manager writes a '?' or '#' of a file's name as %3F or %23.
    if (encoded.contains(u'?') || encoded.contains(u'#'))
        return {{}, QCoreApplication::translate("Engine", "it holds a query or a fragment ('?' or '#')")};
    if (!PercentEncodingIsWhole(encoded))
        return {{}, QCoreApplication::translate("Engine", "a '%' in it is not followed by two hex digits")};
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded.toUtf8());
    if (bytes.contains('\0'))
        return {{}, QCoreApplication::translate("Engine", "it holds a zero byte (%00)")};
    const QString path = QFile::decodeName(bytes);
    if (QFile::encodeName(path) != bytes)
        return {{}, QCoreApplication::translate("Engine", "its name is not valid text in this system's encoding")};
    return {path, {}};
}

} // namespace

Locator::Kind Locator::GetKind() const
{
    return engine::pg::IsServerLocator(m_text) ? Kind::Server : Kind::File;
}

QString Locator::FilePath() const
{
    if (!IsFileUrl(m_text))
        return m_text;
    FileUrlReading reading = ReadFileUrl(m_text);
    if (!reading.path.isEmpty())
        return std::move(reading.path);
    engine::Raise(EngineErrorNumber::InvalidLocator,
                  QCoreApplication::translate("Engine", "The address '") + WithoutUserInfo(m_text) + QCoreApplication::translate("Engine", "' names no catalogue file on this computer: ")
                      + reading.problem + QCoreApplication::translate("Engine", ". Give the file's path, or a file:///... address of it."));
}

QString Locator::Shown() const
{
    if (IsFileUrl(m_text)) {
        FileUrlReading reading = ReadFileUrl(m_text);
        return reading.path.isEmpty() ? WithoutUserInfo(m_text) : std::move(reading.path);
    }
    return engine::pg::ShownLocator(m_text);
}

} // namespace lumidex
