// The shown form of a locator: libpq's URI rules decide what is a password, not a general URL
// parser's, which would keep a password= parameter and rewrite the rest.
#include "Locator.h"

#include "store/postgres/ServerLocator.h"

namespace lumidex {

QString Locator::Shown() const
{
    return GetKind() == Kind::File ? m_text : engine::pg::ShownUri(m_text);
}

} // namespace lumidex
