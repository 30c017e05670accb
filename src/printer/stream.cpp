// TQRStream: memory part, the one-time move to a temporary file, exact reads and the header probe.
#include "printer/stream.h"

#include "platform/core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <QtEndian>

namespace folio {

namespace {
const QString StreamReadError = QStringLiteral("Stream read error");
const QString StreamWriteError = QStringLiteral("Stream write error");
constexpr qint64 CopyChunk = 10240;
} // namespace

TQRStream::TQRStream(qint32 MemoryLimit, QObject* Parent)
    : QIODevice(Parent), FMemoryPart(std::make_unique<QBuffer>()), FHeldInMemory(true),
      FMemoryLimit(MemoryLimit)
{
    FMemoryPart->open(QIODevice::ReadWrite);
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TQRStream::TQRStream(std::unique_ptr<QFile> File, QObject* Parent)
    : QIODevice(Parent), FFilePart(std::move(File)), FHeldInMemory(false), FMemoryLimit(0)
{
    FSize = FFilePart->size();
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

std::unique_ptr<TQRStream> TQRStream::OpenOnFile(const QString& Path)
{
    auto File = std::make_unique<QFile>(Path);
    if (!File->open(QIODevice::ReadOnly))
        throw EPlatformError(Path, QStringLiteral("Cannot open file: %1").arg(File->errorString()));
    return std::unique_ptr<TQRStream>(new TQRStream(std::move(File), nullptr));
}

TQRStream::~TQRStream()
{
    QMutexLocker Lock(&FStreamLock);
    // A spill file has no name left in the folder: closing it frees its space. (Removing the name again
    // here could remove another program's new file of the same name.)
    FMemoryPart.reset();
    FFilePart.reset();
    QIODevice::close();
}

QIODevice& TQRStream::ActivePart()
{
    return FHeldInMemory ? static_cast<QIODevice&>(*FMemoryPart) : static_cast<QIODevice&>(*FFilePart);
}

const QIODevice& TQRStream::ActivePart() const
{
    return FHeldInMemory ? static_cast<const QIODevice&>(*FMemoryPart)
                         : static_cast<const QIODevice&>(*FFilePart);
}

QString TQRStream::FileName() const
{
    QMutexLocker Lock(&FStreamLock);
    return FFilePart ? FFilePart->fileName() : QString();
}

qint64 TQRStream::size() const
{
    // Kept by the stream itself: asking a file for its size would flush its write buffer on every append.
    return FSize;
}

bool TQRStream::seek(qint64 Pos)
{
    QMutexLocker Lock(&FStreamLock);
    if (Pos < 0)
        return false;
    return QIODevice::seek(Pos);
}

qint64 TQRStream::readData(char* Data, qint64 MaxSize)
{
    QMutexLocker Lock(&FStreamLock);
    QIODevice& Part = ActivePart();
    // Seeking a memory part past its end would pad it with zeros; a read there simply finds nothing.
    if (pos() >= FSize)
        return 0;
    if (Part.pos() != pos() && !Part.seek(pos()))
        return -1;
    const qint64 N = Part.read(Data, MaxSize);
    return N < 0 ? -1 : N;
}

qint64 TQRStream::writeData(const char* Data, qint64 Size)
{
    QMutexLocker Lock(&FStreamLock);
    FPendingError = nullptr;
    QIODevice& Part = ActivePart();
    const qint64 OldSize = FSize.load();
    // Seeking a file flushes its write buffer: only seek when the part is elsewhere, so appends stay
    // buffered.
    if (Part.pos() != pos() && !Part.seek(pos()))
        return -1;
    const qint64 N = Part.write(Data, Size);
    if (N < 0)
        return -1;
    if (FHeldInMemory && FMemoryPart->size() > static_cast<qint64>(FMemoryLimit)) {
        try {
            MoveToFile();
        } catch (...) {
            // The write that should have moved the stream fails as a whole: it leaves the size as it was.
            FMemoryPart->buffer().resize(OldSize);
            FPendingError = std::current_exception();
            return -1;
        }
    }
    if (FMirror)
        MirrorWrite(pos(), Data, N);
    FSize = std::max(FSize.load(), pos() + N);
    return N;
}

void TQRStream::MirrorWrite(qint64 At, const char* Data, qint64 Size)
{
    if ((FMirror->pos() != At && !FMirror->seek(At)) || FMirror->write(Data, Size) != Size)
        FMirror = nullptr;
}

void TQRStream::SetMirror(QIODevice* Device)
{
    QMutexLocker Lock(&FStreamLock);
    FMirror = nullptr;
    if (!Device || !Device->seek(0))
        return;
    if (FHeldInMemory) {
        if (Device->write(FMemoryPart->data().constData(), FSize) != FSize)
            return;
    } else {
        QByteArray Buffer(CopyChunk, Qt::Uninitialized);
        for (qint64 At = 0; At < FSize;) {
            const qint64 Want = std::min<qint64>(CopyChunk, FSize - At);
            if (!FFilePart->seek(At) || FFilePart->read(Buffer.data(), Want) != Want)
                RaiseReadError();
            if (Device->write(Buffer.constData(), Want) != Want)
                return;
            At += Want;
        }
    }
    FMirror = Device;
}

bool TQRStream::MirrorIntact() const
{
    QMutexLocker Lock(&FStreamLock);
    return FMirror != nullptr;
}

void TQRStream::MoveToFile()
{
    // The system folder for temporary files; Qt answers with an empty path when it does not exist.
    const QString Folder = QDir::tempPath();
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
        throw EPlatformError(Folder.isEmpty() ? qEnvironmentVariable("TMPDIR") : Folder,
                             QStringLiteral("Cannot create file: the temporary folder does not exist"));
    auto File = std::make_unique<QTemporaryFile>(Folder + QStringLiteral("/QRPXXXXXX.tmp"));
    // QTemporaryFile creates the file exclusively, readable and writable by the owner only.
    if (!File->open())
        throw EPlatformError(File->fileTemplate(),
                             QStringLiteral("Cannot create file: %1").arg(File->errorString()));
    const QString Path = File->fileName();
    // The open file outlives its name: removed at once, it cannot be left behind in the temporary folder
    // however the process ends (a crash, a kill, a power cut), and no other process can open it.
    File->setAutoRemove(false);
    QFile::remove(Path);
    const QByteArray& Bytes = FMemoryPart->data();
    if (File->write(Bytes) != Bytes.size()) {
        const QString Why = File->errorString();
        File.reset();
        throw EPlatformError(Path, QStringLiteral("Cannot write file: %1").arg(Why));
    }
    FSpillFileName = Path;
    FFilePart = std::move(File);
    FMemoryPart.reset();
    FHeldInMemory = false;
}

void TQRStream::RaiseReadError()
{
    throw EPlatformError(FileName(), StreamReadError);
}

void TQRStream::ReadBuffer(void* Data, qint64 Count)
{
    QMutexLocker Lock(&FStreamLock);
    if (Count <= 0)
        return;
    if (read(static_cast<char*>(Data), Count) != Count)
        RaiseReadError();
}

void TQRStream::WriteBuffer(const void* Data, qint64 Count)
{
    QMutexLocker Lock(&FStreamLock);
    if (Count <= 0)
        return;
    if (!isWritable())
        throw EPlatformError(FileName(), StreamWriteError);
    if (write(static_cast<const char*>(Data), Count) != Count) {
        if (FPendingError) {
            std::exception_ptr E = FPendingError;
            FPendingError = nullptr;
            std::rethrow_exception(E);
        }
        throw EPlatformError(FileName(), StreamWriteError);
    }
}

qint32 TQRStream::ReadInt32()
{
    char B[4];
    ReadBuffer(B, 4);
    return qFromLittleEndian<qint32>(B);
}

void TQRStream::WriteInt32(qint32 Value)
{
    char B[4];
    qToLittleEndian<qint32>(Value, B);
    WriteBuffer(B, 4);
}

void TQRStream::CopyTo(QIODevice& Destination)
{
    QMutexLocker Lock(&FStreamLock);
    seek(0);
    QByteArray Buffer(CopyChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 N = read(Buffer.data(), CopyChunk);
        if (N < 0)
            RaiseReadError();
        if (N == 0)
            break;
        if (Destination.write(Buffer.constData(), N) != N) {
            const auto* File = qobject_cast<const QFileDevice*>(&Destination);
            throw EPlatformError(File ? File->fileName() : QString(),
                                 QStringLiteral("%1: %2").arg(StreamWriteError, Destination.errorString()));
        }
    }
}

int TQRStream::HeaderLength()
{
    QMutexLocker Lock(&FStreamLock);
    const qint64 Remembered = pos();
    // The signature " EMF" of an uncompressed first picture sits 48 bytes after the header (8 bytes of
    // record fields, 40 of EMF header); one byte further on the version field puts a zero after "EMF".
    auto Probe = [this](qint64 Offset) {
        char B[4];
        const qint64 Size = size();
        // Say what was missing where: an empty or header-only file is the usual case.
        if (Size < Offset + 4)
            throw EPlatformError(FileName(),
                                 StreamReadError +
                                     QStringLiteral(": recognising the header needs the 4 bytes at "
                                                    "offset %1, but the file %2")
                                         .arg(Offset)
                                         .arg(Size == 0 ? QStringLiteral("is empty")
                                                        : QStringLiteral("ends at offset %1").arg(Size)));
        seek(Offset);
        ReadBuffer(B, 4);
        return B[0] == 'E' && B[1] == 'M' && B[2] == 'F' && B[3] == 0;
    };
    int Result;
    try {
        if (Probe(173))
            Result = 124;
        else if (Probe(169))
            Result = 128; // an old writer's 120-byte header is read as the current one
        else if (Probe(145))
            Result = 96;
        else {
            Probe(177);
            Result = 128;
        }
    } catch (...) {
        seek(Remembered);
        throw;
    }
    seek(Remembered);
    return Result;
}

void TQRStream::Truncate(qint64 Size)
{
    QMutexLocker Lock(&FStreamLock);
    if (Size < 0 || Size >= size())
        return;
    if (FHeldInMemory) {
        FMemoryPart->buffer().resize(Size);
    } else if (!FFilePart->resize(Size)) {
        throw EPlatformError(FileName(), StreamWriteError);
    }
    FSize = Size;
    if (FMirror) {
        auto* File = qobject_cast<QFileDevice*>(FMirror);
        if (!File || !File->resize(Size))
            FMirror = nullptr;
    }
    if (pos() > Size)
        seek(Size);
}

} // namespace folio
