#pragma once
// TQRPageList: the page store. A fixed header and one record per page picture in a TQRStream.

#include "platform/core/visibility.h"
#include "platform/graphics/metafile.h"
#include "printer/outline.h"
#include "printer/stream.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRecursiveMutex>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace folio {

class TOutputFile;
class TQRCompress;
class TQRPageWriter;

// The header in front of the page records, normalised to the current 128-byte layout.
struct FOLIO_EXPORT TQRFileHeader
{
    static constexpr int Size = 128;
    static constexpr quint16 FormatNumber = 3;
    // Version of the engine that writes the file, in tenths (40 = 4.0).
    static constexpr quint16 CurrentWriterVersion = 40;

    int Length = Size;         // how long the header is in the stream: 128, 124 or 96
    QByteArray Record;         // the 128 bytes in the current layout
    quint16 Format = 0;        // offset 0
    quint16 WriterVersion = 0; // offset 2
    qint32 PageCount = 0;      // offset 8
    double Created = 0;        // offset 16: days since 30 December 1899, local time
    bool Compressed = false;   // offset 25

    // The current-layout record for a page count, compression flag and creation time.
    static TQRFileHeader Make(qint32 PageCount, bool Compressed, double Created);
    // Reads a header of Length bytes (128, 124 or 96) and moves its fields into the current layout.
    static TQRFileHeader FromBytes(const QByteArray& Bytes, int Length);

    QDateTime CreatedDateTime() const;
    static double ToDateTimeValue(const QDateTime& Time);
};

// Where a stored page's record lies and how big its picture is.
struct FOLIO_EXPORT TQRPageRecord
{
    qint64 Start = 0;       // offset of the record's PageNumber
    qint64 Next = 0;        // offset just after the record
    qint64 PictureSize = 0; // bytes of the picture (uncompressed)
};

// Stores page pictures (the bytes of enhanced metafiles) one record per page and hands them back by
// number. Records are found through an in-memory index of record starts, filled as pages are appended
// or as the record chain is walked, so random access never walks the chain twice.
//
// Ownership: the page list owns its stream; the report printer may keep a plain pointer to it
// (PageStream()) and releases it through ReleaseStream().
//
// Writing behind (SetWriteBehind): AppendPage only checks the picture and hands it to a thread of its own
// (TQRPageWriter) that codes it, builds its record and writes it, so that the building thread goes on at
// once. The stream's bytes are the same as when each append writes its page itself. Everything that reads
// or rewrites the store waits for the pages handed over first. A write that fails there is raised by the
// next AppendPage or WriteHeader (the store then ends before the page that failed, and takes no more pages
// until it gets a fresh stream).
class FOLIO_EXPORT TQRPageList
{
public:
    TQRPageList();
    ~TQRPageList();
    TQRPageList(const TQRPageList&) = delete;
    TQRPageList& operator=(const TQRPageList&) = delete;

    bool CompressPages() const { return FCompressPages; }
    void SetCompressPages(bool Value) { FCompressPages = Value; }
    qint32 StoredPageCount() const { return FStoredPageCount.load(); }

    // Writing behind, on or off; turning it off waits for the pages handed over.
    void SetWriteBehind(bool Value);
    bool WriteBehind() const { return FWriteBehind; }
    // Whether writing behind gains here: only when the process may run on more than one processor (on one,
    // the thread would only take turns with the building thread). Benchmarks may force the choice.
    enum class TWriteBehindChoice { Auto, On, Off };
    static bool WriteBehindGains();
    static void SetWriteBehindChoice(TWriteBehindChoice Choice);
    // Pages handed to the writing thread that may wait at once.
    static constexpr int MaxPagesBehind = 8;

    // The stream, with every page handed over written.
    TQRStream* PageStream() const;
    // Gives the store a (fresh) stream, releasing the previous one.
    void SetPageStream(std::unique_ptr<TQRStream> Stream);
    void ReleaseStream();

