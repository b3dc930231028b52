// Schemas made and dropped as the server's superuser, around the engine: the harnesses test the
// engine on what is in them, not the making of them.
#include "ServerCatalogues.h"

#include "TestServer.h"

namespace lumidex::test {

ServerCatalogues::ServerCatalogues(QString database) : m_database(std::move(database)) {}

ServerCatalogues::~ServerCatalogues()
{
    for (const QString& name : m_made)
        Sql(name, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(name));
}

QString ServerCatalogues::Fresh(const QString& name, const std::vector<FixtureRecord>& records)
{
    m_made.insert(name);
    Sql(name, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(name));
    return MakeCatalogue(Uri(name), records);
}

QString ServerCatalogues::Uri(const QString& name) const
{
    return m_database + (m_database.contains(u'?') ? u'&' : u'?') + QStringLiteral("schema=") + name;
}

void ServerCatalogues::Sql(const QString& name, const QString& sql) const
{
    // The server's notices of what a drop takes with it are not worth a line.
    const QString quiet = QStringLiteral("SET client_min_messages = warning; ") + sql;
    if (const QString failure = CatalogueSql(Uri(name), quiet); !failure.isEmpty())
        qFatal("the server refused %s: %s", qPrintable(sql), qPrintable(failure));
}

} // namespace lumidex::test
