// Opens arbitrary bytes as a dBase table (and memo file) and reads every value of every record.
#include "platform/core/errors.h"
#include "platform/data/dbffile.h"

#include <cstddef>
#include <cstdint>

using namespace folio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // The first two bytes give the length of the memo file's part, which follows the table's bytes.
    if (Size < 2)
        return 0;
    const size_t MemoSize = qMin<size_t>(size_t(Data[0]) | (size_t(Data[1]) << 8), Size - 2);
    const size_t TableSize = Size - 2 - MemoSize;
    const QByteArray Table(reinterpret_cast<const char*>(Data + 2), qsizetype(TableSize));
    const QByteArray Memo(reinterpret_cast<const char*>(Data + 2 + TableSize), qsizetype(MemoSize));
    TDbfFile F;
    try {
        F.OpenData(Table, Memo, QStringLiteral("FUZZ.DBF"));
        (void)F.LiveRecordCount();
        for (int R = 0; R < F.PhysicalRecordCount(); ++R)
            for (int C = 0; C < F.Columns().size(); ++C) {
                try {
                    (void)F.Value(R, C);
                } catch (const EPlatformError&) {
                }
            }
    } catch (const EPlatformError&) {
    }
    return 0;
}
