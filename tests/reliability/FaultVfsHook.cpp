// Arms the failing disk in a whole program from its environment, for the companion built with
// it: LUMIDEX_FAULT="write 5" fails the fifth write, "count" only counts, and at the end the
// counts go to the file LUMIDEX_FAULT_COUNTS names, one "step N" line each. It lives as long as
// the program, so it is the one object of its kind.
#include "FaultVfs.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdlib>
#include <cstring>

namespace {

using namespace lumidex::test;

class FaultsFromEnvironment {
public:
    FaultsFromEnvironment()
    {
        const QList<QByteArray> words = qgetenv("LUMIDEX_FAULT").split(' ');
        for (IoStep step : AllIoSteps)
            if (words.size() == 2 && words[0] == IoStepName(step))
                m_vfs.Arm(step, words[1].toLongLong(), step == IoStep::DiskFull);
        if (words.size() == 1)
            m_vfs.Count();
    }
    ~FaultsFromEnvironment()
    {
        QFile out(QString::fromLocal8Bit(qgetenv("LUMIDEX_FAULT_COUNTS")));
        if (out.fileName().isEmpty() || !out.open(QIODevice::WriteOnly))
            return;
        for (IoStep step : AllIoSteps)
            out.write(QByteArray(IoStepName(step)) + ' ' + QByteArray::number(m_vfs.Counts().Of(step)) + '\n');
    }
    FaultsFromEnvironment(const FaultsFromEnvironment&) = delete;
    FaultsFromEnvironment& operator=(const FaultsFromEnvironment&) = delete;

private:
    FaultVfs m_vfs;
};

const FaultsFromEnvironment faults;

} // namespace
