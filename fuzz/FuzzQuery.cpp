// Fuzz target: the query and criteria texts of record sources and FindFirst. Any text must
// either parse or be refused with the engine's error; a parsed condition's SQL must carry every
// literal as a bound parameter, never as text of the statement.
#include "FuzzTarget.h"

#include "LumidexError.h"
#include "Query.h"
#include "store/sqlite/SqliteStore.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

void CheckSql(const lumidex::engine::Condition& condition)
{
    std::vector<QVariant> parameters;
    const QByteArray sql = lumidex::engine::sqlite::ConditionSql(condition, parameters);
    if (std::size_t(sql.count('?')) != parameters.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    lumidex::fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const lumidex::engine::SelectQuery query = lumidex::engine::ParseQuery(text);
        if (query.where)
            CheckSql(*query.where);
    } catch (const lumidex::Error&) {
    }
    try {
        if (const auto condition = lumidex::engine::ParseCriteria(text))
            CheckSql(*condition);
    } catch (const lumidex::Error&) {
    }
    return 0;
}
