#pragma once
// dBase table files: the header, the field descriptors, the records and the memo file beside them.

#include "platform/text/codepage.h"
#include "platform/data/dataset.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace folio {

// One column of a dBase table as its descriptor gives it.
struct TDbfColumn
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

// A dBase III, IV, 5, FoxBASE, FoxPro or Visual FoxPro table read from memory (the file is mapped, not
// copied). Every offset comes from the file, so each is checked against the file's size before use; bad
// input raises EPlatformError naming the file and what is wrong.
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
class TDbfFile
{
public:
    TDbfFile();
    ~TDbfFile();
    TDbfFile(const TDbfFile&) = delete;
    TDbfFile& operator=(const TDbfFile&) = delete;

    // Opens a table file and, when it has memo columns, its memo file (same name, .DBT or .FPT, found
    // regardless of letter case). CodePage 0 takes the code page from the header's language-driver byte.
    void Open(const QString& FileName, int CodePage = 0);
    // The same over bytes in memory (the fuzzer and tests); Memo is the memo file's content, if any.
    void OpenData(const QByteArray& Data, const QByteArray& Memo, const QString& Name, int CodePage = 0);
    void Close();
    bool IsOpen() const { return FData != nullptr; }

    QString FileName() const { return FName; }
    quint8 Version() const { return FVersion; }
    QString VersionText() const;
    quint8 LanguageDriver() const { return FLanguageDriver; }
    // The code page the text is decoded with (the override, the header's, or 1252 when it names none).
    int CodePage() const { return FCodePage ? FCodePage->Number() : 0; }
    QDate LastUpdate() const { return FLastUpdate; }
    int HeaderLength() const { return FHeaderLength; }
    int RecordLength() const { return FRecordLength; }
    bool HasMemoFile() const { return FMemoData != nullptr; }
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
    // The stored bytes of a record, deletion flag first (RecordLength bytes).
    const char* RecordData(int Record) const
    {
        return FData + FHeaderLength + qint64(Record) * FRecordLength;
    }

private:
    void Parse(int CodePageOverride);
    void ParseMemoHeader();
    [[noreturn]] void Fail(const QString& Reason) const;
    [[noreturn]] void FailValue(int Record, const TDbfColumn& C, const QString& Reason) const;
    QByteArray ReadMemo(int Record, const TDbfColumn& C, bool& IsNull) const;
    bool IsNullByFlag(const char* Rec, const TDbfColumn& C) const;

    QString FName;
    QString FMemoName;
    std::unique_ptr<QFile> FFile;
    std::unique_ptr<QFile> FMemoFile;
    QByteArray FDataCopy; // OpenData keeps the bytes alive here
    QByteArray FMemoCopy;
    const char* FData = nullptr;
    qint64 FSize = 0;
    const char* FMemoData = nullptr;
    qint64 FMemoSize = 0;
    enum class TMemoKind { None, Dbt3, Dbt4, Fpt } FMemoKind = TMemoKind::None;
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
