// The recent catalogues in the settings file: a list of names and one switch.
#include "open/RecentCatalogues.h"

#include "Locator.h"

namespace lumidex {

namespace {

constexpr auto EntriesKey = "recent/catalogues";
constexpr auto ReopenKey = "recent/reopenLastAtStart";

} // namespace

RecentCatalogues::RecentCatalogues(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings))
{
    if (!m_settings)
        return;
    // A settings file edited by hand is read as any outside text: each name shown as the window
    // would show it, no password kept, no entry twice.
    for (const QString& entry : m_settings->value(QString::fromLatin1(EntriesKey)).toStringList()) {
        const QString shown = Locator(entry).Shown();
        if (!shown.isEmpty() && !m_entries.contains(shown) && m_entries.size() < MaxEntries)
            m_entries.append(shown);
    }
    m_reopen = m_settings->value(QString::fromLatin1(ReopenKey), true).toBool();
}

void RecentCatalogues::Opened(const QString& shown)
{
    const QString entry = Locator(shown).Shown();
    if (entry.isEmpty())
        return;
    m_entries.removeAll(entry);
    m_entries.prepend(entry);
    while (m_entries.size() > MaxEntries)
        m_entries.removeLast();
    Save();
}

void RecentCatalogues::Remove(const QString& shown)
{
    if (m_entries.removeAll(Locator(shown).Shown()) > 0)
        Save();
}

void RecentCatalogues::SetReopenAtStart(bool reopen)
{
    m_reopen = reopen;
    Save();
}

void RecentCatalogues::Save()
{
    if (!m_settings)
        return;
    m_settings->setValue(QString::fromLatin1(EntriesKey), m_entries);
    m_settings->setValue(QString::fromLatin1(ReopenKey), m_reopen);
    m_settings->sync();
}

} // namespace lumidex
