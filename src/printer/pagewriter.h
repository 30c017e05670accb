#pragma once
// TQRPageWriter: a bounded queue of finished pages and the thread that writes them into the page store.

#include "platform/core/visibility.h"
#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace folio {

// The pages a report finishes are written (coded when the store compresses them, put into records, written
// to the store's stream, moved to a file past its memory limit) on a thread of its own, so that the
// building thread only hands each page over. Pages are written in the order they were added, one at a
// time, through the Write function given. At most MaxQueued pages wait, and the adding thread waits for
// room, so memory stays flat however long the report.
//
// A write that fails stops the writing: the pages still waiting are dropped, and the failure and the
// number of the page it failed on are kept for the owner to raise; Add refuses pages from then on.
class FOLIO_EXPORT TQRPageWriter
{
public:
    using TWrite = std::function<void(const QByteArray& Picture, std::int32_t Number)>;

    TQRPageWriter(TWrite Write, int MaxQueued);
    // The thread starts with the first page added. Destruction drops the pages still waiting and ends the
    // thread (the page being written is finished first).
    ~TQRPageWriter();
    TQRPageWriter(const TQRPageWriter&) = delete;
    TQRPageWriter& operator=(const TQRPageWriter&) = delete;

    // Queues page Number (the picture's bytes are shared, not copied); waits while the queue is full.
    // False, and nothing queued, once a write has failed.
    bool Add(QByteArray Picture, std::int32_t Number);
    // Waits until every page added before the call is written, or dropped after a failure.
    void Wait();
    // What stopped the writing, and the number of the page it failed on; null and 0 while nothing failed.
    std::exception_ptr Failure() const;
    std::int32_t FailedPage() const;

private:
    struct TItem
    {
        QByteArray Picture;
        std::int32_t Number = 0;
    };
    void Run();

    const TWrite FWrite;
    const size_t FMaxQueued;
    const size_t FWakeAt; // pages that wake the thread without a wait for them
    mutable std::mutex FLock;
    std::condition_variable FWork; // the thread waits for pages
    std::condition_variable FRoom; // adders wait for room
    std::condition_variable FDoneChanged;
    std::deque<TItem> FQueue;
    std::uint64_t FAdded = 0; // pages added so far
    std::uint64_t FDone = 0;  // pages written or dropped so far
    int FWaiting = 0;         // threads in Wait: the thread takes what is queued without waiting for more
    bool FStop = false;
    std::exception_ptr FFailure;
    std::int32_t FFailedPage = 0;
    std::thread FThread;
};

} // namespace folio
