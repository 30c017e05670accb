#pragma once
// dBase table files: the header, the field descriptors, the records and the memo file beside them.

#include "platform/core/visibility.h"
#include "platform/data/dataset.h"
#include "platform/text/codepage.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace folio {

// One column of a dBase table as its descriptor gives it.
struct FOLIO_EXPORT TDbfColumn
{
    QString Name;
    char Type = 'C';  // the stored type letter
    int Offset = 0;   // from the start of the record (the deletion flag is byte 0)
    int Length = 0;   // bytes in the record
    int Decimals = 0; // N and F only
    quint8 Flags = 0; // Visual FoxPro: 0x01 system column, 0x02 may be null, 0x04 binary
    int NullBit = -1; // Visual FoxPro: the bit of the _NullFlags column that marks a null value
    TFieldType FieldType = ftUnknown;

    // "C(20)", "N(12,2)", "D".
    QString TypeText() const;
};

// A dBase III, IV, 5, FoxBASE, FoxPro or Visual FoxPro table. Records are read by position through a
// window of whole records, memo blocks as they are asked for; nothing is mapped, so a file that another
// program truncates while it is read gives an error naming it ("shrank while it was read"), not a crash.
// Every offset comes from the file, so each is checked against the file's size before use; bad input
// raises EPlatformError naming the file and what is wrong. The reading window makes even the const reads
// of one object unsafe to share between threads: give each thread its own TDbfFile.
//
// Types and the field classes they map to (as the original data engine mapped them):
//   C character            -> TStringField (ftString), trailing blanks dropped, all blanks = null
//   N numeric, F float     -> TFloatField (ftFloat), blank = null
//   D date (YYYYMMDD)      -> TDateField (ftDate), blank = null
//   L logical              -> TBooleanField (ftBoolean), "?" or blank = null
//   M memo (.DBT or .FPT)  -> TMemoField (ftMemo), decoded by the table's code page
//   I integer (VFP)        -> TIntegerField (ftInteger)
//   B double (VFP, 8 bytes)-> TFloatField (ftFloat); B binary memo (dBase 5, 10 bytes) -> TBlobField
//   Y currency (VFP)       -> TCurrencyField (ftCurrency)
//   T date-time (VFP)      -> TDateTimeField (ftDateTime)
//   G general, P picture   -> TBlobField (ftBlob)
class FOLIO_EXPORT TDbfFile
{
public:
    TDbfFile();
    ~TDbfFile();
    TDbfFile(const TDbfFile&) = delete;
    TDbfFile& operator=(const TDbfFile&) = delete;

    // Opens a table file and, when it has memo columns, its memo file (same name, .DBT or .FPT, found
    // regardless of letter case). Both must be regular files. CodePage 0 takes the code page from the
    // header's language-driver byte.
    void Open(const QString& FileName, int CodePage = 0);
    // The same over bytes in memory (the fuzzer and tests); Memo is the memo file's content, if any, and
    // MemoFileName its name (by default the table's name with the extension its version prefers), which
    // decides the memo layout as a file's name does.
    void OpenData(const QByteArray& Data, const QByteArray& Memo, const QString& Name, int CodePage = 0,
                  const QString& MemoFileName = QString());
    void Close();
    bool IsOpen() const { return FTable != nullptr; }

    QString FileName() const { return FName; }
    quint8 Version() const { return FVersion; }
    QString VersionText() const;
    quint8 LanguageDriver() const { return FLanguageDriver; }
    // The code page the text is decoded with (the override, the header's, or 1252 when it names none).
    int CodePage() const { return FCodePage ? FCodePage->Number() : 0; }
    QDate LastUpdate() const { return FLastUpdate; }
    int HeaderLength() const { return FHeaderLength; }
    int RecordLength() const { return FRecordLength; }
    bool HasMemoFile() const { return FMemo != nullptr; }
    QString MemoFileName() const { return FMemoName; }

    const QList<TDbfColumn>& Columns() const { return FColumns; }
    // Records stored, deleted ones included.
    int PhysicalRecordCount() const { return FRecordCount; }
    bool IsDeleted(int Record) const { return RecordData(Record)[0] == '*'; }
    // Records not marked deleted (counted once, then remembered).
    int LiveRecordCount() const;

    // The value of a column at a record: QString, double, qint64, bool, QDate, QDateTime or QByteArray;
    // a null QVariant of the column's type when the value is blank or marked null.
    QVariant Value(int Record, int Column) const;
    // Whether Value(Record, Column) is null; a text column is not decoded to tell.
    bool IsNull(int Record, int Column) const;
    // The stored bytes of a record, deletion flag first (RecordLength bytes). The pointer is good until the
    // next call that reads another record.
    const char* RecordData(int Record) const
    {
        if (Record >= FWindowFirst && Record < FWindowEnd)
            return FWindow.constData() + qsizetype(Record - FWindowFirst) * FRecordLength;
        return LoadWindow(Record);
    }

private:
    class TSource;
    enum class TMemoKind { None, Dbt3, Dbt4, Fpt };
    // Finds the memo file among candidate names (in order); sets MemoName to the one found.
    using TMemoFinder =
        std::function<std::unique_ptr<TSource>(const QStringList& Candidates, QString& MemoName)>;
    static constexpr qint64 WindowBytes = 256 * 1024;

    static TMemoKind MemoKindOf(quint8 Version, const QString& MemoFileName);
    void Attach(std::unique_ptr<TSource> Table, int CodePage, const TMemoFinder& FindMemo);
    void ReadExactly(const TSource& From, const QString& What, qint64 Pos, char* Dest, qint64 Length) const;
    const char* LoadWindow(int Record) const;
    void Parse(int CodePageOverride);
    void ParseMemoHeader();
    [[noreturn]] void Fail(const QString& Reason) const;
    [[noreturn]] void FailValue(int Record, const TDbfColumn& C, const QString& Reason) const;
    QByteArray ReadMemo(int Record, const TDbfColumn& C, bool& IsNull) const;
    bool IsNullByFlag(const char* Rec, const TDbfColumn& C) const;

    QString FName;
    QString FMemoName;
    std::unique_ptr<TSource> FTable;
    std::unique_ptr<TSource> FMemo;
    qint64 FSize = 0;     // the table file's size when opened
    qint64 FMemoSize = 0; // the memo file's
    QByteArray FHeader;
    mutable QByteArray FWindow; // whole records, from FWindowFirst to before FWindowEnd
    mutable int FWindowFirst = 0;
    mutable int FWindowEnd = 0;
    TMemoKind FMemoKind = TMemoKind::None;
    qint64 FMemoBlockSize = 512;

    quint8 FVersion = 0;
    quint8 FLanguageDriver = 0;
    QDate FLastUpdate;
    int FHeaderLength = 0;
    int FRecordLength = 0;
    int FRecordCount = 0;
    mutable int FLiveCount = -1;
    int FNullFlagsColumn = -1; // index into FSystemColumns
    TDbfColumn FNullFlags;
    bool FHasMemoColumns = false;
    QList<TDbfColumn> FColumns;
    std::unique_ptr<TCodePage> FCodePage;
};

} // namespace folio
