// TQRExportThread: a bounded page queue between the building thread and the filter's thread.
#include "export/exportthread.h"

#include <algorithm>

namespace folio {

TQRExportThread::TQRExportThread(std::unique_ptr<TQRExportFilter> Filter, const QString& FileName,
                                 const TQRExportOptions& Options, int MaxQueued)
    : FMaxQueued(static_cast<size_t>(std::max(1, MaxQueued))), FWakeAt(std::max<size_t>(1, FMaxQueued / 2))
{
    // The filter object keeps this thread's affinity: it takes no events, so it can be used and deleted
    // on its own thread.
    FThread = std::thread(&TQRExportThread::Run, this, std::move(Filter), FileName, Options);
}

TQRExportThread::~TQRExportThread()
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (!FFinishing)
            FCancelled = true;
        FQueue.clear();
    }
    FWork.notify_one();
    if (FThread.joinable())
        FThread.join();
}

void TQRExportThread::Run(std::unique_ptr<TQRExportFilter> Filter, const QString& FileName,
                          TQRExportOptions Options)
{
    std::exception_ptr Failure;
    try {
        Filter->Start(FileName, Options);
        std::deque<TItem> Batch;
        for (;;) {
            {
                // Woken for a batch of pages rather than for each one: a wake-up per page would cost the
                // building thread a system call per page.
                std::unique_lock<std::mutex> Guard(FLock);
                FWork.wait(Guard, [&] { return FCancelled || FFinishing || FQueue.size() >= FWakeAt; });
                if (FCancelled)
                    break;
                if (FQueue.empty()) {
                    Guard.unlock();
                    Filter->Finish();
                    break;
                }
                Batch.swap(FQueue);
            }
            FRoom.notify_one();
            for (; !Batch.empty(); Batch.pop_front()) {
                if (FCancelled)
                    break;
                Filter->AddPage(Batch.front().Page, Batch.front().Number);
                ++FDone;
            }
        }
    } catch (...) {
        Failure = std::current_exception();
    }
    // An unfinished filter removes its output as it goes; either way its fonts die on this thread.
    try {
        Filter.reset();
    } catch (...) {
    }
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FFailure = Failure;
        FEnded = true;
        FQueue.clear();
    }
    FRoom.notify_all();
}

void TQRExportThread::RaiseFailure()
{
    if (FFailure)
        std::rethrow_exception(FFailure);
}

void TQRExportThread::AddPage(const TMetafile& Page, int PageNumber)
{
    std::unique_lock<std::mutex> Guard(FLock);
    FRoom.wait(Guard, [&] { return FEnded || FQueue.size() < FMaxQueued; });
    if (FEnded) {
        RaiseFailure();
        return; // ended without a failure only when cancelled or finished: nothing more is taken
    }
    FQueue.push_back(TItem{Page, PageNumber});
    const bool Wake = FQueue.size() >= FWakeAt;
    Guard.unlock();
    if (Wake)
        FWork.notify_one();
}

void TQRExportThread::Finish()
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (!FCancelled)
            FFinishing = true;
    }
    FWork.notify_one();
    if (FThread.joinable())
        FThread.join();
    std::lock_guard<std::mutex> Guard(FLock);
    RaiseFailure();
}

int TQRExportThread::PagesDone() const
{
    return FDone.load();
}

} // namespace folio
