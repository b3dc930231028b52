// A server catalogue that fails over to its standby, or whose server restarts, refuses new
// connections for the seconds that takes. A command caught in it gives its one message; the
// reopening after it (or after a Compact or Delete All that reopens the catalogue) would find
// the server still refusing and leave the window at the start, the catalogue forgotten. So a
// reopening tries again, the window repainting under the hourglass, for as long as the server
// refuses at once and at most ServerReturnLimit (or the server timeout, when that is shorter).
// A server that does not answer at all is not waited for twice: its own deadline has passed
// already. A person's own File, Open is never kept waiting so: a refusal there is more likely a
// wrong address.
#include "frmDataBase.h"

#include "EngineError.h"
#include "Locator.h"
#include "ServerPatience.h"
#include "WaitCursor.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace lumidex {

namespace {

constexpr std::chrono::seconds ServerReturnLimit{20};
// A refusal comes back within this, even over a slow link with TLS; a try that takes longer met
// a server that is not answering (the shortest connect deadline, LUMIDEX_SERVER_TIMEOUT=1, is
// twice this).
constexpr qint64 PromptRefusalMs = 500;
constexpr qint64 RetryPauseMs = 250;

} // namespace

std::shared_ptr<Database> frmDataBase::OpenTrialListsConnection(bool awaitServer)
{
    const bool server = awaitServer && Locator(CatalogueLocator()).GetKind() == Locator::Kind::Server;
    const QDeadlineTimer limit(std::min<std::chrono::milliseconds>(ServerReturnLimit, ServerPatience()));
    std::optional<WaitCursor> hourglass;
    for (;;) {
        QElapsedTimer attempt;
        attempt.start();
        try {
            std::shared_ptr<Database> lists = OpenListsConnection();
            lists->RequireRecordsReadable();
            return lists;
        } catch (const Error& e) {
            if (!server || e.Number() != EngineErrorNumber::ServerUnavailable || attempt.elapsed() > PromptRefusalMs
                || limit.hasExpired())
                throw;
        }
        if (!hourglass)
            hourglass.emplace();
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < RetryPauseMs) {
            YieldToWindowSystem();
            QThread::msleep(20);
        }
    }
}

} // namespace lumidex
