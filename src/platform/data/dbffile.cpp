/*
 * Reads dBase, FoxBASE, FoxPro and Visual FoxPro tables and their memo files, from disk or from
 * memory. Open and OpenData both go through Attach. Attach parses the table header into column
 * descriptors and picks the code page; when there is a memo column, it also finds the memo file
 * and checks its header. Any error resets the object but keeps the name for messages. LoadWindow
 * reads whole records into a cached window, and Value decodes one column of one record by its type
 * letter; IsNull and LiveRecordCount build on the same reads. Malformed bytes raise EPlatformError
 * naming the file, and the record and field where one is known.
 */
#include "platform/data/dbffile.h"

#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace folio {

namespace {

// Little-endian 16-bit read; bytes pass through quint8 so that a signed char does not sign-extend.
quint16 U16(const char* P)
{
    return quint16(quint8(P[0]) | (quint8(P[1]) << 8));
}

quint32 U32(const char* P)
{
    return quint32(quint8(P[0])) | (quint32(quint8(P[1])) << 8) | (quint32(quint8(P[2])) << 16) |
           (quint32(quint8(P[3])) << 24);
}

// Big-endian, the order in which FPT memo headers store their block size and lengths.
quint32 U32BE(const char* P)
{
    return (quint32(quint8(P[0])) << 24) | (quint32(quint8(P[1])) << 16) | (quint32(quint8(P[2])) << 8) |
           quint32(quint8(P[3]));
}

// Little-endian 64-bit value, built from the last byte down and then reinterpreted as signed.
qint64 I64(const char* P)
{
    quint64 V = 0;
    for (int I = 7; I >= 0; --I)
        V = (V << 8) | quint8(P[I]);
    return static_cast<qint64>(V);
}

// Both spaces and NULs count as padding.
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

// The version bytes that VersionText names as FoxBASE, FoxPro 2 or Visual FoxPro.
bool IsFoxPro(quint8 Version)
{
    return Version == 0x30 || Version == 0x31 || Version == 0x32 || Version == 0xF5 || Version == 0xFB ||
           Version == 0x02;
}

bool IsVisualFoxPro(quint8 Version)
{
    return Version == 0x30 || Version == 0x31 || Version == 0x32;
}

// Non-ASCII and control bytes become '?', so messages can quote raw bytes without knowing their
// code page.
QString Printable(const char* B, const char* E)
{
    QString R;
    for (const char* P = B; P < E; ++P) {
        const quint8 C = quint8(*P);
        R += (C >= 0x20 && C < 0x7F) ? QChar(QLatin1Char(char(C))) : QLatin1Char('?');
    }
    return R;
}

// The value a missing entry of a column of type T reads as, carrying that column's type; unlisted
// types fall back to a byte array.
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
    // The exact name is tried first, which avoids listing the directory.
    if (Dir.exists(Name))
        return Dir.filePath(Name);
    const QStringList Entries = Dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& E : Entries)
        if (E.compare(Name, Qt::CaseInsensitive) == 0)
            return Dir.filePath(E);
    return QString();
}

// Memo files begin with a header of this size; ReadMemo rejects blocks that would start inside it.
constexpr qint64 MemoHeaderSize = 512;

enum TTypeTraits : quint8 {
    ttDecimals = 0x01, // keeps the descriptor's decimal count (N, F)
    ttMemo = 0x02,     // the record holds a block number in the memo file
    ttSystem = 0x04,   // hidden system column (_NullFlags)
    ttFoxPro = 0x08,   // only in FoxPro and Visual FoxPro tables
    ttDBase = 0x10,    // only in dBase tables
};

// What a descriptor's type letter means: the lengths it may have (0 = any) and the field type it maps to.
struct TTypeDescriptor
{
    char Letter;
    quint8 Lengths[2];
    TFieldType FieldType;
    quint8 Traits;
};

