// The program in German: the window's controls, menus and accessible texts, the message boxes its
// commands and failures raise, and the companion's and the program's help and messages, under
// LANG=de_DE.UTF-8. A text fails when it is one of the English source texts (names and numbers
// filled in or not), or when an English word is left in it once the names filled in are taken out.
// A C messages locale keeps the programs English whatever LANGUAGE asks, as the other tests rely on.
#include "CatalogueFixture.h"
#include "PictureFactory.h"
#include "Translations.h"
#include "WindowHarness.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

using namespace lumidex;

namespace {

// Words of English that German text does not hold ("Name", "Server" and "was" are German too).
const QStringList EnglishWords{
    QStringLiteral("the"),     QStringLiteral("is"),       QStringLiteral("are"),     QStringLiteral("not"),
    QStringLiteral("cannot"),  QStringLiteral("file"),     QStringLiteral("files"),   QStringLiteral("record"),
    QStringLiteral("records"), QStringLiteral("catalogue"), QStringLiteral("picture"), QStringLiteral("pictures"),
    QStringLiteral("thumbnail"), QStringLiteral("thumbnails"), QStringLiteral("size"), QStringLiteral("image"),
    QStringLiteral("with"),    QStringLiteral("which"),    QStringLiteral("this"),    QStringLiteral("there"),
    QStringLiteral("of"),      QStringLiteral("to"),       QStringLiteral("and"),     QStringLiteral("or"),
    QStringLiteral("be"),      QStringLiteral("been"),     QStringLiteral("has"),     QStringLiteral("have"),
    QStringLiteral("show"),    QStringLiteral("select"),   QStringLiteral("store"),   QStringLiteral("delete"),
    QStringLiteral("first"),   QStringLiteral("last"),     QStringLiteral("next"),    QStringLiteral("previous"),
    QStringLiteral("exit"),    QStringLiteral("about"),    QStringLiteral("compact"), QStringLiteral("database"),
    QStringLiteral("width"),   QStringLiteral("height"),   QStringLiteral("date"),    QStringLiteral("pixels"),
    QStringLiteral("folder"),  QStringLiteral("usage"),    QStringLiteral("options"), QStringLiteral("help"),
    QStringLiteral("command"), QStringLiteral("commands"), QStringLiteral("address"), QStringLiteral("open")};

// The text of a <source> or <translation>, whose carriage returns lupdate writes as <byte> elements.
QString ElementText(QXmlStreamReader& reader)
{
    QString text;
    const QStringView end = reader.name();
    const QString endName = end.toString();
    while (reader.readNext() != QXmlStreamReader::EndElement || reader.name() != endName) {
        if (reader.isCharacters())
            text += reader.text();
        else if (reader.isStartElement() && reader.name() == QLatin1String("byte"))
            text += QChar(reader.attributes().value(QLatin1String("value")).mid(1).toUShort(nullptr, 16));
        if (reader.atEnd())
            break;
    }
    return text;
}

struct Message {
    QString source;
    QString german;
};

// Every source text of the translation with its German.
std::vector<Message> Messages(const QString& tsFile)
{
    QFile file(tsFile);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(tsFile));
    QXmlStreamReader reader(&file);
    std::vector<Message> messages;
    QString source;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("source"))
            source = ElementText(reader);
        else if (reader.name() == QLatin1String("translation"))
            messages.push_back({source, ElementText(reader)});
    }
    return messages;
}

