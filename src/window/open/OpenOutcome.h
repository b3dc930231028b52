// What an opening came to, handed back to the command that asked for it. Nothing below a command
// shows a message for a failure it meets: it returns the failure, and the command alone decides
// whether the person is told, and with which text.
#pragma once

#include "LumidexError.h"

#include <QString>

#include <optional>
#include <utility>

namespace lumidex {

// The failure that kept a step from its end, shown to nobody yet; empty when the step got there.
using Refusal = std::optional<Error>;

// What filling a selection list came to: filled, the catalogue without records (the 3021 road),
// or refused by a failure.
struct ListOutcome {
    enum class Kind { Filled, Empty, Refused };
    Kind kind = Kind::Filled;
    Refusal failure;

    static ListOutcome Filled() { return {}; }
    static ListOutcome Empty() { return {Kind::Empty, std::nullopt}; }
    static ListOutcome Refused(Error failure) { return {Kind::Refused, std::move(failure)}; }
};

// What opening a whole catalogue came to: its first record on show, the road of a catalogue
// without records, or refused with the one message that names the catalogue, not shown yet.
class OpenOutcome {
public:
    enum class Kind { Opened, Empty, Refused };

    static OpenOutcome Opened() { return OpenOutcome(Kind::Opened, {}); }
    static OpenOutcome Empty() { return OpenOutcome(Kind::Empty, {}); }
    static OpenOutcome Refused(QString message) { return OpenOutcome(Kind::Refused, std::move(message)); }

    bool WasRefused() const { return m_kind == Kind::Refused; }
    const QString& Message() const { return m_message; }

private:
    OpenOutcome(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}

    Kind m_kind;
    QString m_message;
};

} // namespace lumidex