// FindType searches this table in order, so the table's version decides between the two 'B'
// entries: a FoxPro table gets the 8-byte double, any other table the 10-byte binary memo. Lengths
// {10, 4} allow a memo pointer as 10 ASCII digits or as a 4-byte binary block number.
constexpr TTypeDescriptor TypeDescriptors[] = {
    {'C', {0, 0}, ftString, 0},
    {'N', {0, 0}, ftFloat, ttDecimals},
    {'F', {0, 0}, ftFloat, ttDecimals},
    {'D', {8, 8}, ftDate, 0},
    {'L', {1, 1}, ftBoolean, 0},
    {'M', {10, 4}, ftMemo, ttMemo},
    {'G', {10, 4}, ftBlob, ttMemo},
    {'P', {10, 4}, ftBlob, ttMemo},
    {'I', {4, 4}, ftInteger, 0},
    {'B', {8, 8}, ftFloat, ttFoxPro},          // Visual FoxPro double
    {'B', {10, 10}, ftBlob, ttMemo | ttDBase}, // dBase 5 binary memo
    {'Y', {8, 8}, ftCurrency, 0},
    {'T', {8, 8}, ftDateTime, 0},
    {'0', {0, 0}, ftBytes, ttSystem},
};

const TTypeDescriptor* FindType(char Letter, quint8 Version)
{
    const bool Fox = IsFoxPro(Version);
    for (const TTypeDescriptor& T : TypeDescriptors)
        if (T.Letter == Letter && !((T.Traits & ttFoxPro) && !Fox) && !((T.Traits & ttDBase) && Fox))
            return &T;
    return nullptr;
}

} // namespace

QString TDbfColumn::TypeText() const
{
    // An N column of length 10 with 2 decimals reads 'N(10,2)'; a memo reads just 'M'.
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
    // Messages count records from 1, so internal record 0 is reported as record 1.
    Fail(QStringLiteral("record %1, field %2: %3").arg(Record + 1).arg(C.Name, Reason));
}

// Bytes read by position, from an open file or from memory. A file that shrank since it was opened answers
// fewer bytes than asked for; the caller reports that.
class TDbfFile::TSource
{
public:
    // An in-memory source; FFd stays -1, which is how ReadAt picks the memory path.
    explicit TSource(const QByteArray& Bytes) : FBytes(Bytes), FSize(Bytes.size()) {}
    TSource(int Fd, qint64 Size) : FFd(Fd), FSize(Size) {}
    ~TSource()
    {
        // Owns the descriptor that OpenFile hands over.
        if (FFd >= 0)
            ::close(FFd);
    }
    TSource(const TSource&) = delete;
    TSource& operator=(const TSource&) = delete;

    qint64 Size() const { return FSize; }

    // Reads up to Length bytes at Pos into Dest: the count read, or -1 with errno set.
    qint64 ReadAt(qint64 Pos, char* Dest, qint64 Length) const
    {
        if (FFd < 0) {
            // Clamps the count to the bytes left after Pos, so a read past the end answers fewer
            // bytes rather than failing: asking for 10 bytes at Pos 95 of 100 gives 5.
            const qint64 N = qBound<qint64>(0, qint64(FBytes.size()) - Pos, Length);
            if (N > 0)
                std::memcpy(Dest, FBytes.constData() + Pos, size_t(N));
            return N;
        }
        qint64 Done = 0;
        while (Done < Length) {
            // pread uses no shared file offset, so reads at different positions do not disturb
            // each other.
            const ssize_t N = ::pread(FFd, Dest + Done, size_t(Length - Done), off_t(Pos + Done));
            if (N < 0 && errno == EINTR)
                continue;
            if (N < 0)
                return -1;
            // End of file gives a short count, which ReadExactly reports as a file that shrank.
            if (N == 0)
                break;
            Done += N;
        }
        return Done;
    }

    // Opens a regular file for reading; raises EPlatformError naming it otherwise.
    static std::unique_ptr<TSource> OpenFile(const QString& FileName, const QString& What)
    {
        RequireRegularFile(FileName);
        // Non-blocking, so that a file swapped for a FIFO after the check cannot hang the open.
        const int Fd = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (Fd < 0)
            throw EPlatformError(FileName,
                                 QStringLiteral("cannot open the %1: %2").arg(What, SystemErrorText(errno)));
        struct stat St;
        // The descriptor itself is checked again, since the path may have changed after
        // RequireRegularFile.
        if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
            ::close(Fd);
            throw EPlatformError(FileName, QStringLiteral("is not a regular file"));
        }
        NoteInputFile(FileName);
        // The size is fixed here; if the file shrinks later, that shows up as short reads.
        return std::make_unique<TSource>(Fd, qint64(St.st_size));
    }

