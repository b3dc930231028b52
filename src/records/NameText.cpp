// Escaping of stored names for output.
#include "NameText.h"

#include <algorithm>

namespace lumidex {

namespace {

bool IsControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The marks, embeddings, overrides and isolates of bidirectional text: printed raw, U+202E
// makes "photo\u202egpj.exe" read as "photoexe.jpg" and can reorder the rest of the line.
bool IsBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool NeedsEscape(char16_t c)
{
    return IsControl(c) || IsBidiControl(c);
}

} // namespace

QString PrintableName(const QString& name)
{
    if (std::none_of(name.cbegin(), name.cend(), [](QChar c) { return NeedsEscape(c.unicode()); }))
        return name;
    QString text;
    text.reserve(name.size() + 8);
    for (const QChar c : name) {
        switch (c.unicode()) {
        case u'\n':
            text += QLatin1String("\\n");
            break;
        case u'\r':
            text += QLatin1String("\\r");
            break;
        case u'\t':
            text += QLatin1String("\\t");
            break;
        default:
            if (IsControl(c.unicode()))
                text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else if (IsBidiControl(c.unicode()))
                text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                text += c;
        }
    }
    return text;
}

QString FileNamePart(const QString& name)
{
    return name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
}

} // namespace lumidex
