#pragma once
// TQRStream: the page store's byte stream, in memory up to a limit and then in a private temporary file.

#include "platform/core/visibility.h"
#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QRecursiveMutex>
#include <QString>
#include <atomic>
#include <exception>
#include <memory>

namespace folio {

// A random-access QIODevice whose bytes live in memory until the size exceeds MemoryLimit, then move once
// into a uniquely named "QRP" temporary file (owner read/write only) whose name is removed as soon as it
// is open, so that nothing is left behind however the process ends. It can also be opened read-only on an
// existing file, which it never deletes.
//
// The stream is itself a QIODevice (opened unbuffered) so that pictures can save into and load from it
// directly; every read, write and seek holds StreamLock. Use the exact ReadBuffer/WriteBuffer helpers
// where a fixed byte count is required: they raise "Stream read error"/"Stream write error" (or the
// error that stopped a move to a file) instead of returning short counts.
class FOLIO_EXPORT TQRStream : public QIODevice
{
    Q_OBJECT
public:
    static constexpr qint32 DefaultMemoryLimit = 250000;

    // An empty stream in memory.
    explicit TQRStream(qint32 MemoryLimit = DefaultMemoryLimit, QObject* Parent = nullptr);
    // A stream reading an existing file (shared reading); raises EPlatformError when it cannot be opened.
    static std::unique_ptr<TQRStream> OpenOnFile(const QString& Path);
    ~TQRStream() override;

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 Pos) override;

    void ReadBuffer(void* Data, qint64 Count);
    void WriteBuffer(const void* Data, qint64 Count);
    qint32 ReadInt32();
    void WriteInt32(qint32 Value);

    // Copies the whole content from offset 0 into Destination in 10240-byte pieces; the position ends at
    // the end. Raises EPlatformError when the destination refuses bytes.
    void CopyTo(QIODevice& Destination);
    // Length of the header in front of the first page record: 128, 124 or 96 (probes the first page).
    int HeaderLength();
    // Cuts the stream back to Size bytes (used to undo a failed append).
    void Truncate(qint64 Size);

    // Mirroring: what the stream holds now is written to Device (from its start), and from then on every
    // write to the stream is also made at the same place in Device, so that Device stays a copy of the stream
    // without the stream being read back. A write or cut the device refuses ends the mirroring
    // (MirrorIntact is false then); the stream itself goes on. Null ends the mirroring; the device must
    // outlive it.
    void SetMirror(QIODevice* Device);
    bool MirrorIntact() const;

    bool HeldInMemory() const { return FHeldInMemory; }
    qint32 MemoryLimit() const { return FMemoryLimit; }
    // Path of the temporary file once the stream moved there; empty otherwise.
    QString SpillFileName() const { return FSpillFileName; }
    // The file behind the stream (opened or temporary) for messages; empty while in memory.
    QString FileName() const;

    // The re-entrant lock every stream operation holds; the page store takes its own lock first.
    QRecursiveMutex& StreamLock() { return FStreamLock; }

protected:
    qint64 readData(char* Data, qint64 MaxSize) override;
    qint64 writeData(const char* Data, qint64 Size) override;

private:
    TQRStream(std::unique_ptr<QFile> File, QObject* Parent);
    QIODevice& ActivePart();
    const QIODevice& ActivePart() const;
    void MoveToFile();
    [[noreturn]] void RaiseReadError();

    mutable QRecursiveMutex FStreamLock;
    std::unique_ptr<QBuffer> FMemoryPart;
    QString FSpillFileName;
    std::unique_ptr<QFile> FFilePart;
    bool FHeldInMemory = true;
    qint32 FMemoryLimit = DefaultMemoryLimit;
    void MirrorWrite(qint64 At, const char* Data, qint64 Size);
    std::exception_ptr FPendingError; // why the last write failed inside writeData
    QIODevice* FMirror = nullptr;
    std::atomic<qint64> FSize = 0; // bytes in the stream
};

} // namespace folio