private:
    QByteArray FBytes;
    int FFd = -1;
    qint64 FSize = 0;
};

TDbfFile::TMemoKind TDbfFile::MemoKindOf(quint8 Version, const QString& MemoFileName)
{
    // The memo file's name says its layout; a dBase file's version byte tells dBase III from IV blocks.
    if (MemoFileName.endsWith(QLatin1String(".FPT"), Qt::CaseInsensitive))
        return TMemoKind::Fpt;
    // Any memo that is not FPT is read as dBase IV blocks, except for version 0x83, which
    // VersionText names dBase III with memo.
    return Version == 0x83 ? TMemoKind::Dbt3 : TMemoKind::Dbt4;
}

void TDbfFile::Close()
{
    // Resets the parsed state so that a failed or repeated open starts afresh; FName is left alone
    // so that later messages still name the file.
    FColumns.clear();
    FCodePage.reset();
    FTable.reset();
    FMemo.reset();
    FHeader.clear();
    FWindow.clear();
    FWindowFirst = FWindowEnd = 0;
    FSize = 0;
    FMemoSize = 0;
    FMemoKind = TMemoKind::None;
    FRecordCount = 0;
    // -1 marks the live count as not yet computed.
    FLiveCount = -1;
    FNullFlagsColumn = -1;
    FHasMemoColumns = false;
    FMemoName.clear();
}

void TDbfFile::Open(const QString& FileName, int CodePage)
{
    Close();
    FName = FileName;
    // A link that loops or leads nowhere is left to the open, which says which it is.
    if (!QFileInfo::exists(FileName) && !QFileInfo(FileName).isSymLink())
        Fail(QStringLiteral("table file not found"));
    Attach(TSource::OpenFile(FileName, QStringLiteral("table file")), CodePage,
           [Dir = QFileInfo(FileName).dir()](const QStringList& Candidates,
                                             QString& MemoName) -> std::unique_ptr<TSource> {
               for (const QString& C : Candidates) {
                   MemoName = FindIgnoringCase(Dir, C);
                   if (!MemoName.isEmpty())
                       return TSource::OpenFile(MemoName, QStringLiteral("memo file"));
               }
               return nullptr;
           });
}

void TDbfFile::OpenData(const QByteArray& Data, const QByteArray& Memo, const QString& Name, int CodePage,
                        const QString& MemoFileName)
{
    Close();
    FName = Name;
    Attach(std::make_unique<TSource>(Data), CodePage,
           [&](const QStringList& Candidates, QString& MemoName) -> std::unique_ptr<TSource> {
               // In memory there is one memo or none; the candidates serve only to name it when
               // MemoFileName is empty.
               if (Memo.isEmpty())
                   throw EPlatformError(Name, QStringLiteral("memo file not found"));
               MemoName = MemoFileName.isEmpty() ? Candidates.first() : MemoFileName;
               return std::make_unique<TSource>(Memo);
           });
}

void TDbfFile::Attach(std::unique_ptr<TSource> Table, int CodePage, const TMemoFinder& FindMemo)
{
    try {
        // Moved in before parsing, so the catch below can release it through Close.
        FTable = std::move(Table);
        FSize = FTable->Size();
        Parse(CodePage);
        if (FHasMemoColumns) {
            // FoxPro tables keep memos in .FPT files, dBase tables in .DBT ones; either is taken.
            const QFileInfo Info(FName);
            const QString Base = Info.completeBaseName();
            const QStringList Exts = IsFoxPro(FVersion)
                                         ? QStringList{QStringLiteral(".FPT"), QStringLiteral(".DBT")}
                                         : QStringList{QStringLiteral(".DBT"), QStringLiteral(".FPT")};
            QString MemoName;
            // For a FoxPro table people.dbf, the finder is asked for people.FPT first and
            // people.DBT second.
            FMemo = FindMemo({Base + Exts[0], Base + Exts[1]}, MemoName);
            if (!FMemo)
                Fail(QStringLiteral("memo file %1 not found").arg(Base + Exts.first()));
            FMemoName = MemoName;
            FMemoSize = FMemo->Size();
            // The extension of the memo actually found decides its layout, not the table's version
            // alone.
            FMemoKind = MemoKindOf(FVersion, FMemoName);
            ParseMemoHeader();
        }
    } catch (...) {
        // Close clears everything; the name is restored so that later messages still identify the
        // table.
        const QString Name = FName;
        Close();
        FName = Name;
        throw;
    }
}

