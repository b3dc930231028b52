// Which records a command works on: --name PATTERN and --size N, as `stale` and `sheet` take
// them. The pattern is matched here, against each stored name, and the size class goes into the
// query only as a parsed number, so no argument is ever spliced into a query text as text.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace lumidex::tool {

class RecordSelection {
public:
    // The query that yields every record of the selected size class (or every record).
    QString QueryText() const;
    bool NameMatches(const QString& imageName) const;

    // Reads --name and --size from `parser`; a message for a usage error.
    static std::optional<QString> Parse(const QCommandLineParser& parser, const QCommandLineOption& nameOption,
                                        const QCommandLineOption& sizeOption, RecordSelection& selection);

private:
    std::optional<QRegularExpression> m_name;
    std::optional<qint16> m_sizeClass;
};

// A shell-style pattern as an anchored expression over the whole name: '*' any run of characters
// ('/' included), '?' one character, '[abc]', '[a-z]', '[!abc]' one of a set; every other
// character stands for itself, so "[[]" matches a bracket. nullopt for a set that cannot be read.
std::optional<QRegularExpression> NamePattern(const QString& pattern);

} // namespace lumidex::tool
