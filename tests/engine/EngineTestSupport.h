// Small helpers shared by the engine's tests: catching an engine error as a value, and failing
// a test unless an action raises a given one.
#pragma once

#include "DBEngine.h"
#include "EngineError.h"

#include <QString>

#include <optional>

namespace lumidex::test {

// The error `action` raised, or nothing when it succeeded.
template <class Action>
std::optional<EngineError> Raised(Action&& action)
{
    try {
        action();
    } catch (const EngineError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace lumidex::test

// Fails the test unless `action` raises the engine error `number`.
#define QVERIFY_RAISES(action, number)                                                           \
    do {                                                                                         \
        const auto raised_ = ::lumidex::test::Raised([&] { action; });                          \
        QVERIFY2(raised_.has_value(), "no error raised by: " #action);                          \
        QVERIFY2(raised_->Number() == (number), qPrintable(QStringLiteral("%1 raised %2: %3")   \
                                                               .arg(QLatin1StringView(#action)) \
                                                               .arg(raised_->Number())          \
                                                               .arg(raised_->Description())));  \
    } while (false)