void TDbfFile::ReadExactly(const TSource& From, const QString& What, qint64 Pos, char* Dest,
                           qint64 Length) const
{
    // Anything short of Length bytes fails: a failed read reports errno, a short one how many
    // bytes are missing and where.
    const qint64 N = From.ReadAt(Pos, Dest, Length);
    if (N < 0)
        Fail(QStringLiteral("cannot read the %1: %2").arg(What, SystemErrorText(errno)));
    if (N < Length)
        Fail(QStringLiteral("the %1 shrank while it was read (%2 bytes missing at byte %3)")
                 .arg(What)
                 .arg(Length - N)
                 .arg(Pos + N));
}

const char* TDbfFile::LoadWindow(int Record) const
{
    if (Record < 0 || Record >= FRecordCount)
        Fail(QStringLiteral("record %1 does not exist").arg(qint64(Record) + 1));
    // Whole records, about WindowBytes at a time; going backwards the window ends at the record asked for.
    const int PerWindow = qMax(1, int(WindowBytes / FRecordLength));
    int First = Record;
    if (Record < FWindowFirst && Record >= FWindowFirst - PerWindow)
        First = qMax(0, Record - PerWindow + 1);
    const int End = int(qMin<qint64>(FRecordCount, qint64(First) + PerWindow));
    // Emptied first, so that if ReadExactly throws, no stale window claims to hold these records.
    FWindowFirst = FWindowEnd = 0;
    FWindow.resize(qsizetype(End - First) * FRecordLength);
    ReadExactly(*FTable, QStringLiteral("table file"), FHeaderLength + qint64(First) * FRecordLength,
                FWindow.data(), FWindow.size());
    FWindowFirst = First;
    FWindowEnd = End;
    // Points into FWindow, so the pointer stays good only until the next window load.
    return FWindow.constData() + qsizetype(Record - First) * FRecordLength;
}

