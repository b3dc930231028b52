// `new FILE`: makes an empty catalogue, and never touches a file that is already there.
#include "Commands.h"
#include "ToolSupport.h"

#include "DBEngine.h"
#include "EngineError.h"
#include "Locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumidex::tool {

namespace {

// Made when asked for, after main() installed the translation of the user's language.
CommandHelp Help()
{
    return {
        QStringLiteral("new"),
        QCoreApplication::translate("Companion", "FILE"),
        QCoreApplication::translate("Companion", "Makes FILE an empty catalogue, ready for 'lumidex-catalogue add' and for the window's\n"
            "File, Open. Refuses a FILE that already exists, whatever it holds. FILE may also be the\n"
            "address of a database on a PostgreSQL server (postgresql://...): the tables are then made\n"
            "in its schema, which must hold nothing yet.\n"
            "\n"
            "Options:\n"
            "  -h, --help   show this help")};
}

int CreateOnServer(const QString& address)
{
    DBEngine().CreateCatalogue(address);
    PrintOut(QCoreApplication::translate("Companion", "Made the empty catalogue %1").arg(Quoted(Locator(address).Shown())));
    return ExitOk;
}

int CreateEmpty(const QString& given)
{
    const Locator locator(given);
    if (locator.GetKind() == Locator::Kind::Server)
        return CreateOnServer(given);
    // The file itself, also when named by a file:// URL: the checks and the clean-up below are
    // about that file.
    const QString file = locator.FilePath();
    const QFileInfo info(file);
    if (info.exists() || info.isSymLink())
        return Fail(Help().name, QCoreApplication::translate("Companion", "%1 already exists; choose a new file name").arg(Quoted(file)));
    if (!info.absoluteDir().exists())
        return Fail(Help().name, QCoreApplication::translate("Companion", "cannot make %1: the folder %2 does not exist")
                                   .arg(Quoted(file), Quoted(info.absolutePath())));
    try {
        DBEngine().CreateCatalogue(file);
    } catch (const EngineError& error) {
        // The file did not exist a moment ago: whatever a failed creation left behind is ours.
        if (error.Number() != EngineErrorNumber::DatabaseExists) {
            QFile::remove(file);
            QFile::remove(file + QStringLiteral("-journal"));
        }
        throw;
    }
    PrintOut(QCoreApplication::translate("Companion", "Made the empty catalogue %1").arg(Quoted(QFileInfo(file).absoluteFilePath())));
    return ExitOk;
}

} // namespace

int RunNew(const QStringList& arguments)
{
    QCommandLineParser parser;
    if (const std::optional<int> exit = ParseCommand(parser, Help(), arguments, 1, 1))
        return *exit;
    const QString file = parser.positionalArguments().constFirst();
    // Qt's file classes would warn about an empty name on their own; say it once, plainly.
    if (file.isEmpty())
        return UsageError(Help().name, QCoreApplication::translate("Companion", "the file name is empty; name the catalogue to make"));
    return RunGuarded(Help().name, [&] { return CreateEmpty(file); });
}

} // namespace lumidex::tool
