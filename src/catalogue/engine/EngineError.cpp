// Raising engine errors and naming catalogues in their texts.
#include "Failure.h"

#include <QDir>

namespace lumidex::engine {

void Raise(int number, const QString& description, int cause)
{
    throw EngineError(number, description, cause);
}

QString Quoted(const QString& file)
{
    return QStringLiteral("'%1'").arg(QDir::toNativeSeparators(file));
}

} // namespace lumidex::engine