void TDbfFile::Parse(int CodePageOverride)
{
    // A table needs 32 fixed bytes before the field descriptors.
    if (FSize < 32)
        Fail(QStringLiteral("truncated header: the file holds %1 bytes, a table header needs at least 32")
                 .arg(FSize));
    // The header's length is a 16-bit count: read what it can be at most, and keep what it is.
    FHeader.resize(qsizetype(qMin<qint64>(FSize, 0xFFFF)));
    ReadExactly(*FTable, QStringLiteral("table file"), 0, FHeader.data(), FHeader.size());
    const char* Head = FHeader.constData();
    FVersion = quint8(Head[0]);
    // The version bytes that the message below calls dBase 7 fail with their own message; any
    // other unlisted byte means the file is not a table.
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
    const int Year = quint8(Head[1]);
    // A stored 5 reads as year 2005 and 99 as 1999. An impossible month or day leaves FLastUpdate
    // invalid instead of failing.
    FLastUpdate = QDate(Year < 80 ? 2000 + Year : 1900 + Year, quint8(Head[2]), quint8(Head[3]));
    const quint32 Count = U32(Head + 4);
    FHeaderLength = U16(Head + 8);
    FRecordLength = U16(Head + 10);
    FLanguageDriver = quint8(Head[29]);
    // The record count must fit an int, since record indexes are ints throughout.
    if (Count > quint32(std::numeric_limits<int>::max()))
        Fail(QStringLiteral("inconsistent header: record count %1 is impossible").arg(Count));
    FRecordCount = int(Count);
    // The smallest possible header is 33 bytes: 32 fixed bytes plus the 0x0D end marker.
    if (FHeaderLength < 33)
        Fail(QStringLiteral("inconsistent header: header length %1 is too small").arg(FHeaderLength));
    if (FHeaderLength > FSize)
        Fail(QStringLiteral("truncated header: header length %1 exceeds the file size %2")
                 .arg(FHeaderLength)
                 .arg(FSize));
    // A record needs at least its deletion byte and one byte of data.
    if (FRecordLength < 2)
        Fail(QStringLiteral("inconsistent header: record length %1 is too small").arg(FRecordLength));

    const bool Vfp = IsVisualFoxPro(FVersion);
    QList<QByteArray> RawNames;
    QList<TDbfColumn> All;
    // Descriptors start at byte 32 and take 32 bytes each. Offset starts at 1 because each
    // record's first byte is its deletion mark.
    int Pos = 32;
    int Offset = 1;
    int NullBits = 0;
    // Walks the descriptors up to the 0x0D terminator; the header-length check bounds the loop
    // when there is no terminator.
    for (;;) {
        if (Pos >= FHeaderLength)
            Fail(QStringLiteral("inconsistent header: the field list has no end marker within the header"));
        if (Head[Pos] == '\x0D')
            break;
        if (Pos + 32 > FHeaderLength)
            Fail(QStringLiteral("truncated header: field descriptor at byte %1 is cut off").arg(Pos));
        const char* D = Head + Pos;
        TDbfColumn C;
        // A name is up to 11 bytes, ended by the first NUL or by the end of the slot, with
        // trailing spaces stripped.
        const char* NameEnd = static_cast<const char*>(std::memchr(D, 0, 11));
        QByteArray Raw(D, NameEnd ? int(NameEnd - D) : 11);
        while (Raw.endsWith(' '))
            Raw.chop(1);
        // Type letters are compared in upper case, so 'c' reads as 'C'.
        C.Type = char(std::toupper(quint8(D[11])));
        C.Length = quint8(D[16]);
        C.Decimals = quint8(D[17]);
        // Only Visual FoxPro uses the flags byte. Below, 0x01 marks system columns, 0x02 nullable
        // ones and 0x04 binary memos.
        C.Flags = Vfp ? quint8(D[18]) : 0;
        C.Offset = Offset;
        const QString Letter = Printable(D + 11, D + 12);
        const QString Which =
            QStringLiteral("field %1 (%2)").arg(All.size() + 1).arg(Printable(Raw.cbegin(), Raw.cend()));
        if (Raw.isEmpty())
            Fail(QStringLiteral("inconsistent header: field %1 has no name").arg(All.size() + 1));
        if (C.Length == 0)
            Fail(QStringLiteral("inconsistent header: %1 has length 0").arg(Which));
        const TTypeDescriptor* T = FindType(C.Type, FVersion);
        if (!T)
            Fail(QStringLiteral("%1 has unknown type '%2'").arg(Which, Letter));
        // A fixed-size type must have one of its two lengths: a 'D' column of length 6 fails,
        // while an 'M' column of length 4 or 10 passes.
        if (T->Lengths[0] != 0 && C.Length != T->Lengths[0] && C.Length != T->Lengths[1])
            Fail(QStringLiteral("inconsistent header: %1 of type %2 has length %3")
                     .arg(Which, Letter)
                     .arg(C.Length));
        C.FieldType = T->FieldType;
        if (T->Traits & ttDecimals) {
            // Decimals must leave at least one digit: N(5,5) fails, N(5,4) passes, and zero
            // decimals always pass.
            if (C.Decimals >= C.Length && C.Decimals > 0)
                Fail(QStringLiteral("inconsistent header: %1 has %2 decimals in %3 digits")
                         .arg(Which)
                         .arg(C.Decimals)
                         .arg(C.Length));
        } else {
            // Other types ignore the decimals byte.
            C.Decimals = 0;
        }
        if (T->Traits & ttMemo) {
            FHasMemoColumns = true;
            // Visual FoxPro marks binary memos with a flag.
            if (C.FieldType == ftMemo && (C.Flags & 0x04))
                C.FieldType = ftBlob;
        }
        if (T->Traits & ttSystem)
            C.Flags |= 0x01;
        // Each nullable non-system column takes the next bit of _NullFlags in declaration order;
        // the third such column gets bit 2 of byte 0.
        if (Vfp && (C.Flags & 0x02) && !(C.Flags & 0x01))
            C.NullBit = NullBits++;
        Offset += C.Length;
        // Checked per column, so an overflow is reported before any further descriptors are read.
        if (Offset > FRecordLength)
            Fail(QStringLiteral("inconsistent header: the fields need more than the record length %1")
                     .arg(FRecordLength));
        RawNames.append(Raw);
        All.append(C);
        Pos += 32;
    }
    // The fields must fill the record exactly; a C(20) and an N(10) column need a record length of
    // 1 + 20 + 10 = 31.
    if (Offset != FRecordLength)
        Fail(QStringLiteral("inconsistent header: record length %1 disagrees with the fields (%2 bytes)")
                 .arg(FRecordLength)
                 .arg(Offset));
    // Computed in 64 bits, since a large int count times up to 65535 bytes overflows 32 bits.
    const qint64 Need = qint64(FHeaderLength) + qint64(FRecordCount) * FRecordLength;
    if (Need > FSize)
        Fail(QStringLiteral("truncated file: the header announces %1 records of %2 bytes (%3 bytes with the "
                            "header), the file holds %4")
                 .arg(FRecordCount)
                 .arg(FRecordLength)
                 .arg(Need)
                 .arg(FSize));

    // Keeps only the bytes the header declares; the rest of what was read belongs to the records.
    FHeader.truncate(FHeaderLength);

    // An explicit code page must be supported. Without one, the language driver's code page is
    // used when it is known and supported, else 1252.
    int Cp = CodePageOverride;
    if (Cp == 0)
        Cp = TCodePage::FromLanguageDriver(FLanguageDriver);
    if (Cp == 0 || !TCodePage::IsSupported(Cp)) {
        if (CodePageOverride != 0)
            Fail(QStringLiteral("code page %1 is not supported").arg(CodePageOverride));
        Cp = 1252; // no or an unknown language driver: the Windows default
    }
    FCodePage = std::make_unique<TCodePage>(Cp);

    // Names are decoded only now that the code page is known. System columns are left out of
    // FColumns, so the column indexes callers use skip hidden columns; the one named _NullFlags is
    // kept aside for the null bits.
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
    // Every null bit must fall inside _NullFlags; 9 nullable columns need a flags column at least
    // 2 bytes long.
    if (NullBits > 0 && (FNullFlagsColumn < 0 || FNullFlags.Length * 8 < NullBits))
        Fail(QStringLiteral("inconsistent header: %1 fields may be null but the null-flags column is missing "
                            "or too short")
                 .arg(NullBits));
    if (FColumns.isEmpty())
        Fail(QStringLiteral("inconsistent header: the table has no fields"));
}

