#pragma once
// What the benchmark programs read of their own process: processor time and memory figures.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <cstring>
#include <ctime>

namespace folio::bench {

// Processor time of this process so far, in seconds: on a shared machine the wall time alone says little.
inline double CpuSeconds()
{
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) / 1e9;
}

// A memory figure of /proc/self/status in megabytes (1024 kB): "VmRSS:" resident now, "VmHWM:" the peak.
inline double StatusMegabytes(const char* Key)
{
    QFile F(QStringLiteral("/proc/self/status"));
    if (!F.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& Line : F.readAll().split('\n'))
        if (Line.startsWith(Key))
            return Line.mid(static_cast<qsizetype>(std::strlen(Key)))
                       .trimmed()
                       .split(' ')
                       .first()
                       .toDouble() /
                   1024.0;
    return 0;
}

} // namespace folio::bench