// Each English source text whose German differs from it, as a pattern that finds it with anything
// filled into its %1-style places; texts of placeholders and punctuation only are left out, as
// they say nothing in either language.
std::vector<QRegularExpression> EnglishSources(const std::vector<Message>& messages)
{
    std::vector<QRegularExpression> patterns;
    for (const auto& [source, german] : messages) {
        QString words = source;
        words.remove(QRegularExpression(QStringLiteral("%\\d+")));
        if (german == source || !words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
            continue;
        QStringList pieces = source.trimmed().split(QRegularExpression(QStringLiteral("%\\d+")));
        for (QString& piece : pieces)
            piece = QRegularExpression::escape(piece);
        // Whole words only: "All" is not found in "Alle", nor "catalogue" in "lumidex-catalogue".
        patterns.emplace_back(QStringLiteral("(?<![\\w-])") + pieces.join(QStringLiteral(".*")) + QStringLiteral("(?![\\w-])"),
                              QRegularExpression::DotMatchesEverythingOption);
    }
    return patterns;
}

// The %1-style places of a text, sorted, and its access-key markers ("&&" is a plain "&").
QStringList Places(const QString& text)
{
    QStringList places;
    static const QRegularExpression place(QStringLiteral("%\\d+"));
    for (const QRegularExpressionMatch& match : place.globalMatch(text))
        places.append(match.captured());
    places.sort();
    const qsizetype keys = QString(text).remove(QStringLiteral("&&")).count(u'&');
    places.append(QStringLiteral("&").repeated(keys));
    return places;
}

// The text without what was filled into it from outside: paths, addresses, file patterns and
// quoted names.
QString WithoutNames(QString text)
{
    static const QRegularExpression names(QStringLiteral(
        "[a-z]+://\\S*|(?:[.\\w-]*/[^\\s'\"“”„]*)+|\\*\\.\\w+|'[^']*'|\"[^\"]*\"|„[^“]*“"));
    return text.remove(names);
}

// One command or failure of the window, driven in a folder of its own.
using Step = std::function<void(test::WindowHarness&, const QString& dir)>;

} // namespace

Q_DECLARE_METATYPE(Step)

class GermanTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTextTranslatedWithItsPlaces();
    void controlsAndMenus();
    void messageBoxes_data();
    void messageBoxes();
    void thumbnailGrid();
    void namesShowAsTheyAre();
    void statusTextsAndNumbers();
    void programHelp_data();
    void programHelp();
    void englishOverride();

private:
    // Fails the test with the text and why, when `text` is left in English.
    void VerifyGerman(const QString& what, const QString& text) const;
    static QProcessEnvironment German();
    QString Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) const;

    std::vector<Message> m_messages;
    std::vector<QRegularExpression> m_english;
    QTemporaryDir m_dir;
};

void GermanTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(qEnvironmentVariable("LANG"), QStringLiteral("de_DE.UTF-8"));
    InstallTranslations(*QCoreApplication::instance(), QStringLiteral(LUMIDEX_QM_DIR));
    m_messages = Messages(QStringLiteral(LUMIDEX_TS_FILE));
    m_english = EnglishSources(m_messages);
    QVERIFY(m_english.size() > 300);
    // The test itself must catch English: a text of the window's, untranslated.
    QVERIFY(std::any_of(m_english.begin(), m_english.end(), [](const QRegularExpression& p) {
        return p.match(QStringLiteral("The file \"/x.mdb\" is not a database.")).hasMatch();
    }));
}

// A translation that lost a name's place, or gained one, would show the wrong name or a bare %2;
// one without its access key would leave a button the keyboard cannot reach.
void GermanTest::everyTextTranslatedWithItsPlaces()
{
    for (const auto& [source, german] : m_messages) {
        QVERIFY2(!german.isEmpty(), qPrintable(QStringLiteral("no German for: ") + source));
        QVERIFY2(Places(german) == Places(source), qPrintable(source + QStringLiteral(" -> ") + german));
    }
}

void GermanTest::VerifyGerman(const QString& what, const QString& text) const
{
    QVERIFY2(!text.trimmed().isEmpty(), qPrintable(what + QStringLiteral(": empty")));
    // A source of one word might be a name filled in; it is looked for outside the names.
    const QString outsideNames = WithoutNames(text);
    for (const QRegularExpression& english : m_english) {
        const bool oneWord = !english.pattern().contains(u' ');
        QVERIFY2(!english.match(oneWord ? outsideNames : text).hasMatch(),
                 qPrintable(QStringLiteral("%1 is English: %2 (source %3)").arg(what, text, english.pattern())));
    }
    const QString words = outsideNames.toLower();
    for (const QString& word : EnglishWords)
        QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word))),
                 qPrintable(QStringLiteral("%1 holds the English word '%2': %3").arg(what, word, text)));
}