void TDbfFile::ParseMemoHeader()
{
    // Zeroed so that bytes past a short memo header read as 0.
    char Head[22] = {};
    // A memo file shorter than 22 bytes is read in full rather than rejected here.
    const qint64 HeadSize = qMin<qint64>(FMemoSize, sizeof Head);
    ReadExactly(*FMemo, QStringLiteral("memo file"), 0, Head, HeadSize);
    switch (FMemoKind) {
    case TMemoKind::Fpt:
        if (FMemoSize < 8)
            Fail(QStringLiteral("memo file %1 is truncated (%2 bytes)").arg(FMemoName).arg(FMemoSize));
        // FPT stores its block size big-endian in bytes 6 and 7.
        FMemoBlockSize = quint16((quint8(Head[6]) << 8) | quint8(Head[7]));
        if (FMemoBlockSize == 0)
            Fail(QStringLiteral("memo file %1 has block size 0").arg(FMemoName));
        break;
    case TMemoKind::Dbt4:
        // dBase IV keeps the block size at byte 20; a 0 there, or a header too short to hold it,
        // falls back to 512.
        FMemoBlockSize = HeadSize >= 22 ? U16(Head + 20) : 0;
        if (FMemoBlockSize == 0)
            FMemoBlockSize = 512;
        break;
    default:
        // dBase III blocks are taken as 512 bytes.
        FMemoBlockSize = 512;
        break;
    }
}

int TDbfFile::LiveRecordCount() const
{
    // Counted on the first call by checking each record's deletion byte, which reads the whole
    // table. The result is cached until Close resets it to -1.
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
    // NullBit 10 reads bit 2 of the second byte of _NullFlags.
    const quint8 Byte = quint8(Rec[FNullFlags.Offset + C.NullBit / 8]);
    return (Byte >> (C.NullBit % 8)) & 1;
}

