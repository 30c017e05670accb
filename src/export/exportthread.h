#pragma once
// TQRExportThread: an export filter run on a thread of its own, fed pages while the report is built.

#include "export/exportfilter.h"
#include "platform/core/visibility.h"
#include "platform/graphics/metafile.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace folio {

// Converting a page costs about half of what building it does; on a second core the export then takes
// hardly longer than the build. The filter lives entirely on the thread (started, fed, finished and
// destroyed there), so that the fonts it loads never cross threads. At most MaxQueued pages wait and as many
// are at the filter, so memory stays flat however long the report. A failure on the thread stops it and
// reaches the caller at the next AddPage or at Finish; a thread stopped before Finish leaves no output.
class FOLIO_EXPORT TQRExportThread
{
public:
    TQRExportThread(std::unique_ptr<TQRExportFilter> Filter, const QString& FileName,
                    const TQRExportOptions& Options, int MaxQueued = 8);
    // Without Finish: the pages still waiting are dropped and the filter removes what it wrote.
    ~TQRExportThread();
    TQRExportThread(const TQRExportThread&) = delete;
    TQRExportThread& operator=(const TQRExportThread&) = delete;

    // Queues a copy of the page (which shares its bytes); waits while the queue is full.
    void AddPage(const TMetafile& Page, int PageNumber);
    // Waits until every queued page is written and the filter finished; raises what stopped the thread.
    void Finish();
    // Pages handed to the filter so far.
    int PagesDone() const;

private:
    struct TItem
    {
        TMetafile Page;
        int Number = 0;
    };
    void Run(std::unique_ptr<TQRExportFilter> Filter, const QString& FileName, TQRExportOptions Options);
    void RaiseFailure();

    std::mutex FLock;
    std::condition_variable FWork; // the filter's thread waits for pages
    std::condition_variable FRoom; // the caller waits for room in the queue
    std::deque<TItem> FQueue;
    const size_t FMaxQueued;
    const size_t FWakeAt;                 // pages that wake the filter's thread
    bool FFinishing = false;              // no more pages: finish the filter once the queue is empty
    std::atomic<bool> FCancelled = false; // drop the queue and the output
    bool FEnded = false;                  // the thread is done, finished or failed
    std::atomic<int> FDone = 0;
    std::exception_ptr FFailure;
    std::thread FThread;
};

} // namespace folio
