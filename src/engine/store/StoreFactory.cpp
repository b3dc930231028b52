// Picks the store a locator names: an SQLite file for a path or a file:// URL, the PostgreSQL
// store for a postgresql:// address.
#include "store/StoreFactory.h"

#include "Failure.h"
#include "store/postgres/PostgresStore.h"
#include "store/sqlite/SqliteStore.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace lumidex::engine {

namespace {

// The path of a file to be made. A new file named by a connection string that holds a password
// would keep the password on disk in its name, and every message would name it by another text:
// the person meant a server.
QString NewFilePath(const Locator& file)
{
    const QString path = file.FilePath();
    if (Locator(path).Shown() != path)
        Raise(EngineErrorNumber::InvalidLocator,
              QCoreApplication::translate("Engine", "The name %1 reads as a PostgreSQL connection string holding a password, so no file is made by "
                             "that name; name a catalogue on a server by its postgresql:// address.")
                  .arg(Quoted(path)));
    return path;
}

} // namespace

std::unique_ptr<Store> OpenStore(const Locator& locator, const StoreOptions& options)
{
    if (locator.GetKind() == Locator::Kind::Server)
        return pg::Open(locator.Text(), options);
    return sqlite::Open(locator.FilePath(), options);
}

std::unique_ptr<BackgroundTask> StartCheckAhead(const Locator& locator, const StoreOptions& options)
{
    if (locator.GetKind() == Locator::Kind::Server)
        return nullptr;
    return sqlite::CheckAhead(locator.FilePath(), options);
}

void CreateStore(const Locator& locator, const StoreOptions& options)
{
    if (locator.GetKind() == Locator::Kind::Server)
        return pg::Create(locator.Text(), true, options);
    sqlite::Create(NewFilePath(locator), options);
}

std::unique_ptr<CopyTarget> CreateCopyTarget(const Locator& destination, const StoreOptions& options)
{
    if (destination.GetKind() == Locator::Kind::Server)
        return pg::CreateCopyTarget(destination.Text(), options);
    return sqlite::CreateCopyTarget(NewFilePath(destination), options);
}

CheckReport CheckStore(const Locator& locator, const StoreOptions& options)
{
    if (locator.GetKind() == Locator::Kind::Server)
        return pg::Check(locator.Text(), options);
    return sqlite::Check(locator.FilePath(), options);
}

void CompactStoreInto(const Locator& source, const Locator& destination, const StoreOptions& options)
{
    if (source.GetKind() == Locator::Kind::Server || destination.GetKind() == Locator::Kind::Server)
        Raise(EngineErrorNumber::OperationNotSupported,
              QCoreApplication::translate("Engine", "Only a catalogue file can be compacted into a copy; %1 is on a server.")
                  .arg(Quoted(source.GetKind() == Locator::Kind::Server ? source.Shown() : destination.Shown())));
    sqlite::CompactInto(source.FilePath(), destination.FilePath(), options);
}

qint64 StoreSizeInBytes(const Locator& locator, const StoreOptions& options)
{
    if (locator.GetKind() == Locator::Kind::Server)
        return OpenStore(locator, options)->SizeInBytes();
    const QFileInfo file(locator.FilePath());
    if (!file.isFile())
        Raise(EngineErrorNumber::FileNotFound, QCoreApplication::translate("Engine", "The file %1 cannot be found.").arg(Quoted(locator.Shown())));
    return file.size();
}

bool StoreExists(const Locator& locator)
{
    if (locator.GetKind() == Locator::Kind::Server)
        return true;  // a server answers for itself when the catalogue is opened
    try {
        return QFileInfo(locator.FilePath()).isFile();
    } catch (const Error&) {
        return false;  // a file:// address of no file here
    }
}

} // namespace lumidex::engine