QByteArray TDbfFile::ReadMemo(int Record, const TDbfColumn& C, bool& IsNull) const
{
    // The memo counts as null until a block pointer is found and shown to lie inside the file.
    IsNull = true;
    const char* P = RecordData(Record) + C.Offset;
    quint64 Block = 0;
    // A 4-byte pointer is a binary little-endian block number; a 10-byte one is decimal text
    // padded with blanks.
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
            // Kept in 64 bits, so ten decimal digits cannot overflow.
            Block = Block * 10 + quint64(*Q - '0');
        }
    }
    // Block 0 means the record has no memo.
    if (Block == 0)
        return QByteArray();
    // Block 3 with 64-byte blocks starts at byte 192.
    const quint64 Start = Block * quint64(FMemoBlockSize);
    // The start must lie inside the file and past the memo header, or only past the first block
    // when blocks are smaller than the header.
    if (Start < quint64(qMin<qint64>(MemoHeaderSize, FMemoBlockSize)) || Start >= quint64(FMemoSize))
        FailValue(Record, C,
                  QStringLiteral("memo block %1 lies outside the memo file %2 (%3 bytes)")
                      .arg(Block)
                      .arg(FMemoName)
                      .arg(FMemoSize));
    const qint64 Left = FMemoSize - qint64(Start);
    const QString What = QStringLiteral("memo file %1").arg(FMemoName);
    IsNull = false;
    char Head[8];
    // Reads only as much as the file holds, so a memo near the end does not fail here; the length
    // checks below decide.
    const qint64 HeadSize = qMin<qint64>(Left, 8);
    ReadExactly(*FMemo, What, qint64(Start), Head, HeadSize);
    auto ReadBody = [&](qint64 Skip, qint64 Length) {
        QByteArray Body(qsizetype(Length), Qt::Uninitialized);
        ReadExactly(*FMemo, What, qint64(Start) + Skip, Body.data(), Length);
        return Body;
    };
    if (FMemoKind == TMemoKind::Fpt) {
        // An FPT block begins with a 4-byte type and a big-endian 4-byte length, followed by the
        // data.
        if (Left < 8)
            FailValue(Record, C,
                      QStringLiteral("memo block %1 is cut off at the end of %2").arg(Block).arg(FMemoName));
        const quint32 Len = U32BE(Head + 4);
        if (qint64(Len) > Left - 8)
            FailValue(Record, C,
                      QStringLiteral("memo block %1 of %2 bytes runs past the end of %3")
                          .arg(Block)
                          .arg(Len)
                          .arg(FMemoName));
        return ReadBody(8, Len);
    }
    // dBase IV marks used blocks with FF FF 08 00 and a length that counts these 8 bytes; dBase III ends
    // the text with 0x1A (or the file ends).
    if (Left >= 8 && quint8(Head[0]) == 0xFF && quint8(Head[1]) == 0xFF && Head[2] == 0x08 &&
        Head[3] == 0x00) {
        const quint32 Len = U32(Head + 4);
        // The stored length counts the 8-byte marker, so 8 means an empty memo and anything less
        // is corrupt.
        if (Len < 8 || qint64(Len) > Left)
            FailValue(Record, C,
                      QStringLiteral("memo block %1 of %2 bytes runs past the end of %3")
                          .arg(Block)
                          .arg(Len)
                          .arg(FMemoName));
        return ReadBody(8, qint64(Len) - 8);
    }
    // Read up to the end mark, a block first and then twice as much each time (short memos are the rule).
    QByteArray Text;
    qint64 Chunk = qMax<qint64>(FMemoBlockSize, 512);
    // With 512-byte blocks the reads are 512, 1024, 2048 bytes and so on, capped at 1 MiB each,
    // until 0x1A appears or the file ends.
    for (qint64 At = 0; At < Left; Chunk = qMin<qint64>(Chunk * 2, 1024 * 1024)) {
        const qint64 Step = qMin<qint64>(Left - At, Chunk);
        const qsizetype Old = Text.size();
        Text.resize(Old + qsizetype(Step));
        ReadExactly(*FMemo, What, qint64(Start) + At, Text.data() + Old, Step);
        // Only the newly read chunk is searched, since earlier chunks were already searched.
        if (const void* End = std::memchr(Text.constData() + Old, 0x1A, size_t(Step))) {
            Text.truncate(static_cast<const char*>(End) - Text.constData());
            break;
        }
        At += Step;
    }
    return Text;
}

