#include "platform/data/dbffile.h"

#include "platform/core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <cstring>
#include <limits>

namespace folio {

namespace {

quint16 U16(const char* P)
{
    return quint16(quint8(P[0]) | (quint8(P[1]) << 8));
}

quint32 U32(const char* P)
{
    return quint32(quint8(P[0])) | (quint32(quint8(P[1])) << 8) | (quint32(quint8(P[2])) << 16) |
           (quint32(quint8(P[3])) << 24);
}

quint32 U32BE(const char* P)
{
    return (quint32(quint8(P[0])) << 24) | (quint32(quint8(P[1])) << 16) | (quint32(quint8(P[2])) << 8) |
           quint32(quint8(P[3]));
}

qint64 I64(const char* P)
{
    quint64 V = 0;
    for (int I = 7; I >= 0; --I)
        V = (V << 8) | quint8(P[I]);
    return static_cast<qint64>(V);
}

bool IsBlank(char C)
{
    return C == ' ' || C == '\0';
}

// The bytes between leading and trailing blanks.
void Trim(const char*& B, const char*& E)
{
    while (B < E && IsBlank(*B))
        ++B;
    while (E > B && IsBlank(E[-1]))
        --E;
}

bool IsFoxPro(quint8 Version)
{
    return Version == 0x30 || Version == 0x31 || Version == 0x32 || Version == 0xF5 || Version == 0xFB ||
           Version == 0x02;
}

bool IsVisualFoxPro(quint8 Version)
{
    return Version == 0x30 || Version == 0x31 || Version == 0x32;
}

QString Printable(const char* B, const char* E)
{
    QString R;
    for (const char* P = B; P < E; ++P) {
        const quint8 C = quint8(*P);
        R += (C >= 0x20 && C < 0x7F) ? QChar(QLatin1Char(char(C))) : QLatin1Char('?');
    }
    return R;
}

QVariant NullOf(TFieldType T)
{
    switch (T) {
    case ftString:
    case ftMemo:
        return QVariant(QMetaType::fromType<QString>());
    case ftFloat:
    case ftCurrency:
        return QVariant(QMetaType::fromType<double>());
    case ftInteger:
        return QVariant(QMetaType::fromType<qint64>());
    case ftBoolean:
        return QVariant(QMetaType::fromType<bool>());
    case ftDate:
        return QVariant(QMetaType::fromType<QDate>());
    case ftDateTime:
        return QVariant(QMetaType::fromType<QDateTime>());
    default:
        return QVariant(QMetaType::fromType<QByteArray>());
    }
}

// The file in Dir whose name matches Name without regard to letter case (tables copied from DOS disks
// come in either case), or an empty string.
QString FindIgnoringCase(const QDir& Dir, const QString& Name)
{
    if (Dir.exists(Name))
        return Dir.filePath(Name);
    const QStringList Entries = Dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& E : Entries)
        if (E.compare(Name, Qt::CaseInsensitive) == 0)
            return Dir.filePath(E);
    return QString();
}

constexpr qint64 MemoHeaderSize = 512;

} // namespace

QString TDbfColumn::TypeText() const
{
    const QString L = QString(QLatin1Char(Type));
    switch (Type) {
    case 'C':
        return QStringLiteral("C(%1)").arg(Length);
    case 'N':
    case 'F':
        return Decimals ? QStringLiteral("%1(%2,%3)").arg(L).arg(Length).arg(Decimals)
                        : QStringLiteral("%1(%2)").arg(L).arg(Length);
    default:
        return L;
    }
}

TDbfFile::TDbfFile() = default;

TDbfFile::~TDbfFile() = default;

void TDbfFile::Fail(const QString& Reason) const
{
    throw EPlatformError(FName, Reason);
}

void TDbfFile::FailValue(int Record, const TDbfColumn& C, const QString& Reason) const
{
    Fail(QStringLiteral("record %1, field %2: %3").arg(Record + 1).arg(C.Name, Reason));
}

void TDbfFile::Close()
{
    FColumns.clear();
    FCodePage.reset();
    FFile.reset();
    FMemoFile.reset();
    FDataCopy.clear();
    FMemoCopy.clear();
    FData = nullptr;
    FSize = 0;
    FMemoData = nullptr;
    FMemoSize = 0;
    FMemoKind = TMemoKind::None;
    FRecordCount = 0;
    FLiveCount = -1;
    FNullFlagsColumn = -1;
    FHasMemoColumns = false;
    FMemoName.clear();
}

