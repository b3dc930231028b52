// File, Open Server Catalogue...: asks for the address of a catalogue on a PostgreSQL server and
// opens it as File, Open opens a file. The prompt offers the last address used, without its
// password; a password given in an address is kept only to open that catalogue again.
#include "frmDataBase.h"

#include "Locator.h"

namespace lumidex {

namespace {

constexpr auto ServerPromptTitle = QT_TRANSLATE_NOOP("lumidex::frmDataBase", "Open Server Catalogue");
constexpr auto ServerPrompt = QT_TRANSLATE_NOOP("lumidex::frmDataBase",
    "Address of the catalogue on a PostgreSQL server:\n"
                              "postgresql://user@host:port/database?schema=NAME");

} // namespace

void frmDataBase::mnuFileOpenServer_Click()
{
    const std::optional<QString> answer =
        m_prompts.InputBox(this, tr(ServerPrompt), tr(ServerPromptTitle), m_lastServerAddress);
    if (!answer || answer->trimmed().isEmpty())
        return;
    const Locator address(answer->trimmed());
    if (address.GetKind() != Locator::Kind::Server) {
        // Not echoed: a misspelt scheme makes an address that no reading finds a password in.
        MsgBox(tr("That is not the address of a catalogue on a server. An address reads "
                              "postgresql://user@host:port/database, with ?schema=NAME for a catalogue in a schema of "
                              "its own; use File, Open for a catalogue file."));
        return;
    }
    m_lastServerAddress = address.Shown();
    OpenNamedCatalogue(address.Text());
}

QString frmDataBase::CatalogueLocator() const
{
    // The address with its password while the catalogue on show is the one it was given for.
    return !m_catalogueLocator.isEmpty() && Locator(m_catalogueLocator).Shown() == vDatabaseName ? m_catalogueLocator
                                                                                                  : vDatabaseName;
}

} // namespace lumidex
