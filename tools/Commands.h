// The commands of lumidex-catalogue. Each takes the arguments after its own name and returns
// the process's exit status.
#pragma once

#include <QStringList>

namespace lumidex::tool {

int RunNew(const QStringList& arguments);
int RunAdd(const QStringList& arguments);
int RunList(const QStringList& arguments);
int RunCheck(const QStringList& arguments);
int RunExport(const QStringList& arguments);
int RunStale(const QStringList& arguments);
int RunRefresh(const QStringList& arguments);
int RunSheet(const QStringList& arguments);
int RunCopy(const QStringList& arguments);

} // namespace lumidex::tool
