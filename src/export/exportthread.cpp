// TQRExportThread: a bounded page queue between the building thread and the filter's thread.
#include "export/exportthread.h"

namespace folio {

TQRExportThread::TQRExportThread(std::unique_ptr<TQRExportFilter> Filter, const QString& FileName,
                                 const TQRExportOptions& Options, int MaxQueued)
    : FMaxQueued(static_cast<size_t>(std::max(1, MaxQueued)))
{
    // The filter object keeps this thread's affinity: it takes no events, so it can be used and deleted
    // on its own thread.
    FThread = std::thread(&TQRExportThread::Run, this, std::move(Filter), FileName, Options);
}

TQRExportThread::~TQRExportThread()
{
    Stop();
}

void TQRExportThread::Stop()
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (!FFinishing)
            FCancelled = true;
        FQueue.clear();
    }
    FChanged.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void TQRExportThread::Run(std::unique_ptr<TQRExportFilter> Filter, const QString& FileName,
                          TQRExportOptions Options)
{
    std::exception_ptr Failure;
    try {
        Filter->Start(FileName, Options);
        for (;;) {
            TItem Item;
            {
                std::unique_lock<std::mutex> Guard(FLock);
                FChanged.wait(Guard, [&] { return FCancelled || !FQueue.empty() || FFinishing; });
                if (FCancelled)
                    break;
                if (FQueue.empty()) {
                    // Finishing with nothing left to write.
                    Guard.unlock();
                    Filter->Finish();
                    break;
                }
                Item = std::move(FQueue.front());
                FQueue.pop_front();
            }
            FChanged.notify_all(); // room in the queue
            Filter->AddPage(Item.Page, Item.Number);
            std::lock_guard<std::mutex> Guard(FLock);
            ++FDone;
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
    FChanged.notify_all();
}

void TQRExportThread::RaiseFailure()
{
    if (FFailure)
        std::rethrow_exception(FFailure);
}

void TQRExportThread::AddPage(const TMetafile& Page, int PageNumber)
{
    std::unique_lock<std::mutex> Guard(FLock);
    FChanged.wait(Guard, [&] { return FEnded || FQueue.size() < FMaxQueued; });
    if (FEnded) {
        RaiseFailure();
        return; // ended without a failure only when cancelled or finished: nothing more is taken
    }
    FQueue.push_back(TItem{Page, PageNumber});
    Guard.unlock();
    FChanged.notify_all();
}

void TQRExportThread::Finish()
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (!FCancelled)
            FFinishing = true;
    }
    FChanged.notify_all();
    if (FThread.joinable())
        FThread.join();
    std::lock_guard<std::mutex> Guard(FLock);
    RaiseFailure();
}

int TQRExportThread::PagesDone() const
{
    std::lock_guard<std::mutex> Guard(FLock);
    return FDone;
}

} // namespace folio
