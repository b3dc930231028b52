// Name patterns and the size-class query of `stale` and `sheet`.
#include "RecordSelection.h"

#include "ThumbnailRules.h"

#include <QLocale>

namespace lumidex::tool {

namespace {

// The set that starts at `pattern[open]` ('['), as an expression; nullopt when no ']' closes it.
std::optional<QString> CharacterSet(const QString& pattern, qsizetype open, qsizetype& close)
{
    // Copies the set while translating it: "[!a-c]" becomes "[^a-c]".
    qsizetype at = open + 1;
    QString set = QStringLiteral("[");
    if (at < pattern.size() && (pattern[at] == QLatin1Char('!') || pattern[at] == QLatin1Char('^'))) {
        set += QLatin1Char('^');
        ++at;
    }
    // A ']' first in the set stands for itself, as in the shell.
    for (bool first = true; at < pattern.size(); ++at, first = false) {
        const QChar c = pattern[at];
        if (c == QLatin1Char(']') && !first) {
            // Set only on success; the caller resumes from this index, and its loop then steps
            // past the bracket.
            close = at;
            return set + QLatin1Char(']');
        }
        // These would have a meaning of their own inside an expression's set, so "[[]" becomes
        // "[\[]". A '-' is left bare to keep ranges working.
        if (c == QLatin1Char('\\') || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('^'))
            set += QLatin1Char('\\');
        set += c;
    }
    return std::nullopt;
}

} // namespace

std::optional<QRegularExpression> NamePattern(const QString& pattern)
{
    // The group and both anchors make the pattern cover the whole name: "img?.jpg" becomes
    // "\A(?:img.\.jpg)\z". Unlike '$', "\z" does not match before a trailing newline.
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
            i = close;
        } else {
            expression += QRegularExpression::escape(QString(c));
        }
    }
    expression += QLatin1String(")\\z");
    // Without this option '*' and '?' would stop at a newline, which a file name may contain.
    QRegularExpression compiled(expression, QRegularExpression::DotMatchesEverythingOption);
    // A set can be closed and still be invalid, such as "[z-a]" with its range reversed; that
    // shows only here.
    if (!compiled.isValid())
        return std::nullopt;
    compiled.optimize();
    return compiled;
}

QString RecordSelection::QueryText() const
{
    // The name pattern is not part of the query, so callers must still pass each record through
    // NameMatches.
    QString query = QStringLiteral("Select * from tblImages");
    if (m_sizeClass)
        query += QStringLiteral(" WHERE [ThumbnailSize]=") + QString::number(*m_sizeClass);
    return query;
}

bool RecordSelection::NameMatches(const QString& imageName) const
{
    // Without a pattern every name matches, so a default selection takes all records.
    return !m_name || m_name->match(imageName).hasMatch();
}

std::optional<QString> RecordSelection::Parse(const QCommandLineParser& parser, const QCommandLineOption& nameOption,
                                              const QCommandLineOption& sizeOption, RecordSelection& selection)
{
    // The parser's value() returns just the last occurrence, so a repeated option would otherwise
    // silently drop the earlier one.
    if (parser.values(nameOption).size() > 1 || parser.values(sizeOption).size() > 1)
        return QStringLiteral("--name and --size may each be given once");
    if (parser.isSet(nameOption)) {
        // A bad pattern leaves m_name empty, which would match everything; the selection must not
        // be used once a message is returned.
        selection.m_name = NamePattern(parser.value(nameOption));
        if (!selection.m_name)
            return QStringLiteral("--name %1: a '[' opens a set of characters that no ']' closes, or the set is not "
                                  "valid; write [[] for a bracket itself").arg(parser.value(nameOption));
    }
    if (parser.isSet(sizeOption)) {
        // Any stored size class can be chosen, also one the companion itself would not store.
        selection.m_sizeClass = SizeClassFromText(parser.value(sizeOption), QLocale::c());
        if (!selection.m_sizeClass)
            return QStringLiteral("--size %1: not a whole number from -32768 to 32767").arg(parser.value(sizeOption));
    }
    return std::nullopt;
}

} // namespace lumidex::tool
