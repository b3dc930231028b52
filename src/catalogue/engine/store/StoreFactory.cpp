// Picks the store a locator names. Only the file store exists so far; a server address is
// refused with a clear message until a server store is added here.
#include "store/StoreFactory.h"

#include "Failure.h"
#include "store/sqlite/SqliteStore.h"

#include <QFileInfo>

namespace lumidex::engine {

namespace {

// Uses Shown() rather than Text(), because a server address can carry a password that must not
// reach an error message.
[[noreturn]] void NoServerStore(const Locator& locator)
{
    Raise(EngineErrorNumber::OperationNotSupported,
          QStringLiteral("The catalogue %1 is on a server, and this program cannot reach catalogue servers.")
              .arg(Quoted(locator.Shown())));
}

} // namespace

// The kind is tested before Text() goes to the SQLite side, which would otherwise receive a server
// address as a file path.
std::unique_ptr<Store> OpenStore(const Locator& locator, const StoreOptions& options)
{
    if (locator.GetKind() == Locator::Kind::Server)
        NoServerStore(locator);
    return sqlite::Open(locator.Text(), options);
}

void CreateStore(const Locator& locator, const StoreOptions& options)
{
    if (locator.GetKind() == Locator::Kind::Server)
        NoServerStore(locator);
    sqlite::Create(locator.Text(), options);
}

CheckReport CheckStore(const Locator& locator, const StoreOptions& options)
{
    if (locator.GetKind() == Locator::Kind::Server)
        NoServerStore(locator);
    return sqlite::Check(locator.Text(), options);
}

void CompactStoreInto(const Locator& source, const Locator& destination, const StoreOptions& options)
{
    // Either side being a server is enough to refuse. The message names the source if that is the
    // server, even when both are; with a file source and a server destination it names the
    // destination.
    if (source.GetKind() == Locator::Kind::Server || destination.GetKind() == Locator::Kind::Server)
        Raise(EngineErrorNumber::OperationNotSupported,
              QStringLiteral("Only a catalogue file can be compacted into a copy; %1 is on a server.")
                  .arg(Quoted(source.GetKind() == Locator::Kind::Server ? source.Shown() : destination.Shown())));
    sqlite::CompactInto(source.Text(), destination.Text(), options);
}

qint64 StoreSizeInBytes(const Locator& locator, const StoreOptions& options)
{
    // A server has no file to measure, so its size is left to the store; OpenStore raises
    // OperationNotSupported before that for a server locator.
    if (locator.GetKind() == Locator::Kind::Server)
        return OpenStore(locator, options)->SizeInBytes();
    const QFileInfo file(locator.Text());
    // QFileInfo reports size 0 for a missing file, so without this test a lost catalogue would
    // pass for an empty one. A folder is refused here too.
    if (!file.isFile())
        Raise(EngineErrorNumber::FileNotFound, QStringLiteral("The file %1 cannot be found.").arg(Quoted(locator.Text())));
    return file.size();
}

// For a file this tells only that a regular file is there, not that it is a catalogue; a folder
// gives false.
bool StoreExists(const Locator& locator)
{
    if (locator.GetKind() == Locator::Kind::Server)
        return true;  // a server answers for itself when the catalogue is opened
    return QFileInfo(locator.Text()).isFile();
}

} // namespace lumidex::engine