void GermanTest::controlsAndMenus()
{
    test::WindowHarness ui;
    VerifyGerman(QStringLiteral("the caption"), ui.window().windowTitle());
    // Qt's own parts (qt_menubar_ext_button, ...) show no text of the program's.
    for (const auto* button : ui.window().findChildren<QAbstractButton*>())
        if (!button->objectName().startsWith(QLatin1String("qt_")))
            VerifyGerman(button->objectName(), button->text());
    for (const auto* frame : ui.window().findChildren<QGroupBox*>())
        if (!frame->title().isEmpty())
            VerifyGerman(frame->objectName(), frame->title());
    for (const auto* label : ui.window().findChildren<QLabel*>())
        if (!label->text().isEmpty())
            VerifyGerman(label->objectName(), label->text());
    for (const QAction* menu : ui.window().menuBar()->actions()) {
        VerifyGerman(QStringLiteral("menu"), menu->text());
        if (menu->menu())
            for (const QAction* item : menu->menu()->actions())
                if (!item->isSeparator())
                    VerifyGerman(item->objectName(), item->text());
    }
    // What a screen reader says.
    for (const auto* widget : ui.window().findChildren<QWidget*>()) {
        if (!widget->accessibleName().isEmpty())
            VerifyGerman(widget->objectName() + QStringLiteral(" (accessible name)"), widget->accessibleName());
        if (!widget->accessibleDescription().isEmpty())
            VerifyGerman(widget->objectName() + QStringLiteral(" (accessible description)"), widget->accessibleDescription());
    }
}

void GermanTest::messageBoxes_data()
{
    QTest::addColumn<Step>("step");
    const auto openFile = [](const QString& name, const QByteArray& content) {
        return Step([name, content](test::WindowHarness& ui, const QString& dir) {
            const QString path = dir + u'/' + name;
            if (!content.isNull())
                QVERIFY(test::WriteBytes(path, content));
            ui.open(path);
        });
    };
    QTest::newRow("about") << Step([](test::WindowHarness& ui, const QString&) {
        ui.control<QAction>("mnuAbout")->trigger();
    });
    QTest::newRow("not a database") << openFile(QStringLiteral("notes.mdb"), QByteArray("not a catalogue\n"));
    QTest::newRow("empty file") << openFile(QStringLiteral("empty.mdb"), QByteArray(""));
    QTest::newRow("missing file") << openFile(QStringLiteral("gone.mdb"), QByteArray());
    QTest::newRow("folder") << Step([](test::WindowHarness& ui, const QString& dir) { ui.open(dir); });
    QTest::newRow("server address that is not one") << Step([](test::WindowHarness& ui, const QString&) {
        ui.prompts.QueuePrompt(QStringLiteral("nonsense"));
        ui.control<QAction>("mnuFileOpenServer")->trigger();
    });
    QTest::newRow("no server answers") << Step([](test::WindowHarness& ui, const QString&) {
        ui.open(QStringLiteral("postgresql://lumidex@127.0.0.1:1/catalogue"));
    });
    QTest::newRow("a picture that is not one") << Step([](test::WindowHarness& ui, const QString& dir) {
        ui.open(test::MakeCatalogue(dir + QStringLiteral("/c.mdb"), test::NumberedRecords(2)));
        QVERIFY(test::WriteBytes(dir + QStringLiteral("/fake.jpg"), QByteArray("no picture at all")));
        ui.choosePicture(dir + QStringLiteral("/fake.jpg"));
    });
    QTest::newRow("a size that is no number") << Step([](test::WindowHarness& ui, const QString& dir) {
        ui.open(test::MakeCatalogue(dir + QStringLiteral("/c.mdb"), test::NumberedRecords(2)));
        ui.choosePicture(test::WritePicture(dir + QStringLiteral("/p.jpg"), {40, 30}));
        ui.typeStoreSize(QStringLiteral("big"));
        ui.click("cmdStore");
    });
    QTest::newRow("a picture gone before it is stored") << Step([](test::WindowHarness& ui, const QString& dir) {
        ui.open(test::MakeCatalogue(dir + QStringLiteral("/c.mdb"), test::NumberedRecords(2)));
        ui.choosePicture(test::WritePicture(dir + QStringLiteral("/p.jpg"), {40, 30}));
        QVERIFY(QFile::remove(dir + QStringLiteral("/p.jpg")));
        ui.click("cmdStore");
    });
    QTest::newRow("a catalogue gone before a delete") << Step([](test::WindowHarness& ui, const QString& dir) {
        ui.open(test::MakeCatalogue(dir + QStringLiteral("/c.mdb"), test::NumberedRecords(2)));
        QVERIFY(QFile::remove(dir + QStringLiteral("/c.mdb")));
        ui.click("cmdDelete");
    });
    QTest::newRow("a catalogue gone before Delete All") << Step([](test::WindowHarness& ui, const QString& dir) {
        ui.open(test::MakeCatalogue(dir + QStringLiteral("/c.mdb"), test::NumberedRecords(2)));
        QVERIFY(QFile::remove(dir + QStringLiteral("/c.mdb")));
        ui.click("cmdDeleteAll");
    });
}

