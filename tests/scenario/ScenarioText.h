// The text forms of the scenario protocol: a step line split into words, and a printed text
// quoted with C escapes. Both use the same escapes, so a printed text can be typed back.
#pragma once

#include <QString>
#include <QStringList>

namespace lumidex::scenario {

// Blank-separated words; "..." groups a word and takes \r \n \t \" \\. A line starting with '#'
// is a comment, and a lone '#' after the words starts one. Throws std::runtime_error for an
// unterminated quote or an unknown escape.
QStringList Words(const QString& line);

// The text in double quotes with \r \n \t \" \\ escaped.
QString Quoted(const QString& text);

} // namespace lumidex::scenario
