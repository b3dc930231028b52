// `export FILE DIR`: writes every stored thumbnail to DIR as "<ID>-<picture's name>-<size>.<ext>".
// The ID makes each name unique; the picture's name is reduced to safe characters, so that no
// stored name (with separators, "..", or control characters) can place a file outside DIR.
#include "Commands.h"
#include "NameText.h"
#include "OutputFile.h"
#include "ToolSupport.h"

#include "DBEngine.h"
#include "LumidexError.h"
#include "RecordSource.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QImageReader>

namespace lumidex::tool {

namespace {

// Keeps a file name within the 255-byte limit even when every character takes 3 bytes in UTF-8.
constexpr qsizetype MaxBaseNameLength = 60;

// Made when asked for, after main() installed the translation of the user's language.
CommandHelp Help()
{
    return {
        QStringLiteral("export"),
        QCoreApplication::translate("Companion", "FILE DIR"),
        QCoreApplication::translate("Companion", "Writes the thumbnail of every record of the catalogue FILE into the folder DIR (made if\n"
            "missing) as a picture file named <ID>-<picture name>-<size class>.<jpg|png>, so that\n"
            "every record gives its own file. A file of that name in DIR is replaced; so is a symlink\n"
            "of that name, and what it points to is left as it is.\n"
            "\n"
            "Options:\n"
            "  -h, --help   show this help")};
}

// The stored picture's file name without folder or extension; stored names may come from
// Windows, so both separators end a folder.
QString SafeBaseName(const QString& imageName)
{
    QString base = imageName.mid(std::max(imageName.lastIndexOf(QLatin1Char('/')), imageName.lastIndexOf(QLatin1Char('\\'))) + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base.truncate(dot);
    for (QChar& c : base) {
        if (!c.isLetterOrNumber() && !QStringLiteral("-_.+,()").contains(c))
            c = QLatin1Char('_');
    }
    base.truncate(MaxBaseNameLength);
    return base.isEmpty() ? QStringLiteral("picture") : base;
}

QString Extension(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("png");
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    return format.isEmpty() ? QStringLiteral("bin") : QString::fromLatin1(format);
}

int ExportThumbnails(const QString& file, const QString& folder)
{
    Database catalogue = DBEngine().OpenDatabase(file);
    Recordset images = catalogue.OpenRecordset(RecordSourceQuery(std::nullopt, std::nullopt));
    const QDir target(folder);
    if (!target.mkpath(QStringLiteral(".")))
        throw Error(0, QCoreApplication::translate("Companion", "cannot make the folder %1").arg(Quoted(folder)));

    qsizetype written = 0;
    QStringList withoutThumbnail;
    if (images.RecordCount() > 0) {
        for (images.MoveFirst(); !images.AtEOF(); images.MoveNext()) {
            const QByteArray bytes = images.FieldValue(QStringLiteral("ThumbnailImage")).toByteArray();
            const QString imageName = images.FieldValue(QStringLiteral("ImageName")).toString();
            if (bytes.isEmpty()) {
                withoutThumbnail.append(QCoreApplication::translate("Companion", "  record %1 (%2) has no thumbnail")
                                            .arg(QString::number(images.Key()), PrintableName(imageName)));
                continue;
            }
            const QString name = QStringLiteral("%1-%2-%3.%4")
                                     .arg(images.Key())
                                     .arg(SafeBaseName(imageName))
                                     .arg(images.FieldValue(QStringLiteral("ThumbnailSize")).toLongLong())
                                     .arg(Extension(bytes));
            WriteOutputFile(target.filePath(name), bytes);
            ++written;
        }
    }
    PrintOut(QCoreApplication::translate("Companion", "Wrote %1 to %2.").arg(CountOf(written, "thumbnail"), Quoted(target.absolutePath())));
    for (const QString& line : withoutThumbnail)
        PrintOut(line);
    return ExitOk;
}

} // namespace

int RunExport(const QStringList& arguments)
{
    QCommandLineParser parser;
    if (const std::optional<int> exit = ParseCommand(parser, Help(), arguments, 2, 2))
        return *exit;
    const QStringList positional = parser.positionalArguments();
    return RunGuarded(Help().name, [&] { return ExportThumbnails(positional.at(0), positional.at(1)); });
}

} // namespace lumidex::tool