void GermanTest::messageBoxes()
{
    QFETCH(Step, step);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    test::WindowHarness ui;
    step(ui, dir.path());
    const std::vector<test::ShownMessage> shown = ui.prompts.TakeMessages();
    QVERIFY(!shown.empty());
    for (const test::ShownMessage& message : shown) {
        VerifyGerman(QStringLiteral("message"), message.text);
        VerifyGerman(QStringLiteral("caption"), message.caption);
    }
    for (const test::DialogShown& dialog : ui.prompts.Dialogs())
        VerifyGerman(QStringLiteral("file filter"), dialog.filter);
    for (const test::PromptShown& prompt : ui.prompts.PromptsShown()) {
        VerifyGerman(QStringLiteral("prompt"), prompt.prompt);
        VerifyGerman(QStringLiteral("prompt title"), prompt.title);
    }
}

// The grid's window: its caption, its label and what a screen reader hears of it and its tiles.
void GermanTest::thumbnailGrid()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    test::WindowHarness ui;
    ui.open(test::MakeCatalogue(dir.filePath(QStringLiteral("c.mdb")), test::NumberedRecords(3)));
    ui.control<QAction>("mnuViewGrid")->trigger();
    QWidget* grid = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmThumbnailGrid"))
            grid = top;
    QVERIFY(grid);
    VerifyGerman(QStringLiteral("the grid's caption"), grid->windowTitle());
    for (const auto* label : grid->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            VerifyGerman(label->objectName(), label->text());
    for (const auto* widget : grid->findChildren<QWidget*>())
        if (!widget->accessibleName().isEmpty())
            VerifyGerman(widget->objectName() + QStringLiteral(" (accessible name)"), widget->accessibleName());
    auto* tiles = grid->findChild<QAbstractItemView*>(QStringLiteral("lstThumbnailGrid"));
    QVERIFY(tiles);
    const QModelIndex first = tiles->model()->index(0, 0);
    QTRY_VERIFY(!first.data(Qt::AccessibleDescriptionRole).toString().isEmpty());
    VerifyGerman(QStringLiteral("a tile's description"), first.data(Qt::AccessibleDescriptionRole).toString());
    QVERIFY(ui.prompts.TakeMessages().empty());
    grid->close();
}

// A name holding %1-style places is shown as it is in the German messages too.
void GermanTest::namesShowAsTheyAre()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    test::WindowHarness ui;
    const QString path = dir.filePath(QStringLiteral("%2 Notizen %1.mdb"));
    QVERIFY(test::WriteBytes(path, QByteArray("no catalogue\n")));
    ui.open(path);
    const QStringList shown = ui.messages();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(path), qPrintable(shown[0]));
    VerifyGerman(QStringLiteral("message"), shown[0]);
    const QString tool = Run(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("check"), path}, German());
    QVERIFY2(tool.contains(path) && tool.contains(QStringLiteral("KEIN KATALOG")), qPrintable(tool));
}

