// `sheet FILE OUTPUT [--name-like PATTERN] [--size N] [--columns C]`: a contact sheet of the stored
// thumbnails, as picture pages or as a gallery page. Reads the catalogue only.
#include "Commands.h"
#include "ContactSheet.h"
#include "RecordScan.h"
#include "RecordSelection.h"
#include "ToolSupport.h"

#include "DBEngine.h"
#include "Locator.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace lumidex::tool {

namespace {

// The --help text spells out this default and the limit below as plain digits, so a change to
// either has to be made there too.
constexpr int DefaultColumns = 6;
constexpr int MaxColumns = 50;
// The two option lines written out in Help() are padded by hand to this column: two spaces, the 11
// characters of "--columns C" and ten spaces make 23. SelectionOptionsHelp() gets the number so
// that its lines match them.
constexpr int OptionColumn = 23;  // where the texts of the options begin in --help

// Made when asked for, after main() installed the translation of the user's language.
CommandHelp Help()
{
    return {
        QStringLiteral("sheet"),
        QCoreApplication::translate("Companion", "FILE OUTPUT [--name PATTERN] [--size N] [--columns C]"),
        QCoreApplication::translate("Companion", "Makes a contact sheet of the thumbnails stored in the catalogue FILE, in record order,\n"
            "from the stored thumbnails alone (no picture is read):\n"
            "  OUTPUT.png or OUTPUT.jpg  a picture of the thumbnails in a grid, each with its file\n"
            "                            name, pixel size and size class under it; when they do not\n"
            "                            fit on one page of 8000 pixels, the first page is OUTPUT.png\n"
            "                            and the next ones OUTPUT-2.png, OUTPUT-3.png, ...\n"
            "  OUTPUT.html               a gallery page with the thumbnails embedded in it\n"
            "  OUTPUT (a folder)         OUTPUT/index.html with the thumbnails beside it as\n"
            "                            thumb<ID>.jpg (or .png)\n"
            "The gallery's captions give the name, folder, pixel size, size class and dates; it needs\n"
            "no script. Existing files of those names are replaced; a symlink of such a name is\n"
            "replaced too, and what it points to is left as it is.\n"
            "\n"
            "Options:\n")
            + SelectionOptionsHelp(OptionColumn)
            + QCoreApplication::translate("Companion", "  --columns C          thumbnails per row, 1 to 50 (default 6)\n"
                "  -h, --help           show this help")};
}

// Pictures goes to WritePictureSheets(); the other two share WriteGallery() and differ there only
// in the flag for embedding.
enum class SheetKind { Pictures, EmbeddedPage, Folder };

// Decides by the text after the last dot, in any letter case, without looking at the disk:
// "trip.JPG" gives Pictures, even if a folder of that name exists.
SheetKind KindOf(const QString& output)
{
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return SheetKind::Pictures;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return SheetKind::EmbeddedPage;
    // Also reached by unknown endings, so "sheet.gif" or "trip.2" names a folder.
    return SheetKind::Folder;
}

// A file's name; a server address whole in its shown form, since the text after its last '/'
// is a database name and parameters, a password among them.
QString PageTitle(const QString& catalogue)
{
    const Locator locator(catalogue);
    return locator.GetKind() == Locator::Kind::Server ? locator.Shown() : QFileInfo(locator.Shown()).fileName();
}

int MakeSheet(const QString& file, const QString& output, const RecordSelection& selection, int columns)
{
    const SheetKind kind = KindOf(output);
    // Checked before the catalogue is opened, so a wrong OUTPUT fails early. A path that does not
    // exist yet passes.
    if (kind == SheetKind::Folder && QFileInfo(output).exists() && !QFileInfo(output).isDir())
        return Fail(Help().name, QCoreApplication::translate("Companion", "%1 is a file; name a folder, or a file ending in .png, .jpg or .html")
                                   .arg(Quoted(output)));
    Database catalogue = DBEngine().OpenDatabase(file);
    Recordset records = catalogue.OpenRecordset(selection.QueryText());
    // The query narrows by size class only; the selection is handed over again because the name
    // pattern is not part of the query text.
    const std::vector<ScannedRecord> scanned = ScanRecords(records, selection);
    // Leaves before either writer runs, so a selection that matches nothing replaces no existing
    // output.
    if (scanned.empty())
        return Fail(Help().name, QCoreApplication::translate("Companion", "no record of %1 is chosen; nothing was written.").arg(Quoted(file)));
    if (kind == SheetKind::Pictures) {
        // The writers take the recordset along with the scanned list, so `records` has to stay
        // open until they return.
        const QStringList pages = WritePictureSheets(records, scanned, output, columns);
        PrintOut(QCoreApplication::translate("Companion", "Wrote %1 on %2:").arg(CountOf(qsizetype(scanned.size()), "thumbnail"),
                                                       CountOf(pages.size(), "page")));
        for (const QString& page : pages)
            PrintOut(QStringLiteral("  ") + Quoted(page));
        return ExitOk;
    }
    // The returned name is printed instead of OUTPUT, since for a folder the page is a file inside
    // it.
    const QString page = WriteGallery(records, scanned, output, columns, kind == SheetKind::EmbeddedPage, PageTitle(file));
    PrintOut(QCoreApplication::translate("Companion", "Wrote %1 to %2.").arg(CountOf(qsizetype(scanned.size()), "thumbnail"), Quoted(page)));
    return ExitOk;
}

} // namespace

// Both sets of options must be in the parser before ParseCommand() reads the arguments. The
// selection and the column count are checked before RunGuarded() starts the work, so a usage error
// never opens the catalogue.
int RunSheet(const QStringList& arguments)
{
    QCommandLineParser parser;
    const SelectionOptions selectionOptions(parser);
    const QCommandLineOption columnsOption(QStringLiteral("columns"), QStringLiteral("columns"), QStringLiteral("C"));
    parser.addOption(columnsOption);
    // Exactly two positional arguments are required, which is what at(0) and at(1) below rely on.
    if (const std::optional<int> exit = ParseCommand(parser, Help(), arguments, 2, 2))
        return *exit;
    RecordSelection selection;
    if (const std::optional<QString> problem = RecordSelection::Parse(parser, selectionOptions, selection))
        return UsageError(Help().name, *problem);
    int columns = DefaultColumns;
    if (parser.isSet(columnsOption)) {
        bool ok = false;
        columns = parser.value(columnsOption).toInt(&ok);
        // value() gives the last of repeated options, so "--columns 4 --columns 5" would pass as
        // 5; counting the values refuses it. "6.5" and an empty value fail in toInt(), 0 and 51
        // fail the range.
        if (!ok || columns < 1 || columns > MaxColumns || parser.values(columnsOption).size() > 1)
            return UsageError(Help().name, QCoreApplication::translate("Companion", "--columns %1: give one whole number from 1 to %2")
                                             .arg(parser.value(columnsOption), QString::number(MaxColumns)));
    }
    const QStringList positional = parser.positionalArguments();
    return RunGuarded(Help().name, [&] { return MakeSheet(positional.at(0), positional.at(1), selection, columns); });
}

} // namespace lumidex::tool
