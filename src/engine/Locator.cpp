// The shown form of a locator: libpq's own reading decides what is a password, not a splitting of
// ours or a general URL parser's.
#include "Locator.h"

#include "store/postgres/ServerLocator.h"

namespace lumidex {

QString Locator::Shown() const
{
    return engine::pg::ShownLocator(m_text);
}

} // namespace lumidex