// The status panel in German, and numbers and dates in the locale's own forms.
void GermanTest::statusTextsAndNumbers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    test::WindowHarness ui;
    const QString catalogue = test::MakeCatalogue(dir.filePath(QStringLiteral("c.mdb")), test::NumberedRecords(3, {60, 100}));
    ui.open(catalogue);
    QVERIFY(ui.prompts.TakeMessages().empty());
    VerifyGerman(QStringLiteral("lblMessage"), ui.message());
    // The file is over a thousand bytes: its size is grouped with the German separator.
    QVERIFY2(ui.message().contains(QRegularExpression(QStringLiteral("\\d\\.\\d{3}$"))), qPrintable(ui.message()));
    QCOMPARE(ui.counter(), QStringLiteral("1/3"));
    QCOMPARE(ui.entries("lstThumbnailSize").value(0), QStringLiteral("Alle"));
    // "Alle" still chooses every record.
    ui.filter("lstImageName", QStringLiteral("Alle"), "cmdSelectImage");
    QVERIFY(ui.prompts.TakeMessages().empty());
    QCOMPARE(ui.counter(), QStringLiteral("1/3"));
    ui.click("cmdCompactDatabase");
    QVERIFY(ui.prompts.TakeMessages().empty());
    VerifyGerman(QStringLiteral("lblMessage after compacting"), ui.message());
}

QProcessEnvironment GermanTest::German()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

QString GermanTest::Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) const
{
    QProcess process;
    QProcessEnvironment withRuntime = environment;
    // Else Qt says on stderr, in English, that it made one up.
    withRuntime.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    process.setProcessEnvironment(withRuntime);
    process.setWorkingDirectory(m_dir.path());
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        qFatal("%s did not finish", qPrintable(program));
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

void GermanTest::programHelp_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    const QString tool = QStringLiteral(LUMIDEX_CATALOGUE_TOOL);
    QTest::newRow("lumidex --help") << QStringLiteral(LUMIDEX_PROGRAM) << QStringList{QStringLiteral("--help")};
    QTest::newRow("lumidex, two catalogues") << QStringLiteral(LUMIDEX_PROGRAM) << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("companion --help") << tool << QStringList{QStringLiteral("--help")};
    QTest::newRow("companion, unknown command") << tool << QStringList{QStringLiteral("frobnicate")};
    for (const char* command : {"new", "add", "list", "check", "export", "stale", "refresh", "sheet", "copy"}) {
        const QString name = QString::fromLatin1(command);
        QTest::addRow("%s --help", command) << tool << QStringList{name, QStringLiteral("--help")};
        QTest::addRow("%s without arguments", command) << tool << QStringList{name};
    }
    QTest::newRow("check of a missing file") << tool << QStringList{QStringLiteral("check"), QStringLiteral("gone.mdb")};
    QTest::newRow("list of a file that is no catalogue") << tool << QStringList{QStringLiteral("list"), QStringLiteral(LUMIDEX_TS_FILE)};
    QTest::newRow("add at a size that is no number")
        << tool << QStringList{QStringLiteral("add"), QStringLiteral("c.mdb"), QStringLiteral("--size"), QStringLiteral("big"), QStringLiteral(".")};
}

// Every line but the command's own words: its name, options and the placeholders they take.
void GermanTest::programHelp()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const QString shown = Run(program, arguments, German());
    static const QRegularExpression ownWords(QStringLiteral(
        "lumidex(-catalogue)?|--?[\\w-]+|\\b(new|add|list|check|export|stale|refresh|sheet|copy|frobnicate|big)\\b|"
        "\\b[A-Z_]{1,}\\b|<[^>]*>"));
    const QStringList lines = shown.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    for (const QString& line : lines) {
        QString words = line;
        words.remove(ownWords);
        if (words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
            VerifyGerman(arguments.join(u' '), words);
    }
}

// LC_ALL=C.UTF-8 speaks English even when LANGUAGE asks for German: the tests' own setting.
void GermanTest::englishOverride()
{
    QProcessEnvironment environment = German();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de_DE:de"));
    const QString shown = Run(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("--help")}, environment);
    QVERIFY2(shown.startsWith(QStringLiteral("Usage: lumidex-catalogue COMMAND")), qPrintable(shown));
    QVERIFY(Run(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("--help")}, German()).startsWith(QStringLiteral("Aufruf:")));
}

QTEST_MAIN(GermanTest)
#include "tst_german.moc"
