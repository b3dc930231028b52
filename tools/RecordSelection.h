// Which records a command works on: --name-like PATTERN and --size N, as `stale` and `sheet` take
// them. The pattern is matched here, against each stored name, and the size class goes into the
// query only as a parsed number, so no argument is ever spliced into a query text as text.
// `--name PATTERN` is the old spelling of --name-like in these two commands and still a pattern,
// so that existing scripts keep choosing what they chose; `list --name` takes the exact name.
#pragma once

#include <QCoreApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace lumidex::tool {

// The options that choose records, added to the parser they are made with.
struct SelectionOptions {
    explicit SelectionOptions(QCommandLineParser& parser);

    const QCommandLineOption nameLike{QStringLiteral("name-like"), QCoreApplication::translate("Companion", "name pattern"), QStringLiteral("PATTERN")};
    const QCommandLineOption name{QStringLiteral("name"), QCoreApplication::translate("Companion", "name pattern (old spelling)"), QStringLiteral("PATTERN")};
    const QCommandLineOption size{QStringLiteral("size"), QCoreApplication::translate("Companion", "size class"), QStringLiteral("N")};
};

// The lines of --help that tell those options, aligned for `column` (where their texts begin).
QString SelectionOptionsHelp(int column);

class RecordSelection {
public:
    // The query that yields every record of the selected size class (or every record).
    QString QueryText() const;
    bool NameMatches(const QString& imageName) const;

    // Reads the selection from `parser`; a message for a usage error.
    static std::optional<QString> Parse(const QCommandLineParser& parser, const SelectionOptions& options,
                                        RecordSelection& selection);

private:
    std::optional<QRegularExpression> m_name;
    std::optional<qint16> m_sizeClass;
};

// A shell-style pattern as an anchored expression over the whole name: '*' any run of characters
// ('/' included), '?' one character, '[abc]', '[a-z]', '[!abc]' one of a set; every other
// character stands for itself, so "[[]" matches a bracket. nullopt for a set that cannot be read.
std::optional<QRegularExpression> NamePattern(const QString& pattern);

} // namespace lumidex::tool
