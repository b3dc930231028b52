// Raising engine errors and naming catalogues in their texts.
#include "Failure.h"
#include "Locator.h"

#include <QDir>

namespace lumidex::engine {

void Raise(int number, const QString& description, int cause)
{
    throw EngineError(number, description, cause);
}

QString Quoted(const QString& file)
{
    // Every catalogue's name passes through the one shown form, which keeps a file's path as it is.
    return QStringLiteral("'%1'").arg(QDir::toNativeSeparators(Locator(file).Shown()));
}

} // namespace lumidex::engine
