// Stored names as the commands print them. A name is whatever a catalogue holds, so control
// characters are shown as escapes: a newline, a tab or an escape sequence in a name cannot break
// a line of output or drive the terminal, and a direction override cannot disguise a name.
#pragma once

#include <QString>

namespace lumidex {

// `name` with C0 and C1 control characters and DEL written as \n, \r, \t or \xHH, and the
// controls of bidirectional text (which reorder what follows them) as \uHHHH.
QString PrintableName(const QString& name);

// The last part of a stored name, after either separator (names may come from Windows).
QString FileNamePart(const QString& name);

} // namespace lumidex
