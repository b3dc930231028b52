// The catalogues opened last, for File, Recent Catalogues, and whether the program reopens the
// last one at start. Entries are kept as the window shows catalogues: a file's path, a server's
// address without any password, so no password ever reaches the settings file. Without a
// settings file (the window in a test) the list lives as long as the window.
#pragma once

#include <QSettings>
#include <QStringList>

#include <memory>

namespace lumidex {

class RecentCatalogues {
public:
    static constexpr int MaxEntries = 8;

    RecentCatalogues() = default;
    explicit RecentCatalogues(std::unique_ptr<QSettings> settings);

    const QStringList& Entries() const { return m_entries; }
    // Puts `shown` first (a password in it is dropped); the oldest beyond MaxEntries go.
    void Opened(const QString& shown);
    void Remove(const QString& shown);
    bool ReopenAtStart() const { return m_reopen; }
    void SetReopenAtStart(bool reopen);

private:
    void Save();

    std::unique_ptr<QSettings> m_settings;
    QStringList m_entries;
    bool m_reopen = true;
};

} // namespace lumidex
