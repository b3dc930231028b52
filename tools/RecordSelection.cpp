// Name patterns and the size-class query of `stale` and `sheet`.
#include "RecordSelection.h"

#include "RecordSource.h"
#include "ThumbnailRules.h"

#include <QCoreApplication>
#include <QLocale>

namespace lumidex::tool {

namespace {

// The set that starts at `pattern[open]` ('['), as an expression; nullopt when no ']' closes it.
std::optional<QString> CharacterSet(const QString& pattern, qsizetype open, qsizetype& close)
{
    qsizetype at = open + 1;
    QString set = QStringLiteral("[");
    // Both spellings of negation become the expression's ^, so [!abc] and [^abc] give the same
    // set.
    if (at < pattern.size() && (pattern[at] == QLatin1Char('!') || pattern[at] == QLatin1Char('^'))) {
        set += QLatin1Char('^');
        ++at;
    }
    // A ']' first in the set stands for itself, as in the shell.
    for (bool first = true; at < pattern.size(); ++at, first = false) {
        const QChar c = pattern[at];
        // The bracket closes the set only after at least one member: []a] is the set of ] and a,
        // while [] alone stays unclosed. The position goes back through close so that the caller
        // can resume behind the set.
        if (c == QLatin1Char(']') && !first) {
            close = at;
            return set + QLatin1Char(']');
        }
        // These characters have a meaning of their own inside an expression's set, so [[] becomes
        // [\[]. A hyphen is passed on bare, which is what makes [a-z] a range.
        if (c == QLatin1Char('\\') || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('^'))
            set += QLatin1Char('\\');
        set += c;
    }
    return std::nullopt;
}

} // namespace

// Translates the pattern piece by piece into one anchored expression: a?[!b]*.jpg becomes
// \A(?:a.[^b].*\.jpg)\z. The result is nullopt when a set is not closed or the expression does not
// compile.
std::optional<QRegularExpression> NamePattern(const QString& pattern)
{
    // The anchors make the whole name match, not a part of it. The closing \z, unlike $, does not
    // accept a line break left over at the end.
    QString expression = QStringLiteral("\\A(?:");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        qsizetype close = -1;
        if (c == QLatin1Char('*')) {
            expression += QLatin1String(".*");
        } else if (c == QLatin1Char('?')) {
            expression += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            const std::optional<QString> set = CharacterSet(pattern, i, close);
            if (!set)
                return std::nullopt;
            expression += *set;
            // Stops on the closing bracket; the loop's own increment then moves past it.
            i = close;
        } else {
            expression += QRegularExpression::escape(QString(c));
        }
    }
    expression += QLatin1String(")\\z");
    // Without this option the dot would not match a line break, which a file name may contain.
    QRegularExpression compiled(expression, QRegularExpression::DotMatchesEverythingOption);
    // A closed set can still be invalid, such as [z-a] with its range reversed.
    if (!compiled.isValid())
        return std::nullopt;
    compiled.optimize();
    return compiled;
}

// Has to run before the parser processes the arguments, since Parse reads the values of these same
// options back from it.
SelectionOptions::SelectionOptions(QCommandLineParser& parser)
{
    parser.addOptions({nameLike, name, size});
}

QString SelectionOptionsHelp(int column)
{
    const auto option = [column](const QString& spelling, const QStringList& lines) {
        QString text;
        // Only the first line carries the spelling; the others are indented by the same column so
        // that the descriptions line up. A spelling wider than the column is not cut, it pushes
        // its text to the right.
        for (qsizetype i = 0; i < lines.size(); ++i)
            text += (i == 0 ? (QStringLiteral("  ") + spelling).leftJustified(column) : QString(column, u' '))
                    + lines[i] + u'\n';
        return text;
    };
    return option(QCoreApplication::translate("Companion", "--name-like PATTERN"),
                  {QCoreApplication::translate("Companion", "only records whose whole name matches: * any characters (also /),"),
                   QCoreApplication::translate("Companion", "? one character, [abc] or [a-z] one of a set, [!abc] none of them;"),
                   QCoreApplication::translate("Companion", "write [[] [*] [?] for the characters themselves")})
           + option(QCoreApplication::translate("Companion", "--name PATTERN"),
                    {QCoreApplication::translate("Companion", "the old spelling of --name-like, still a pattern here; deprecated,"),
                     QCoreApplication::translate("Companion", "as 'list --name' takes the exact name: write --name-like instead")})
           + option(QCoreApplication::translate("Companion", "--size N"), {QCoreApplication::translate("Companion", "only the records of size class N")});
}

QString RecordSelection::QueryText() const
{
    // The name is matched here, by pattern, so only the size class narrows the query.
    return RecordSourceQuery(std::nullopt, m_sizeClass);
}

bool RecordSelection::NameMatches(const QString& imageName) const
{
    // Without a pattern every name is accepted.
    return !m_name || m_name->match(imageName).hasMatch();
}

// Returns the message to show, or nullopt when the options were understood. After a message the
// selection may be half filled: a rejected pattern leaves m_name empty, which NameMatches takes as
// no restriction, so the selection must not be used then.
std::optional<QString> RecordSelection::Parse(const QCommandLineParser& parser, const SelectionOptions& options,
                                              RecordSelection& selection)
{
    // Both spellings are pooled, so one of each is refused just like the same one twice.
    const QStringList patterns = parser.values(options.nameLike) + parser.values(options.name);
    if (patterns.size() > 1 || parser.values(options.size).size() > 1)
        return QCoreApplication::translate("Companion", "--name-like (or its old spelling --name) and --size may each be given once");
    if (!patterns.isEmpty()) {
        selection.m_name = NamePattern(patterns.constFirst());
        if (!selection.m_name)
            return QCoreApplication::translate("Companion", "--%1 %2: a '[' opens a set of characters that no ']' closes, or the set is not "
                                  "valid; write [[] for a bracket itself")
                .arg(parser.isSet(options.nameLike) ? options.nameLike.names().constFirst()
                                                    : options.name.names().constFirst(),
                     patterns.constFirst());
    }
    if (parser.isSet(options.size)) {
        // Any stored size class can be chosen, also one the companion itself would not store.
        selection.m_sizeClass = SizeClassFromText(parser.value(options.size), QLocale::c());
        if (!selection.m_sizeClass)
            return QCoreApplication::translate("Companion", "--size %1: not a whole number from -32768 to 32767").arg(parser.value(options.size));
    }
    return std::nullopt;
}

} // namespace lumidex::tool
