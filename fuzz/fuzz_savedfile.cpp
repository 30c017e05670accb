// Loads arbitrary bytes as a saved report file and reads every page: must fail cleanly, never crash or hang.
#include "printer/pagelist.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <exception>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const QString Path =
        QDir::tempPath() + QStringLiteral("/fuzz_savedfile_%1.QRP").arg(static_cast<qint64>(getpid()));
    {
        QFile F(Path);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        F.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size));
    }
    folio::TQRPageList Pages;
    try {
        Pages.OpenSavedFile(Path);
        const qint32 Count = Pages.StoredPageCount();
        for (qint32 N = Count; N >= 1; --N)
            Pages.ReadPageBytes(N);
        for (qint32 N = 1; N <= Count; ++N)
            Pages.PageRecord(N);
    } catch (const std::exception&) {
    }
    return 0;
}
