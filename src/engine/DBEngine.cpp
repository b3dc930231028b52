// The engine's entry points, each handing the locator to the store factory.
#include "DBEngine.h"

#include "Failure.h"
#include "store/StoreFactory.h"

#include <QCoreApplication>

namespace lumidex {

using namespace engine;
using namespace EngineErrorNumber;

Database Workspace::OpenDatabase(const QString& locator) const
{
    return Database(OpenStore(Locator(locator), *m_options));
}

DBEngine::DBEngine(std::chrono::milliseconds busyTimeout, std::function<void(bool waiting)> whileServerWaits)
    : m_options(std::make_shared<const StoreOptions>(
          StoreOptions{busyTimeout, NewStoreMemory(), std::move(whileServerWaits)}))
{
}

DBEngine::DBEngine(DBEngine&&) noexcept = default;
DBEngine& DBEngine::operator=(DBEngine&&) noexcept = default;
DBEngine::~DBEngine() = default;

void DBEngine::CheckAhead(const QString& locator)
{
    m_checkAhead.reset();  // first, so that two checks never read at once
    try {
        m_checkAhead = StartCheckAhead(Locator(locator), *m_options);
    } catch (const std::exception&) {
        // No thread to spare: the first write checks the file itself, as it would anyway.
    }
}

Workspace DBEngine::Workspaces(int index) const
{
    if (index != 0)
        Raise(ItemNotFound, QCoreApplication::translate("Engine", "There is no workspace %1; only workspace 0 exists.").arg(index));
    return Workspace(m_options);
}

Database DBEngine::OpenDatabase(const QString& locator) const
{
    return Workspaces(0).OpenDatabase(locator);
}

void DBEngine::CreateCatalogue(const QString& locator) const
{
    CreateStore(Locator(locator), *m_options);
}

void DBEngine::CompactDatabase(const QString& source, const QString& destination) const
{
    CompactStoreInto(Locator(source), Locator(destination), *m_options);
}

CheckReport DBEngine::Check(const QString& locator) const
{
    return CheckStore(Locator(locator), *m_options);
}

bool DBEngine::Exists(const QString& locator) const
{
    return StoreExists(Locator(locator));
}

qint64 DBEngine::SizeInBytes(const QString& locator) const
{
    return StoreSizeInBytes(Locator(locator), *m_options);
}

} // namespace lumidex
