#pragma once
// Writes dBase III tables (character, numeric, date and logical columns).

#include "platform/core/visibility.h"
#include "platform/text/codepage.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace folio {

// One column to write: type 'C' (Length 1..254), 'N' (Length 1..20, Decimals), 'D' or 'L'.
struct FOLIO_EXPORT TDbfFieldDef
{
    QString Name; // up to 10 ASCII characters
    char Type = 'C';
    int Length = 0;
    int Decimals = 0;
};

// Writes a dBase III table record by record: the header is written first with a zero record count and
// rewritten with the real count by Close(). Text is encoded in the given code page, whose language-driver
// byte goes into the header. A value that does not fit its column (text too long, a number too wide, a
// character without a form in the code page) raises EPlatformError instead of being cut.
class FOLIO_EXPORT TDbfWriter
{
public:
    TDbfWriter(const QString& FileName, const QList<TDbfFieldDef>& Fields, int CodePage = 1252);
    ~TDbfWriter();
    TDbfWriter(const TDbfWriter&) = delete;
    TDbfWriter& operator=(const TDbfWriter&) = delete;

    // Values in column order: QString for C, a number for N, QDate for D, bool for L; a null or invalid
    // QVariant writes a blank value. Deleted writes the record marked deleted.
    void Append(const QList<QVariant>& Values, bool Deleted = false);
    // Finishes the file: the record count, the date of the last update and the end-of-file mark.
    void Close();
    int RecordCount() const { return FCount; }

    // The date written into the header (default today).
    void SetLastUpdate(const QDate& Date) { FLastUpdate = Date; }

private:
    [[noreturn]] void Fail(const QString& Reason) const;
    QByteArray Header() const;
    QString FFileName;
    QList<TDbfFieldDef> FFields;
    TCodePage FCodePage;
    QFile FFile;
    int FRecordLength = 1;
    int FCount = 0;
    QDate FLastUpdate = QDate::currentDate();
};

} // namespace folio