    // Stores the picture as page StoredPageCount + 1; the caller keeps the picture.
    void AppendPage(const TMetafile& Picture);
    // A new picture holding page N, owned by the caller; none when N is below 1 or above StoredPageCount.
    // A stored picture that fails the metafile checks raises EReportFileError naming the page.
    std::unique_ptr<TMetafile> ReadPage(qint32 N);

    // Stores a picture's bytes (an enhanced metafile exactly as it saves itself) as the next page.
    void AppendPage(const QByteArray& Picture);
    // The picture bytes of page N; nothing when N is below 1 or above StoredPageCount (the stream does not
    // move then). Raises EReportFileError when the record is damaged.
    std::optional<QByteArray> ReadPageBytes(qint32 N);

    void WriteHeader();
    void ResetCount();
    // Positions the stream on the start of record N.
    void SeekToPage(qint32 N);
    // Where page N's record lies and the size of its picture; reads the record's fields, keeps the position.
    TQRPageRecord PageRecord(qint32 N);

    // Makes a saved report file the store's stream (read-only) and reads its header and its last page, which
    // must pass the full picture check. Only regular files are opened.
    void OpenSavedFile(const QString& Path);
    // Writes the whole stream to a file, whole or not at all: a temporary file in the target's folder is
    // renamed over the target at the end, so saving over the file that is loaded, a full disk or a crash
    // midway never destroys the old file, and a failed save leaves no partial file behind.
    void SaveAsFile(const QString& Path);
    // Starts that save while pages are still being added: the file is written as the stream is (what it
    // holds now at once, every later write as it is made), so that SaveAsFile(Path) at the end only
    // finishes the file instead of copying the whole store. Pages written behind the appends are written
    // to the file by the same thread. A fresh or released stream drops the unfinished file; a write the
    // file refuses leaves SaveAsFile to copy (and report what fails).
    void BeginSaveAs(const QString& Path);

    // The header as last written or read.
    const TQRFileHeader& Header() const;
    int HeaderLength() const { return Header().Length; }

    TQROutline& Outline() { return *FOutline; }
    QRecursiveMutex& PageLock() { return FPageLock; }
    // The coder of the append or read in progress, if any.
    TQRCompress* ActiveCoder() const { return FActiveCoder; }

private:
    // Codes page Number if pages are compressed, writes the header first when it is page 1, and writes its
    // record at the end of the stream; a failure leaves the stream and the index as they were. PageLock held.
    void WriteRecord(const QByteArray& Picture, qint32 Number);
    void WriteHeaderRecord(qint32 Count);
    std::optional<QByteArray> ReadPageBytesLocked(qint32 N);
    // Waits for the pages handed to the writing thread; after a failure there, the count ends before it.
    void Settle() const;
    // Raises the failure of the writing thread, if any (FAppendLock held).
    void RaiseWriteFailure();
    // Ends the writing thread, dropping the pages still waiting, and starts a fresh one when writing behind.
    void RestartWriter();
    // Makes sure the record starts of pages 1..N are known, walking and checking the chain as needed.
    void IndexRecords(qint32 N);
    qint64 RecordEnd(qint32 N) const;
    QString StoreName() const;
    [[noreturn]] void Damaged(const QString& Detail) const;
    void ClearIndex();

    // Drops an unfinished save (before the stream it mirrors goes away). PageLock held.
    void DropPendingSave();

    QRecursiveMutex FPageLock;
    std::unique_ptr<TOutputFile> FPendingSave;
    bool FWriteBehind = false;
    std::unique_ptr<TQRPageWriter> FWriter;
    mutable std::mutex FAppendLock; // the page count and the writer's failure, between appends and waits
    TQRCompress* FActiveCoder = nullptr;
    bool FCompressPages = false;
    mutable std::atomic<qint32> FStoredPageCount = 0; // read without the lock by other threads
    std::unique_ptr<TQRStream> FPageStream;
    std::unique_ptr<TQROutline> FOutline;

    TQRFileHeader FHeader;
    QString FOpenedFile;
    QList<qint64> FRecordStarts; // start of record k at index k-1
    qint64 FIndexedEnd = 0;      // NextRecord of the last indexed record
};

} // namespace folio