bool TDbfFile::IsNull(int Record, int Column) const
{
    if (Record < 0 || Record >= FRecordCount || Column < 0 || Column >= FColumns.size())
        return true;
    const TDbfColumn& C = FColumns[Column];
    // Other columns are decoded in full; text columns are tested here without decoding through the
    // code page.
    if (C.Type != 'C') {
        const QVariant V = Value(Record, Column);
        return !V.isValid() || V.isNull();
    }
    const char* Rec = RecordData(Record);
    if (C.NullBit >= 0 && IsNullByFlag(Rec, C))
        return true;
    // A text is null when it is blank, as Value trims it.
    for (const char* P = Rec + C.Offset + C.Length; P > Rec + C.Offset; --P)
        if (!IsBlank(P[-1]))
            return false;
    return true;
}

QVariant TDbfFile::Value(int Record, int Column) const
{
    if (Record < 0 || Record >= FRecordCount || Column < 0 || Column >= FColumns.size())
        return QVariant();
    const TDbfColumn& C = FColumns[Column];
    const char* Rec = RecordData(Record);
    // A set _NullFlags bit wins over whatever the field's bytes hold.
    if (C.NullBit >= 0 && IsNullByFlag(Rec, C))
        return NullOf(C.FieldType);
    const char* B = Rec + C.Offset;
    const char* E = B + C.Length;
    switch (C.Type) {
    case 'C': {
        // Only trailing blanks are cut; leading spaces stay part of the text.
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
        // ' -12.5' is accepted, while '-inf', '1e' and '12a' fail.
        const bool Numeric = Digit < E && ((*Digit >= '0' && *Digit <= '9') || *Digit == '.');
        double V = 0;
        // from_chars ignores the locale, so the decimal point is always '.'.
        const auto R = std::from_chars(S, E, V);
        if (!Numeric || R.ec != std::errc() || R.ptr != E)
            FailValue(Record, C, QStringLiteral("invalid number '%1'").arg(Printable(B, E)));
        return V;
    }
    case 'D': {
        // Bytes that are all blanks, NULs or zeros, such as '00000000', mean no date.
        bool Blank = true;
        for (const char* P = B; P < E; ++P)
            if (!IsBlank(*P) && *P != '0')
                Blank = false;
        if (Blank)
            return NullOf(ftDate);
        int Parts[3] = {0, 0, 0};
        const int Widths[3] = {4, 2, 2};
        const char* P = B;
        // Reads YYYYMMDD as 4, 2 and 2 digits; a blank or letter among them fails.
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
        // Only the first byte counts; the header check made the field one byte long.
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
        // Sign-extended from 32 bits, so the bytes FF FF FF FF read as -1.
        return qint64(qint32(U32(B)));
    case 'Y':
        // A 64-bit count of ten-thousandths: 123456 reads as 12.3456.
        return double(I64(B)) / 10000.0;
    case 'T': {
        // A Julian day number and milliseconds since midnight; both zero mean empty.
        const qint32 Day = qint32(U32(B));
        const qint32 Ms = qint32(U32(B + 4));
        if (Day == 0 && Ms == 0)
            return NullOf(ftDateTime);
        const QDate D = QDate::fromJulianDay(Day);
        // 86400000 is the number of milliseconds in a day, so the time must fall within the given
        // day.
        if (Day < 0 || !D.isValid() || Ms < 0 || Ms >= 86400000)
            FailValue(Record, C, QStringLiteral("invalid date-time (day %1, %2 ms)").arg(Day).arg(Ms));
        return QDateTime(D, QTime::fromMSecsSinceStartOfDay(Ms));
    }
    case 'B':
        if (C.FieldType == ftFloat) {
            // The eight little-endian bytes are copied with memcpy as the double's bit pattern.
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
        // Text memos are decoded through the table's code page; binary ones stay bytes.
        if (C.FieldType == ftMemo)
            return FCodePage->Decode(Data);
        return Data;
    }
    default:
        // Every letter that FindType accepts is handled above or belongs to a hidden system
        // column, so this answers only for other letters.
        return QVariant();
    }
}

// A display description of the version byte, covering the bytes Parse accepts, with 'unknown' for
// any other.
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
