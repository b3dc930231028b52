// Catalogues for the long-running harnesses on a server: schemas of one database given by its
// address, each made afresh when asked for and every one dropped when the harness ends.
#pragma once

#include "CatalogueFixture.h"

#include <QString>

#include <set>
#include <vector>

namespace lumidex::test {

class ServerCatalogues {
public:
    // `database`: postgresql:///NAME?host=...&user=... of a role that may make schemas there.
    explicit ServerCatalogues(QString database);
    ServerCatalogues(const ServerCatalogues&) = delete;
    ServerCatalogues& operator=(const ServerCatalogues&) = delete;
    ~ServerCatalogues();

    // The catalogue in schema `name`, holding `records`; what an earlier run left there goes.
    QString Fresh(const QString& name, const std::vector<FixtureRecord>& records);

private:
    QString Uri(const QString& name) const;
    void Sql(const QString& name, const QString& sql) const;

    QString m_database;
    std::set<QString> m_made;
};

} // namespace lumidex::test
