// The progress bar and the plain per-picture lines of `add`.
#include "AddProgress.h"

#include "NameText.h"
#include "ToolSupport.h"

#include <QCoreApplication>

namespace lumidex::tool {

AddProgress::AddProgress(qsizetype total, bool onTerminal) : m_onTerminal(onTerminal), m_bar({}, total, onTerminal)
{
}

void AddProgress::Made(const QString& path, const QString& skipReason)
{
    // Steps once per picture, made or skipped, so the total given to the constructor has to count
    // both; Stored() leaves the bar alone, or a stored picture would count twice.
    m_bar.Step();
    // A made picture prints nothing yet, since its batch may still fail to commit; Stored() prints
    // its line.
    if (!m_onTerminal && !skipReason.isEmpty())
        PrintOut(QCoreApplication::translate("Companion", "skipped %1: %2").arg(path, PrintableName(skipReason)));
}

void AddProgress::Stored(const QString& path, StoreResult result)
{
    if (!m_onTerminal)
        PrintOut((result == StoreResult::Added ? QCoreApplication::translate("Companion", "added ") : QCoreApplication::translate("Companion", "rewritten ")) + path);
}

void AddProgress::Finish()
{
    m_bar.Finish();
}

} // namespace lumidex::tool
