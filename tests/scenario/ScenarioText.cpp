// Splitting step lines and quoting printed texts for the scenario protocol.
#include "ScenarioText.h"

#include <stdexcept>

namespace lumidex::scenario {

namespace {

// Turns protocol lines into words and texts back into quoted form. Words walks a line once with a
// single index, passing the character after each backslash inside quotes to Unescaped, which
// throws on one it doesn't know. Quoted runs the same table the other way, so an escape added to
// one needs its partner in the other.
QChar Unescaped(QChar c)
{
    switch (c.unicode()) {
    case 'r': return u'\r';
    case 'n': return u'\n';
    case 't': return u'\t';
    case '"': return u'"';
    case '\\': return u'\\';
    default: throw std::runtime_error("unknown escape \\" + QString(c).toStdString());
    }
}

} // namespace

QStringList Words(const QString& line)
{
    QStringList words;
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        // A comment: a line whose first mark is '#', or a lone '#' after the words, so that
        // "#2" (a list row) stays a word.
        const bool lone = i + 1 >= line.size() || line[i + 1].isSpace();
        if (line[i] == u'#' && (words.isEmpty() || lone))
            break;
        QString word;
        if (line[i] == u'"') {
            for (++i;; ++i) {
                if (i >= line.size())
                    throw std::runtime_error("unterminated quoted text");
                if (line[i] == u'"')
                    break;
                // A backslash that ends the line has no partner to read, so it is taken as it
                // stands and the next pass throws for the missing quote.
                if (line[i] == u'\\' && i + 1 < line.size())
                    word += Unescaped(line[++i]);
                else
                    word += line[i];
            }
            ++i;
        } else {
            while (i < line.size() && !line[i].isSpace())
                word += line[i++];
        }
        // Also reached with an empty word, so "" counts as an argument. The closing quote ends a
        // word without a blank: "a"b gives a and b.
        words += word;
    }
    return words;
}

QString Quoted(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\r': quoted += QStringLiteral("\\r"); break;
        case '\n': quoted += QStringLiteral("\\n"); break;
        case '\t': quoted += QStringLiteral("\\t"); break;
        case '"': quoted += QStringLiteral("\\\""); break;
        case '\\': quoted += QStringLiteral("\\\\"); break;
        default: quoted += c;
        }
    }
    return quoted + u'"';
}

} // namespace lumidex::scenario
