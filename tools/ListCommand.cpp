// `list FILE [--name TEXT] [--size N] [--json]`: the records in record order, one line each (a
// control character in a name written as an escape, so one record stays one line), or a JSON
// array. The name and size narrow the record layer's query (RecordListQuery), which quotes the
// name and takes the size as a parsed number, so no argument can change the query.
#include "Commands.h"
#include "NameText.h"
#include "ToolSupport.h"

#include "DBEngine.h"
#include "RecordSource.h"
#include "ThumbnailRules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>

#include <cstdio>

namespace lumidex::tool {

namespace {

// Made when asked for, after main() installed the translation of the user's language.
CommandHelp Help()
{
    return {
        QStringLiteral("list"),
        QCoreApplication::translate("Companion", "FILE [--name TEXT] [--size N] [--json]"),
        QCoreApplication::translate("Companion", "Shows the records of the catalogue FILE in record order, one line each: ID, size class,\n"
            "width x height, image date, thumbnail date, image name.\n"
            "\n"
            "Options:\n"
            "  --name TEXT  only the records whose image name is exactly TEXT\n"
            "  --size N     only the records of size class N\n"
            "  --json       a JSON array of objects instead, one per record\n"
            "  -h, --help   show this help")};
}

QString DayText(const QVariant& value)
{
    const QDateTime date = value.toDateTime();
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
}

QString NumberText(const QVariant& value)
{
    return value.isValid() ? QString::number(value.toLongLong()) : QStringLiteral("-");
}

QString RecordLine(const Recordset& images)
{
    return QStringLiteral("%1  %2  %3  %4  %5  %6")
        .arg(images.Key(), 6)
        .arg(NumberText(images.FieldValue(QStringLiteral("ThumbnailSize"))), 5)
        .arg(NumberText(images.FieldValue(QStringLiteral("ImageWidth"))) + QLatin1Char('x') +
                 NumberText(images.FieldValue(QStringLiteral("ImageHeight"))),
             -11)
        .arg(DayText(images.FieldValue(QStringLiteral("ImageDate"))),
             DayText(images.FieldValue(QStringLiteral("ThumbnailDate"))),
             PrintableName(images.FieldValue(QStringLiteral("ImageName")).toString()));
}

QJsonValue JsonValue(const QVariant& value)
{
    if (!value.isValid())
        return QJsonValue::Null;
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODate);
    return QJsonValue::fromVariant(value);
}

QByteArray RecordJson(const Recordset& images)
{
    QJsonObject object{{QStringLiteral("ID"), images.Key()}};
    for (const char* column : {"ImageName", "ImageHeight", "ImageWidth", "ImageDate", "ThumbnailDate", "ThumbnailSize"})
        object.insert(QLatin1String(column), JsonValue(images.FieldValue(QLatin1String(column))));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Streams the array record by record, so a large catalogue is never held in memory.
int ListRecords(const QString& file, const QString& query, bool json)
{
    Database catalogue = DBEngine().OpenDatabase(file);
    Recordset images = catalogue.OpenRecordset(query);
    if (json)
        std::fputs("[", stdout);
    if (images.RecordCount() > 0) {
        bool first = true;
        for (images.MoveFirst(); !images.AtEOF(); images.MoveNext()) {
            if (json) {
                std::fputs(first ? "\n" : ",\n", stdout);
                std::fputs(RecordJson(images).constData(), stdout);
            } else {
                PrintOut(RecordLine(images));
            }
            first = false;
        }
    }
    if (json)
        std::fputs("\n]\n", stdout);
    std::fflush(stdout);
    return ExitOk;
}

} // namespace

int RunList(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption nameOption(QStringLiteral("name"), QCoreApplication::translate("Companion", "image name"), QStringLiteral("TEXT"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QCoreApplication::translate("Companion", "size class"), QStringLiteral("N"));
    const QCommandLineOption jsonOption(QStringLiteral("json"), QCoreApplication::translate("Companion", "JSON output"));
    parser.addOptions({nameOption, sizeOption, jsonOption});
    if (const std::optional<int> exit = ParseCommand(parser, Help(), arguments, 1, 1))
        return *exit;

    std::optional<qint16> sizeClass;
    if (parser.isSet(sizeOption)) {
        // Any stored size class can be listed, also one the companion itself would not store.
        sizeClass = SizeClassFromText(parser.value(sizeOption), QLocale::c());
        if (!sizeClass)
            return UsageError(Help().name, QCoreApplication::translate("Companion", "--size %1: not a whole number from -32768 to 32767")
                                             .arg(parser.value(sizeOption)));
    }
    const std::optional<QString> name =
        parser.isSet(nameOption) ? std::optional<QString>(parser.value(nameOption)) : std::nullopt;
    const QString file = parser.positionalArguments().constFirst();
    return RunGuarded(Help().name, [&] { return ListRecords(file, RecordListQuery(name, sizeClass), parser.isSet(jsonOption)); });
}

} // namespace lumidex::tool
