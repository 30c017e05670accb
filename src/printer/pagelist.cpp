// TQRPageList: header, page records, the checked walk of the record chain and saved files.
#include "printer/pagelist.h"

#include "expr/qrerror.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/graphics/metafile.h"
#include "printer/compress.h"
#include "printer/pagewriter.h"
#include "printer/reportfileerror.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sched.h>

namespace folio {

namespace {
constexpr qint64 RecordOverhead = 12; // PageNumber, NextRecord, RecordStart
constexpr qint64 MaxStreamOffset = std::numeric_limits<qint32>::max();
const QDate DateTimeEpoch(1899, 12, 30);

// Raises EFileKindError for a file that shows none of the signs of a saved report file: the format number
// the writers put first, or a first page record numbered 1 right after one of the three header lengths.
// A report file that is merely damaged shows at least one of them and gets the detailed message of what is
// wrong inside it instead; an empty file gets the header check's own message.
void RequireReportFileKind(TQRStream& S, const QString& Path)
{
    const qint64 Size = S.size();
    if (Size < 2)
        return;
    QByteArray Head(static_cast<qsizetype>(std::min<qint64>(Size, 256)), '\0');
    S.seek(0);
    S.ReadBuffer(Head.data(), Head.size());
    if (qFromLittleEndian<quint16>(Head.constData()) == TQRFileHeader::FormatNumber)
        return;
    for (int Length : {128, 124, 96})
        if (Head.size() >= Length + 4 && qFromLittleEndian<qint32>(Head.constData() + Length) == 1)
            return;
    throw EFileKindError(Path, QStringLiteral("a saved report file"), QStringLiteral("no report header"));
}
} // namespace

// ---- header ----------------------------------------------------------------------------------------------

TQRFileHeader TQRFileHeader::Make(qint32 PageCount, bool Compressed, double Created)
{
    TQRFileHeader H;
    H.Length = Size;
    H.Record = QByteArray(Size, '\0');
    char* R = H.Record.data();
    qToLittleEndian<quint16>(FormatNumber, R + 0);
    qToLittleEndian<quint16>(CurrentWriterVersion, R + 2);
    qToLittleEndian<qint32>(PageCount, R + 8);
    qToLittleEndian<double>(Created, R + 16);
    R[25] = Compressed ? 1 : 0;
    std::memset(R + 26, 'H', 100);
    H.Format = FormatNumber;
    H.WriterVersion = CurrentWriterVersion;
    H.PageCount = PageCount;
    H.Created = Created;
    H.Compressed = Compressed;
    return H;
}

TQRFileHeader TQRFileHeader::FromBytes(const QByteArray& Bytes, int Length)
{
    TQRFileHeader H;
    H.Length = Length;
    H.Record = QByteArray(Size, '\0');
    char* R = H.Record.data();
    const char* B = Bytes.constData();
    const int Have = static_cast<int>(std::min<qsizetype>(Bytes.size(), Length));
    if (Length == 124) {
        // The older layout packs the time value on a 4-byte boundary.
        auto Move = [&](int From, int Width, int To) {
            if (From + Width <= Have)
                std::memcpy(R + To, B + From, static_cast<size_t>(Width));
        };
        Move(0, 2, 0);
        Move(2, 2, 2);
        Move(4, 1, 4);
        Move(8, 4, 8);
        Move(12, 8, 16);
        Move(20, 1, 24);
        Move(21, 1, 25);
        Move(22, 101, 26);
    } else {
        std::memcpy(R, B, static_cast<size_t>(std::min(Have, static_cast<int>(Size))));
    }
    H.Format = qFromLittleEndian<quint16>(R + 0);
    H.WriterVersion = qFromLittleEndian<quint16>(R + 2);
    H.PageCount = qFromLittleEndian<qint32>(R + 8);
    H.Created = qFromLittleEndian<double>(R + 16);
    // The oldest layout has no compression flag; its first page is plain (that is how it is recognised).
    H.Compressed = Length != 96 && R[25] != 0;
    return H;
}

double TQRFileHeader::ToDateTimeValue(const QDateTime& Time)
{
    const double Days = static_cast<double>(DateTimeEpoch.daysTo(Time.date()));
    return Days + static_cast<double>(Time.time().msecsSinceStartOfDay()) / 86400000.0;
}

QDateTime TQRFileHeader::CreatedDateTime() const
{
    // Hostile headers may hold any double; only a plausible day count becomes a date.
    if (!std::isfinite(Created) || std::fabs(Created) > 3.0e6)
        return QDateTime();
    const double Days = std::trunc(Created);
    const double Fraction = std::fabs(Created - Days);
    const QDate Date = DateTimeEpoch.addDays(static_cast<qint64>(Days));
    const int Msecs = std::min(86399999, static_cast<int>(std::llround(Fraction * 86400000.0)));
    return QDateTime(Date, QTime::fromMSecsSinceStartOfDay(Msecs));
}

// ---- page list -------------------------------------------------------------------------------------------

TQRPageList::TQRPageList() : FOutline(std::make_unique<TQROutline>()) {}

TQRPageList::~TQRPageList()
{
    // The writing thread takes the page lock for each page: it ends before the lock is taken here.
    FWriter.reset();
    QMutexLocker Lock(&FPageLock);
    DropPendingSave();
    FPageStream.reset();
    FOutline.reset();
}

void TQRPageList::DropPendingSave()
{
    if (FPageStream)
        FPageStream->SetMirror(nullptr);
    FPendingSave.reset();
}

namespace {
std::atomic<TQRPageList::TWriteBehindChoice> WriteBehindChoice = TQRPageList::TWriteBehindChoice::Auto;
} // namespace

bool TQRPageList::WriteBehindGains()
{
    switch (WriteBehindChoice.load()) {
    case TWriteBehindChoice::On:
        return true;
    case TWriteBehindChoice::Off:
        return false;
    case TWriteBehindChoice::Auto:
        break;
    }
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (sched_getaffinity(0, sizeof Set, &Set) != 0)
        return false;
    return CPU_COUNT(&Set) > 1;
}

void TQRPageList::SetWriteBehindChoice(TWriteBehindChoice Choice)
{
    WriteBehindChoice = Choice;
}

void TQRPageList::SetWriteBehind(bool Value)
{
    if (Value == FWriteBehind)
        return;
    // Pages already handed over are written before the appends write their own pages again.
    Settle();
    FWriteBehind = Value;
    RestartWriter();
}

void TQRPageList::RestartWriter()
{
    FWriter.reset();
    if (FWriteBehind)
        FWriter = std::make_unique<TQRPageWriter>(
            [this](const QByteArray& Picture, std::int32_t Number) {
                QMutexLocker Lock(&FPageLock);
                WriteRecord(Picture, Number);
            },
            MaxPagesBehind);
}

void TQRPageList::Settle() const
{
    if (!FWriter)
        return;
    FWriter->Wait();
    std::lock_guard<std::mutex> Guard(FAppendLock);
    if (FWriter->Failure())
        FStoredPageCount = std::min(FStoredPageCount.load(), FWriter->FailedPage() - 1);
}

void TQRPageList::RaiseWriteFailure()
{
    if (!FWriter)
        return;
    if (const std::exception_ptr Failure = FWriter->Failure()) {
        FStoredPageCount = std::min(FStoredPageCount.load(), FWriter->FailedPage() - 1);
        std::rethrow_exception(Failure);
    }
}

TQRStream* TQRPageList::PageStream() const
{
    Settle();
    return FPageStream.get();
}

const TQRFileHeader& TQRPageList::Header() const
{
    Settle();
    return FHeader;
}

void TQRPageList::SetPageStream(std::unique_ptr<TQRStream> Stream)
{
    // A fresh stream starts a fresh run: pages still waiting for the old one are dropped.
    RestartWriter();
    QMutexLocker Lock(&FPageLock);
    DropPendingSave();
    FPageStream = std::move(Stream);
    FOpenedFile.clear();
    FHeader = TQRFileHeader();
    ClearIndex();
}

void TQRPageList::ReleaseStream()
{
    RestartWriter();
    QMutexLocker Lock(&FPageLock);
    DropPendingSave();
    FPageStream.reset();
    FOpenedFile.clear();
    ClearIndex();
}

void TQRPageList::ClearIndex()
{
    FRecordStarts.clear();
    FIndexedEnd = 0;
}

QString TQRPageList::StoreName() const
{
    if (!FOpenedFile.isEmpty())
        return FOpenedFile;
    if (FPageStream && !FPageStream->FileName().isEmpty())
        return FPageStream->FileName();
    return QStringLiteral("page store");
}

void TQRPageList::Damaged(const QString& Detail) const
{
    throw EReportFileError(StoreName(), Detail);
}

void TQRPageList::WriteHeader()
{
    // The final count goes in only when every page handed over is written, and not over a failed one.
    Settle();
    {
        std::lock_guard<std::mutex> Guard(FAppendLock);
        RaiseWriteFailure();
    }
    QMutexLocker Lock(&FPageLock);
    if (!FPageStream)
        throw EQRError(QStringLiteral("Page store has no stream"));
    WriteHeaderRecord(FStoredPageCount);
}

void TQRPageList::WriteHeaderRecord(qint32 Count)
{
    FHeader = TQRFileHeader::Make(Count, FCompressPages,
                                  TQRFileHeader::ToDateTimeValue(QDateTime::currentDateTime()));
    FPageStream->seek(0);
    FPageStream->WriteBuffer(FHeader.Record.constData(), TQRFileHeader::Size);
}

void TQRPageList::ResetCount()
{
    RestartWriter();
    QMutexLocker Lock(&FPageLock);
    FStoredPageCount = 0;
    ClearIndex();
}

void TQRPageList::AppendPage(const QByteArray& Picture)
{
    if (!FPageStream)
        throw EQRError(QStringLiteral("Page store has no stream"));
    // Only a whole, valid picture can be read back later.
    QString Why;
    const auto Emf = PeekEmfHeader(Picture, &Why);
    if (!Emf || Emf->Bytes != static_cast<quint32>(Picture.size()))
        throw EPlatformError(QString(), QStringLiteral("Metafile is not valid"));
    if (FWriter) {
        std::lock_guard<std::mutex> Guard(FAppendLock);
        RaiseWriteFailure();
        const qint32 Number = FStoredPageCount + 1;
        if (!FWriter->Add(Picture, Number))
            RaiseWriteFailure();
        FStoredPageCount = Number;
        return;
    }
    QMutexLocker Lock(&FPageLock);
    const qint32 Number = FStoredPageCount + 1;
    WriteRecord(Picture, Number);
    FStoredPageCount = Number;
}

void TQRPageList::WriteRecord(const QByteArray& Picture, qint32 Number)
{
    TQRStream& S = *FPageStream;
    const qint64 OldSize = S.size();
    const qsizetype OldIndexed = FRecordStarts.size();
    const qint64 OldIndexedEnd = FIndexedEnd;
    try {
        QByteArray Coded;
        if (FCompressPages) {
            QBuffer Out(&Coded);
            Out.open(QIODevice::WriteOnly);
            TQRCompress Coder(&Out, true);
            FActiveCoder = &Coder;
            for (char C : Picture)
                Coder.EncodeByte(static_cast<quint8>(C));
            Coder.Flush();
            FActiveCoder = nullptr;
        }
        if (Number == 1)
            WriteHeaderRecord(1);
        // The whole record is built first and written at once: its end is known before it is written, so
        // no link is patched afterwards and the stream sees one write per page.
        const qint64 Start = S.size();
        const qint64 PayloadSize = FCompressPages ? 4 + Coded.size() : Picture.size();
        const qint64 End = Start + RecordOverhead + PayloadSize;
        // Record links are 32-bit offsets; a bigger stream could not be read back.
        // Said as what the report did, not by the temporary file's name: that file is gone when this is read.
        if (End > MaxStreamOffset)
            throw EPlatformError(FOpenedFile,
                                 QStringLiteral("the report's pages come to more than the 2 GB a page store "
                                                "can hold (%1 pages stored)")
                                     .arg(Number - 1));
        QByteArray Record(RecordOverhead + PayloadSize, Qt::Uninitialized);
        char* R = Record.data();
        qToLittleEndian<qint32>(Number, R);
        qToLittleEndian<qint32>(static_cast<qint32>(End), R + 4);
        if (FCompressPages) {
            qToLittleEndian<qint32>(static_cast<qint32>(Picture.size()), R + 8);
            std::memcpy(R + 12, Coded.constData(), static_cast<size_t>(Coded.size()));
        } else {
            std::memcpy(R + 8, Picture.constData(), static_cast<size_t>(Picture.size()));
        }
        qToLittleEndian<qint32>(static_cast<qint32>(Start), R + Record.size() - 4);
        S.seek(Start);
        S.WriteBuffer(Record.constData(), Record.size());
        if (FRecordStarts.size() == Number - 1) {
            FRecordStarts.append(Start);
            FIndexedEnd = End;
        }
    } catch (...) {
        // Leave the store as it was before this page, so later appends keep a sound chain.
        FActiveCoder = nullptr;
        FRecordStarts.resize(OldIndexed);
        FIndexedEnd = OldIndexedEnd;
        try {
            S.Truncate(OldSize);
            S.seek(OldSize);
        } catch (...) {
        }
        throw;
    }
}

void TQRPageList::IndexRecords(qint32 N)
{
    TQRStream& S = *FPageStream;
    const qint64 Size = S.size();
    while (FRecordStarts.size() < N) {
        const qint32 K = static_cast<qint32>(FRecordStarts.size()) + 1;
        const qint64 Start = K == 1 ? FHeader.Length : FIndexedEnd;
        if (Start == Size)
            Damaged(QStringLiteral("the header counts %1 pages but the file holds only %2")
                        .arg(FStoredPageCount.load())
                        .arg(K - 1));
        if (Start + RecordOverhead > Size)
            Damaged(QStringLiteral("the record of page %1 at offset %2 ends beyond the end of the file")
                        .arg(K)
                        .arg(Start));
        S.seek(Start);
        const qint32 Number = S.ReadInt32();
        if (Number != K)
            Damaged(QStringLiteral("the record at offset %1 holds page %2 where page %3 belongs")
                        .arg(Start)
                        .arg(Number)
                        .arg(K));
        const qint64 Next = S.ReadInt32();
        // Links only ever point forwards, so a walk can neither loop nor revisit a record.
        if (Next <= Start)
            Damaged(QStringLiteral("the record of page %1 links backwards, to offset %2").arg(K).arg(Next));
        if (Next < Start + RecordOverhead)
            Damaged(QStringLiteral("the record of page %1 is too short (%2 bytes)").arg(K).arg(Next - Start));
        if (Next > Size)
            Damaged(QStringLiteral("the record of page %1 ends at offset %2, beyond the end of the file (%3 "
                                   "bytes)")
                        .arg(K)
                        .arg(Next)
                        .arg(Size));
        S.seek(Next - 4);
        const qint64 Back = S.ReadInt32();
        if (Back != Start)
            Damaged(QStringLiteral("the record of page %1 at offset %2 ends with the start offset %3")
                        .arg(K)
                        .arg(Start)
                        .arg(Back));
        FRecordStarts.append(Start);
        FIndexedEnd = Next;
    }
}

qint64 TQRPageList::RecordEnd(qint32 N) const
{
    return N < FRecordStarts.size() ? FRecordStarts[N] : FIndexedEnd;
}

void TQRPageList::SeekToPage(qint32 N)
{
    Settle();
    QMutexLocker Lock(&FPageLock);
    if (!FPageStream || N < 1 || N > FStoredPageCount)
        return;
    IndexRecords(N);
    FPageStream->seek(FRecordStarts[N - 1]);
}

TQRPageRecord TQRPageList::PageRecord(qint32 N)
{
    Settle();
    QMutexLocker Lock(&FPageLock);
    TQRPageRecord R;
    if (!FPageStream || N < 1 || N > FStoredPageCount)
        return R;
    const qint64 Remembered = FPageStream->pos();
    IndexRecords(N);
    R.Start = FRecordStarts[N - 1];
    R.Next = RecordEnd(N);
    const qint64 Payload = R.Next - 4 - (R.Start + 8);
    TQRStream& S = *FPageStream;
    if (FCompressPages) {
        if (Payload >= 4) {
            S.seek(R.Start + 8);
            R.PictureSize = S.ReadInt32();
        }
    } else if (Payload >= 52) {
        S.seek(R.Start + 8 + 48);
        R.PictureSize = static_cast<quint32>(S.ReadInt32());
    } else {
        R.PictureSize = Payload;
    }
    FPageStream->seek(Remembered);
    return R;
}

void TQRPageList::AppendPage(const TMetafile& Picture)
{
    AppendPage(Picture.SaveToBytes());
}

std::unique_ptr<TMetafile> TQRPageList::ReadPage(qint32 N)
{
    // Waiting for the writing thread is done before the page lock is taken: the thread needs the lock.
    Settle();
    QMutexLocker Lock(&FPageLock);
    const std::optional<QByteArray> Bytes = ReadPageBytesLocked(N);
    if (!Bytes)
        return nullptr;
    auto Picture = std::make_unique<TMetafile>();
    try {
        Picture->LoadFromBytes(*Bytes);
    } catch (const EPlatformError& E) {
        Damaged(QStringLiteral("page %1: %2").arg(N).arg(E.Reason()));
    }
    return Picture;
}

std::optional<QByteArray> TQRPageList::ReadPageBytes(qint32 N)
{
    Settle();
    QMutexLocker Lock(&FPageLock);
    return ReadPageBytesLocked(N);
}

std::optional<QByteArray> TQRPageList::ReadPageBytesLocked(qint32 N)
{
    if (N < 1 || N > FStoredPageCount || !FPageStream)
        return std::nullopt;
    TQRStream& S = *FPageStream;
    try {
        IndexRecords(N);
        const qint64 Start = FRecordStarts[N - 1];
        const qint64 End = RecordEnd(N);
        const qint64 PayloadStart = Start + 8;
        const qint64 PayloadLength = End - 4 - PayloadStart;
        S.seek(PayloadStart);
        QByteArray Picture;
        if (FCompressPages) {
            if (PayloadLength < 4)
                Damaged(QStringLiteral("the compressed picture of page %1 has no length").arg(N));
            const qint64 Length = S.ReadInt32();
            const qint64 CodedLength = PayloadLength - 4;
            // Every byte takes at least one bit, so a record cannot hold more than 8 bytes per coded byte.
            if (Length < 0 || Length > CodedLength * 8)
                Damaged(QStringLiteral("the compressed picture of page %1 claims %2 bytes, more than its "
                                       "record can hold")
                            .arg(N)
                            .arg(Length));
            QByteArray Coded(CodedLength, Qt::Uninitialized);
            S.ReadBuffer(Coded.data(), CodedLength);
            QBuffer In(&Coded);
            In.open(QIODevice::ReadOnly);
            Picture.resize(Length);
            try {
                TQRCompress Coder(&In, false);
                FActiveCoder = &Coder;
                for (qint64 I = 0; I < Length; ++I)
                    Picture[I] = static_cast<char>(Coder.DecodeByte());
                FActiveCoder = nullptr;
            } catch (const EPlatformError& E) {
                FActiveCoder = nullptr;
                Damaged(QStringLiteral("the compressed picture of page %1 cannot be decoded (%2)")
                            .arg(N)
                            .arg(E.Reason()));
            }
            if (In.pos() != CodedLength)
                Damaged(QStringLiteral("the compressed picture of page %1 does not fill its record").arg(N));
        } else {
            Picture.resize(PayloadLength);
            S.ReadBuffer(Picture.data(), PayloadLength);
        }
        QString Why;
        const auto Emf = PeekEmfHeader(Picture, &Why);
        if (!Emf)
            Damaged(QStringLiteral("page %1: Metafile is not valid (%2)").arg(N).arg(Why));
        if (Emf->Bytes != static_cast<quint64>(Picture.size()))
            Damaged(QStringLiteral("page %1: the picture says it is %2 bytes long but its record holds %3")
                        .arg(N)
                        .arg(Emf->Bytes)
                        .arg(Picture.size()));
        S.seek(End);
        return Picture;
    } catch (const EReportFileError&) {
        FActiveCoder = nullptr;
        throw;
    } catch (const EPlatformError& E) {
        FActiveCoder = nullptr;
        Damaged(QStringLiteral("page %1: %2").arg(N).arg(E.Reason()));
    }
}

void TQRPageList::OpenSavedFile(const QString& Path)
{
    RestartWriter();
    QMutexLocker Lock(&FPageLock);
    DropPendingSave();
    FPageStream.reset();
    FStoredPageCount = 0;
    ClearIndex();
    FHeader = TQRFileHeader();
    FOpenedFile.clear();
    // A FIFO or device would block or never end; a directory is no report.
    RequireRegularFile(Path);
    std::unique_ptr<TQRStream> Stream = TQRStream::OpenOnFile(Path);
    NoteInputFile(Path);
    FPageStream = std::move(Stream);
    FOpenedFile = Path;
    try {
        TQRStream& S = *FPageStream;
        RequireReportFileKind(S, Path);
        S.seek(0);
        const int Length = S.HeaderLength();
        QByteArray Bytes(Length, '\0');
        S.seek(0);
        S.ReadBuffer(Bytes.data(), Length);
        FHeader = TQRFileHeader::FromBytes(Bytes, Length);
        if (FHeader.PageCount < 0)
            Damaged(QStringLiteral("the header counts %1 pages").arg(FHeader.PageCount));
        FStoredPageCount = FHeader.PageCount;
        // The header says how the pages were stored; a compressed file reads back compressed.
        FCompressPages = FHeader.Compressed;
        // The last page is read as a picture, through the full check of its records: a file whose last
        // page is broken does not load. It also leaves the position at the end of the file.
        if (FStoredPageCount >= 1)
            ReadPage(FStoredPageCount); // no writing thread has pages for a saved file
    } catch (...) {
        // A file that fails to load leaves no half-open store behind.
        FPageStream.reset();
        FStoredPageCount = 0;
        ClearIndex();
        FOpenedFile.clear();
        throw;
    }
}

void TQRPageList::BeginSaveAs(const QString& Path)
{
    // The pages handed over so far go into the stream first; the writing thread waits on the page lock
    // while the file takes what the stream holds.
    Settle();
    QMutexLocker Lock(&FPageLock);
    if (!FPageStream)
        throw EQRError(QStringLiteral("Page store has no stream"));
    DropPendingSave();
    auto File = std::make_unique<TOutputFile>(Path);
    FPageStream->SetMirror(&File->Device());
    FPendingSave = std::move(File);
}

void TQRPageList::SaveAsFile(const QString& Path)
{
    Settle();
    QMutexLocker Lock(&FPageLock);
    if (!FPageStream)
        throw EQRError(QStringLiteral("Page store has no stream"));
    if (FPendingSave && FPageStream->MirrorIntact() &&
        QFileInfo(FPendingSave->FileName()).absoluteFilePath() == QFileInfo(Path).absoluteFilePath()) {
        // The file already holds every byte of the store.
        FPageStream->SetMirror(nullptr);
        const std::unique_ptr<TOutputFile> File = std::move(FPendingSave);
        File->Commit();
        return;
    }
    DropPendingSave();
    TOutputFile File(Path);
    FPageStream->CopyTo(File.Device());
    File.Commit();
}

} // namespace folio