void TDbfFile::Open(const QString& FileName, int CodePage)
{
    Close();
    FName = FileName;
    auto F = std::make_unique<QFile>(FileName);
    if (!QFileInfo(FileName).isFile())
        Fail(QStringLiteral("table file not found"));
    if (!F->open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot open the table file: %1").arg(F->errorString()));
    FSize = F->size();
    if (FSize > 0) {
        // Mapped, not read: opening a large table costs nothing and the scan reads straight from the page
        // cache. Where mapping is impossible the bytes are read instead.
        if (uchar* P = F->map(0, FSize))
            FData = reinterpret_cast<const char*>(P);
        else {
            FDataCopy = F->readAll();
            if (FDataCopy.size() != FSize)
                Fail(QStringLiteral("cannot read the table file: %1").arg(F->errorString()));
            FData = FDataCopy.constData();
        }
    } else {
        FData = "";
    }
    FFile = std::move(F);
    try {
        Parse(CodePage);
        if (FHasMemoColumns) {
            const QFileInfo Info(FileName);
            const QString Base = Info.completeBaseName();
            const QStringList Exts = IsFoxPro(FVersion)
                                         ? QStringList{QStringLiteral(".FPT"), QStringLiteral(".DBT")}
                                         : QStringList{QStringLiteral(".DBT"), QStringLiteral(".FPT")};
            QString MemoPath;
            for (const QString& Ext : Exts) {
                MemoPath = FindIgnoringCase(Info.dir(), Base + Ext);
                if (!MemoPath.isEmpty())
                    break;
            }
            if (MemoPath.isEmpty())
                Fail(QStringLiteral("memo file %1 not found").arg(Base + Exts.first()));
            FMemoName = MemoPath;
            auto M = std::make_unique<QFile>(MemoPath);
            if (!M->open(QIODevice::ReadOnly))
                Fail(QStringLiteral("cannot open the memo file %1: %2").arg(MemoPath, M->errorString()));
            FMemoSize = M->size();
            if (FMemoSize > 0) {
                if (uchar* P = M->map(0, FMemoSize))
                    FMemoData = reinterpret_cast<const char*>(P);
                else {
                    FMemoCopy = M->readAll();
                    FMemoSize = FMemoCopy.size();
                    FMemoData = FMemoCopy.constData();
                }
            } else {
                FMemoData = "";
            }
            FMemoFile = std::move(M);
            if (MemoPath.endsWith(QLatin1String(".FPT"), Qt::CaseInsensitive))
                FMemoKind = TMemoKind::Fpt;
            else
                FMemoKind = FVersion == 0x83 ? TMemoKind::Dbt3 : TMemoKind::Dbt4;
            ParseMemoHeader();
        }
    } catch (...) {
        const QString Name = FName;
        Close();
        FName = Name;
        throw;
    }
}

void TDbfFile::OpenData(const QByteArray& Data, const QByteArray& Memo, const QString& Name, int CodePage)
{
    Close();
    FName = Name;
    FDataCopy = Data;
    FData = FDataCopy.constData();
    FSize = FDataCopy.size();
    try {
        Parse(CodePage);
        if (FHasMemoColumns) {
            if (Memo.isEmpty())
                Fail(QStringLiteral("memo file not found"));
            FMemoCopy = Memo;
            FMemoData = FMemoCopy.constData();
            FMemoSize = FMemoCopy.size();
            FMemoName = Name + QStringLiteral(" (memo)");
            FMemoKind = IsFoxPro(FVersion) ? TMemoKind::Fpt
                        : FVersion == 0x83 ? TMemoKind::Dbt3
                                           : TMemoKind::Dbt4;
            ParseMemoHeader();
        }
    } catch (...) {
        Close();
        FName = Name;
        throw;
    }
}

void TDbfFile::Parse(int CodePageOverride)
{
    if (FSize < 32)
        Fail(QStringLiteral("truncated header: the file holds %1 bytes, a table header needs at least 32")
                 .arg(FSize));
    FVersion = quint8(FData[0]);
    switch (FVersion) {
    case 0x02:
    case 0x03:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0x8E:
    case 0xCB:
    case 0xF5:
    case 0xFB:
        break;
    case 0x04:
    case 0x44:
    case 0x8C:
    case 0xC4:
        Fail(QStringLiteral("dBase 7 tables (version byte 0x%1) are not supported")
                 .arg(FVersion, 2, 16, QLatin1Char('0')));
    default:
        Fail(QStringLiteral("not a dBase table: unknown version byte 0x%1")
                 .arg(FVersion, 2, 16, QLatin1Char('0')));
    }
    // Years since 1900, though many writers store the year modulo 100: small values are this century's.
    const int Year = quint8(FData[1]);
    FLastUpdate = QDate(Year < 80 ? 2000 + Year : 1900 + Year, quint8(FData[2]), quint8(FData[3]));
    const quint32 Count = U32(FData + 4);
    FHeaderLength = U16(FData + 8);
    FRecordLength = U16(FData + 10);
    FLanguageDriver = quint8(FData[29]);
    if (Count > quint32(std::numeric_limits<int>::max()))
        Fail(QStringLiteral("inconsistent header: record count %1 is impossible").arg(Count));
    FRecordCount = int(Count);
    if (FHeaderLength < 33)
        Fail(QStringLiteral("inconsistent header: header length %1 is too small").arg(FHeaderLength));
    if (FHeaderLength > FSize)
        Fail(QStringLiteral("truncated header: header length %1 exceeds the file size %2")
                 .arg(FHeaderLength)
                 .arg(FSize));
    if (FRecordLength < 2)
        Fail(QStringLiteral("inconsistent header: record length %1 is too small").arg(FRecordLength));

    const bool Vfp = IsVisualFoxPro(FVersion);
    QList<QByteArray> RawNames;
    QList<TDbfColumn> All;
    int Pos = 32;
    int Offset = 1;
    int NullBits = 0;
    for (;;) {
        if (Pos >= FHeaderLength)
            Fail(QStringLiteral("inconsistent header: the field list has no end marker within the header"));
        if (FData[Pos] == '\x0D')
            break;
        if (Pos + 32 > FHeaderLength)
            Fail(QStringLiteral("truncated header: field descriptor at byte %1 is cut off").arg(Pos));
        const char* D = FData + Pos;
        TDbfColumn C;
        const char* NameEnd = static_cast<const char*>(std::memchr(D, 0, 11));
        QByteArray Raw(D, NameEnd ? int(NameEnd - D) : 11);
        while (Raw.endsWith(' '))
            Raw.chop(1);
        C.Type = char(std::toupper(quint8(D[11])));
        C.Length = quint8(D[16]);
        C.Decimals = quint8(D[17]);
        C.Flags = Vfp ? quint8(D[18]) : 0;
        C.Offset = Offset;
        const QString Letter = Printable(D + 11, D + 12);
        const QString Which =
            QStringLiteral("field %1 (%2)").arg(All.size() + 1).arg(Printable(Raw.cbegin(), Raw.cend()));
        if (Raw.isEmpty())
            Fail(QStringLiteral("inconsistent header: field %1 has no name").arg(All.size() + 1));
        if (C.Length == 0)
            Fail(QStringLiteral("inconsistent header: %1 has length 0").arg(Which));
        auto NeedLength = [&](std::initializer_list<int> Allowed) {
            for (int A : Allowed)
                if (C.Length == A)
                    return;
            Fail(QStringLiteral("inconsistent header: %1 of type %2 has length %3")
                     .arg(Which, Letter)
                     .arg(C.Length));
        };
        switch (C.Type) {
        case 'C':
            C.FieldType = ftString;
            C.Decimals = 0;
            break;
        case 'N':
        case 'F':
            C.FieldType = ftFloat;
            if (C.Decimals >= C.Length && C.Decimals > 0)
                Fail(QStringLiteral("inconsistent header: %1 has %2 decimals in %3 digits")
                         .arg(Which)
                         .arg(C.Decimals)
                         .arg(C.Length));
            break;
        case 'D':
            NeedLength({8});
            C.FieldType = ftDate;
            break;
        case 'L':
            NeedLength({1});
            C.FieldType = ftBoolean;
            break;
        case 'M':
            NeedLength({10, 4});
            C.FieldType = (C.Flags & 0x04) ? ftBlob : ftMemo;
            FHasMemoColumns = true;
            break;
        case 'G':
        case 'P':
            NeedLength({10, 4});
            C.FieldType = ftBlob;
            FHasMemoColumns = true;
            break;
        case 'I':
            NeedLength({4});
            C.FieldType = ftInteger;
            break;
        case 'B':
            if (IsFoxPro(FVersion)) {
                NeedLength({8});
                C.FieldType = ftFloat;
            } else {
                NeedLength({10});
                C.FieldType = ftBlob;
                FHasMemoColumns = true;
            }
            break;
        case 'Y':
            NeedLength({8});
            C.FieldType = ftCurrency;
            break;
        case 'T':
            NeedLength({8});
            C.FieldType = ftDateTime;
            break;
        case '0':
            C.FieldType = ftBytes; // _NullFlags: hidden
            C.Flags |= 0x01;
            break;
        default:
            Fail(QStringLiteral("%1 has unknown type '%2'").arg(Which, Letter));
        }
        if (C.Type != 'C' && C.Type != 'N' && C.Type != 'F')
            C.Decimals = 0;
        if (Vfp && (C.Flags & 0x02) && !(C.Flags & 0x01))
            C.NullBit = NullBits++;
        Offset += C.Length;
        if (Offset > FRecordLength)
            Fail(QStringLiteral("inconsistent header: the fields need more than the record length %1")
                     .arg(FRecordLength));
        RawNames.append(Raw);
        All.append(C);
        Pos += 32;
    }
    if (Offset != FRecordLength)
        Fail(QStringLiteral("inconsistent header: record length %1 disagrees with the fields (%2 bytes)")
                 .arg(FRecordLength)
                 .arg(Offset));
    const qint64 Need = qint64(FHeaderLength) + qint64(FRecordCount) * FRecordLength;
    if (Need > FSize)
        Fail(QStringLiteral("truncated file: the header announces %1 records of %2 bytes (%3 bytes with the "
                            "header), the file holds %4")
                 .arg(FRecordCount)
                 .arg(FRecordLength)
                 .arg(Need)
                 .arg(FSize));

    int Cp = CodePageOverride;
    if (Cp == 0)
        Cp = TCodePage::FromLanguageDriver(FLanguageDriver);
    if (Cp == 0 || !TCodePage::IsSupported(Cp)) {
        if (CodePageOverride != 0)
            Fail(QStringLiteral("code page %1 is not supported").arg(CodePageOverride));
        Cp = 1252; // no or an unknown language driver: the Windows default
    }
    FCodePage = std::make_unique<TCodePage>(Cp);

    for (int I = 0; I < All.size(); ++I) {
        TDbfColumn& C = All[I];
        C.Name = FCodePage->Decode(RawNames[I]);
        if (C.Flags & 0x01) {
            if (C.Name.compare(QLatin1String("_NullFlags"), Qt::CaseInsensitive) == 0) {
                FNullFlags = C;
                FNullFlagsColumn = I;
            }
            continue;
        }
        FColumns.append(C);
    }
    if (NullBits > 0 && (FNullFlagsColumn < 0 || FNullFlags.Length * 8 < NullBits))
        Fail(QStringLiteral("inconsistent header: %1 fields may be null but the null-flags column is missing "
                            "or too short")
                 .arg(NullBits));
    if (FColumns.isEmpty())
        Fail(QStringLiteral("inconsistent header: the table has no fields"));
}

void TDbfFile::ParseMemoHeader()
{
    switch (FMemoKind) {
    case TMemoKind::Fpt:
        if (FMemoSize < 8)
            Fail(QStringLiteral("memo file %1 is truncated (%2 bytes)").arg(FMemoName).arg(FMemoSize));
        FMemoBlockSize = quint16((quint8(FMemoData[6]) << 8) | quint8(FMemoData[7]));
        if (FMemoBlockSize == 0)
            Fail(QStringLiteral("memo file %1 has block size 0").arg(FMemoName));
        break;
    case TMemoKind::Dbt4:
        FMemoBlockSize = FMemoSize >= 22 ? U16(FMemoData + 20) : 0;
        if (FMemoBlockSize == 0)
            FMemoBlockSize = 512;
        break;
    default:
        FMemoBlockSize = 512;
        break;
    }
}

int TDbfFile::LiveRecordCount() const
{
    if (FLiveCount < 0) {
        int N = 0;
        for (int R = 0; R < FRecordCount; ++R)
            N += RecordData(R)[0] != '*';
        FLiveCount = N;
    }
    return FLiveCount;
}

bool TDbfFile::IsNullByFlag(const char* Rec, const TDbfColumn& C) const
{
    if (C.NullBit < 0)
        return false;
    const quint8 Byte = quint8(Rec[FNullFlags.Offset + C.NullBit / 8]);
    return (Byte >> (C.NullBit % 8)) & 1;
}

QByteArray TDbfFile::ReadMemo(int Record, const TDbfColumn& C, bool& IsNull) const
{
    IsNull = true;
    const char* P = RecordData(Record) + C.Offset;
    quint64 Block = 0;
    if (C.Length == 4) {
        Block = U32(P);
    } else {
        const char* B = P;
        const char* E = P + C.Length;
        Trim(B, E);
        if (B == E)
            return QByteArray();
        for (const char* Q = B; Q < E; ++Q) {
            if (*Q < '0' || *Q > '9')
                FailValue(Record, C,
                          QStringLiteral("invalid memo pointer '%1'").arg(Printable(P, P + C.Length)));
            Block = Block * 10 + quint64(*Q - '0');
        }
    }
    if (Block == 0)
        return QByteArray();
    const quint64 Start = Block * quint64(FMemoBlockSize);
    if (Start < quint64(qMin<qint64>(MemoHeaderSize, FMemoBlockSize)) || Start >= quint64(FMemoSize))
        FailValue(Record, C,
                  QStringLiteral("memo block %1 lies outside the memo file %2 (%3 bytes)")
                      .arg(Block)
                      .arg(FMemoName)
                      .arg(FMemoSize));
    const char* M = FMemoData + Start;
    const qint64 Left = FMemoSize - qint64(Start);
    IsNull = false;
    if (FMemoKind == TMemoKind::Fpt) {
        if (Left < 8)
            FailValue(Record, C,
                      QStringLiteral("memo block %1 is cut off at the end of %2").arg(Block).arg(FMemoName));
        const quint32 Len = U32BE(M + 4);
        if (qint64(Len) > Left - 8)
            FailValue(Record, C,
                      QStringLiteral("memo block %1 of %2 bytes runs past the end of %3")
                          .arg(Block)
                          .arg(Len)
                          .arg(FMemoName));
        return QByteArray(M + 8, qsizetype(Len));
    }
    // dBase IV marks used blocks with FF FF 08 00 and a length that counts these 8 bytes; dBase III ends
    // the text with 0x1A (or the file ends).
    if (Left >= 8 && quint8(M[0]) == 0xFF && quint8(M[1]) == 0xFF && M[2] == 0x08 && M[3] == 0x00) {
        const quint32 Len = U32(M + 4);
        if (Len < 8 || qint64(Len) > Left)
            FailValue(Record, C,
                      QStringLiteral("memo block %1 of %2 bytes runs past the end of %3")
                          .arg(Block)
                          .arg(Len)
                          .arg(FMemoName));
        return QByteArray(M + 8, qsizetype(Len - 8));
    }
    const void* End = std::memchr(M, 0x1A, size_t(Left));
    return QByteArray(M, End ? qsizetype(static_cast<const char*>(End) - M) : qsizetype(Left));
}

QVariant TDbfFile::Value(int Record, int Column) const
{
    if (Record < 0 || Record >= FRecordCount || Column < 0 || Column >= FColumns.size())
        return QVariant();
    const TDbfColumn& C = FColumns[Column];
    const char* Rec = RecordData(Record);
    if (C.NullBit >= 0 && IsNullByFlag(Rec, C))
        return NullOf(C.FieldType);
    const char* B = Rec + C.Offset;
    const char* E = B + C.Length;
    switch (C.Type) {
    case 'C': {
        while (E > B && IsBlank(E[-1]))
            --E;
        if (E == B)
            return NullOf(ftString);
        return FCodePage->Decode(B, E - B);
    }
    case 'N':
    case 'F': {
        Trim(B, E);
        if (B == E)
            return NullOf(ftFloat);
        const char* S = B;
        if (*S == '+')
            ++S;
        // Digits only: the C library would also take "inf" and "nan".
        const char* Digit = S < E && *S == '-' ? S + 1 : S;
        const bool Numeric = Digit < E && ((*Digit >= '0' && *Digit <= '9') || *Digit == '.');
        double V = 0;
        const auto R = std::from_chars(S, E, V);
        if (!Numeric || R.ec != std::errc() || R.ptr != E)
            FailValue(Record, C, QStringLiteral("invalid number '%1'").arg(Printable(B, E)));
        return V;
    }
    case 'D': {
        bool Blank = true;
        for (const char* P = B; P < E; ++P)
            if (!IsBlank(*P) && *P != '0')
                Blank = false;
        if (Blank)
            return NullOf(ftDate);
        int Parts[3] = {0, 0, 0};
        const int Widths[3] = {4, 2, 2};
        const char* P = B;
        for (int K = 0; K < 3; ++K)
            for (int W = 0; W < Widths[K]; ++W, ++P) {
                if (*P < '0' || *P > '9')
                    FailValue(Record, C, QStringLiteral("invalid date '%1'").arg(Printable(B, E)));
                Parts[K] = Parts[K] * 10 + (*P - '0');
            }
        const QDate D(Parts[0], Parts[1], Parts[2]);
        if (!D.isValid())
            FailValue(Record, C, QStringLiteral("invalid date '%1'").arg(Printable(B, E)));
        return D;
    }
    case 'L':
        switch (*B) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return true;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return false;
        case ' ':
        case '?':
        case '\0':
            return NullOf(ftBoolean);
        default:
            FailValue(Record, C, QStringLiteral("invalid logical value '%1'").arg(Printable(B, E)));
        }
    case 'I':
        return qint64(qint32(U32(B)));
    case 'Y':
        return double(I64(B)) / 10000.0;
    case 'T': {
        const qint32 Day = qint32(U32(B));
        const qint32 Ms = qint32(U32(B + 4));
        if (Day == 0 && Ms == 0)
            return NullOf(ftDateTime);
        const QDate D = QDate::fromJulianDay(Day);
        if (Day < 0 || !D.isValid() || Ms < 0 || Ms >= 86400000)
            FailValue(Record, C, QStringLiteral("invalid date-time (day %1, %2 ms)").arg(Day).arg(Ms));
        return QDateTime(D, QTime::fromMSecsSinceStartOfDay(Ms));
    }
    case 'B':
        if (C.FieldType == ftFloat) {
            const quint64 Bits = quint64(I64(B));
            double V;
            std::memcpy(&V, &Bits, sizeof V);
            return V;
        }
        [[fallthrough]];
    case 'M':
    case 'G':
    case 'P': {
        bool Null = true;
        QByteArray Data = ReadMemo(Record, C, Null);
        // An empty memo counts as blank, like blank text.
        if (Null || Data.isEmpty())
            return NullOf(C.FieldType);
        if (C.FieldType == ftMemo)
            return FCodePage->Decode(Data);
        return Data;
    }
    default:
        return QVariant();
    }
}

QString TDbfFile::VersionText() const
{
    switch (FVersion) {
    case 0x02:
        return QStringLiteral("FoxBASE");
    case 0x03:
        return QStringLiteral("dBase III/IV/5 or FoxPro, no memo");
    case 0x30:
        return QStringLiteral("Visual FoxPro");
    case 0x31:
        return QStringLiteral("Visual FoxPro, autoincrement");
    case 0x32:
        return QStringLiteral("Visual FoxPro, varchar");
    case 0x43:
        return QStringLiteral("dBase IV SQL table");
    case 0x63:
        return QStringLiteral("dBase IV SQL system table");
    case 0x83:
        return QStringLiteral("dBase III with memo");
    case 0x8B:
        return QStringLiteral("dBase IV/5 with memo");
    case 0x8E:
        return QStringLiteral("dBase IV with SQL table");
    case 0xCB:
        return QStringLiteral("dBase IV SQL table with memo");
    case 0xF5:
        return QStringLiteral("FoxPro 2 with memo");
    case 0xFB:
        return QStringLiteral("FoxBASE with memo");
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace folio
