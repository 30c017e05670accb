/*
 * Writes a dBase III table from field definitions and rows of values. The constructor checks every
 * definition, fixes the record length, creates the file and writes a header whose record count is
 * still zero. Append then encodes one record at a time straight to the file. Close adds the
 * end-of-file mark and rewrites the header with the final count. After Close the file is shut, so
 * Append throws and a second Close returns at once. Every failure throws EPlatformError naming the
 * file.
 */
#include "platform/data/dbfwriter.h"

#include "platform/core/errors.h"

#include <cmath>

namespace folio {

TDbfWriter::TDbfWriter(const QString& FileName, const QList<TDbfFieldDef>& Fields, int CodePage)
    : FFileName(FileName), FFields(Fields), FCodePage(CodePage), FFile(FileName)
{
    // All definitions are checked before the file is opened, so a bad definition throws without
    // creating or truncating the file.
    if (Fields.isEmpty())
        Fail(QStringLiteral("a table needs at least one field"));
    for (const TDbfFieldDef& F : Fields) {
        const QByteArray Name = F.Name.toLatin1();
        // Comparing the Latin-1 and UTF-8 encodings rejects any non-ASCII character, since only
        // ASCII encodes the same way in both.
        if (Name.isEmpty() || Name.size() > 10 || F.Name.toLatin1() != F.Name.toUtf8())
            Fail(QStringLiteral("field name '%1' must be 1 to 10 ASCII characters").arg(F.Name));
        bool Ok = false;
        switch (F.Type) {
        case 'C':
            Ok = F.Length >= 1 && F.Length <= 254 && F.Decimals == 0;
            break;
        case 'N':
            // The decimal point and at least one digit before it must fit. N(5,3) can hold
            // "0.123", which is five characters. N(5,4) would need six, so it is refused.
            Ok = F.Length >= 1 && F.Length <= 20 && F.Decimals >= 0 &&
                 (F.Decimals == 0 || F.Decimals < F.Length - 1);
            break;
        case 'D':
            // A length of zero is accepted for D and L and means the fixed length, which is set
            // below.
            Ok = F.Length == 8 || F.Length == 0;
            break;
        case 'L':
            Ok = F.Length == 1 || F.Length == 0;
            break;
        default:
            break;
        }
        if (!Ok)
            Fail(QStringLiteral("field %1: type %2 with length %3 and %4 decimals cannot be written")
                     .arg(F.Name, QString(QLatin1Char(F.Type)))
                     .arg(F.Length)
                     .arg(F.Decimals));
    }
    // FRecordLength starts at 1 for the deletion flag. For the fields C(20), N(12,2) and D it ends
    // at 1+20+12+8 = 41.
    for (TDbfFieldDef& F : FFields) {
        if (F.Type == 'D')
            F.Length = 8;
        if (F.Type == 'L')
            F.Length = 1;
        FRecordLength += F.Length;
    }
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail(QStringLiteral("cannot create the table file: %1").arg(FFile.errorString()));
    const QByteArray H = Header();
    if (FFile.write(H) != H.size())
        Fail(QStringLiteral("cannot write the table file: %1").arg(FFile.errorString()));
}

TDbfWriter::~TDbfWriter()
{
    if (FFile.isOpen()) {
        // A destructor must not throw, so a failure to finish the file is swallowed here. Call
        // Close directly to see the error.
        try {
            Close();
        } catch (...) {
        }
    }
}

void TDbfWriter::Fail(const QString& Reason) const
{
    throw EPlatformError(FFileName, Reason);
}

QByteArray TDbfWriter::Header() const
{
    // The header is 32 bytes, plus one 32-byte descriptor per field, plus a 0x0D terminator: three
    // fields give 32+96+1 = 129 bytes.
    const int HeaderLength = 32 + 32 * FFields.size() + 1;
    QByteArray H(HeaderLength, '\0');
    H[0] = '\x03';
    // The year is stored in one byte as years since 1900, clamped to 0..255, so 2024 is stored as
    // 124.
    H[1] = char(qBound(0, FLastUpdate.year() - 1900, 255));
    H[2] = char(FLastUpdate.month());
    H[3] = char(FLastUpdate.day());
    for (int I = 0; I < 4; ++I)
        H[4 + I] = char((quint32(FCount) >> (8 * I)) & 0xFF);
    H[8] = char(HeaderLength & 0xFF);
    H[9] = char(HeaderLength >> 8);
    H[10] = char(FRecordLength & 0xFF);
    H[11] = char(FRecordLength >> 8);
    H[29] = char(TCodePage::LanguageDriver(FCodePage.Number()));
    int Pos = 32;
    for (const TDbfFieldDef& F : FFields) {
        // Names are at most 10 bytes, so the zero fill always leaves a zero byte between the name
        // and the type letter at offset 11.
        const QByteArray Name = F.Name.toUpper().toLatin1();
        for (int I = 0; I < Name.size(); ++I)
            H[Pos + I] = Name[I];
        H[Pos + 11] = F.Type;
        H[Pos + 16] = char(F.Length);
        H[Pos + 17] = char(F.Decimals);
        Pos += 32;
    }
    H[Pos] = '\x0D';
    return H;
}

void TDbfWriter::Append(const QList<QVariant>& Values, bool Deleted)
{
    if (!FFile.isOpen())
        Fail(QStringLiteral("the table is already closed"));
    if (Values.size() != FFields.size())
        Fail(QStringLiteral("record %1 has %2 values for %3 fields")
                 .arg(FCount + 1)
                 .arg(Values.size())
                 .arg(FFields.size()));
    // The record starts as all blanks, so a null value leaves its field as spaces. Field bytes
    // follow the deletion flag at byte 0.
    QByteArray Rec(FRecordLength, ' ');
    Rec[0] = Deleted ? '*' : ' ';
    int Pos = 1;
    for (int I = 0; I < FFields.size(); ++I) {
        const TDbfFieldDef& F = FFields[I];
        const QVariant& V = Values[I];
        auto Bad = [&](const QString& Why) {
            Fail(QStringLiteral("record %1, field %2: %3").arg(FCount + 1).arg(F.Name, Why));
        };
        QByteArray Bytes;
        // Null and invalid values skip encoding. Only L writes anything for them, the "?" below.
        const bool Blank = !V.isValid() || V.isNull();
        if (!Blank) {
            switch (F.Type) {
            case 'C': {
                if (!FCodePage.Encode(V.toString(), Bytes))
                    Bad(QStringLiteral("'%1' has characters that code page %2 cannot hold")
                            .arg(V.toString())
                            .arg(FCodePage.Number()));
                if (Bytes.size() > F.Length)
                    Bad(QStringLiteral("'%1' needs %2 bytes, the field holds %3")
                            .arg(V.toString())
                            .arg(Bytes.size())
                            .arg(F.Length));
                break;
            }
            case 'N': {
                bool Ok = false;
                const double D = V.toDouble(&Ok);
                if (!Ok || !std::isfinite(D))
                    Bad(QStringLiteral("'%1' is not a number").arg(V.toString()));
                Bytes = QByteArray::number(D, 'f', F.Decimals);
                // A negative value that rounds to zero would keep its minus sign. For example,
                // -0.001 with two decimals gives "-0.00": its three zeros equal its five bytes
                // less the sign and the point, so the sign is dropped.
                if (Bytes == "-0" || (Bytes.startsWith("-0.") && Bytes.count('0') == Bytes.size() - 2))
                    Bytes.remove(0, 1);
                if (Bytes.size() > F.Length)
                    Bad(QStringLiteral("%1 does not fit in %2 digits")
                            .arg(QString::fromLatin1(Bytes))
                            .arg(F.Length));
                // Numbers are right-aligned with leading blanks: 3.14159 in N(8,2) becomes "3.14",
                // then "    3.14".
                Bytes = QByteArray(F.Length - Bytes.size(), ' ') + Bytes;
                break;
            }
            case 'D': {
                const QDate D = V.toDate();
                if (!D.isValid() || D.year() < 1 || D.year() > 9999)
                    Bad(QStringLiteral("'%1' is not a date").arg(V.toString()));
                Bytes = D.toString(QStringLiteral("yyyyMMdd")).toLatin1();
                break;
            }
            case 'L':
                Bytes = V.toBool() ? "T" : "F";
                break;
            }
        } else if (F.Type == 'L') {
            Bytes = "?";
        }
        // Bytes never exceeds the field length at this point, so the copy stays inside the field,
        // and shorter text keeps the trailing blanks.
        for (int K = 0; K < Bytes.size(); ++K)
            Rec[Pos + K] = Bytes[K];
        Pos += F.Length;
    }
    if (FFile.write(Rec) != Rec.size())
        Fail(QStringLiteral("cannot write the table file: %1").arg(FFile.errorString()));
    ++FCount;
}

void TDbfWriter::Close()
{
    if (!FFile.isOpen())
        return;
    // The 0x1A end-of-file mark follows the last record. The header is then rewritten at offset 0
    // with the count reached.
    bool Ok = FFile.write("\x1A", 1) == 1;
    const QByteArray H = Header();
    Ok = Ok && FFile.seek(0) && FFile.write(H) == H.size();
    FFile.close();
    // Errors are checked again after close because buffered data is flushed there.
    if (!Ok || FFile.error() != QFileDevice::NoError)
        Fail(QStringLiteral("cannot write the table file: %1").arg(FFile.errorString()));
}

} // namespace folio
