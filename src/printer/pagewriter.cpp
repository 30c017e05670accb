// TQRPageWriter: the page queue between the building thread and the thread that writes the page store.
#include "printer/pagewriter.h"

#include <algorithm>

namespace folio {

TQRPageWriter::TQRPageWriter(TWrite Write, int MaxQueued)
    : FWrite(std::move(Write)), FMaxQueued(static_cast<size_t>(std::max(1, MaxQueued))),
      FWakeAt(std::max<size_t>(1, FMaxQueued / 2))
{
}

TQRPageWriter::~TQRPageWriter()
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FStop = true;
        FDone += FQueue.size();
        FQueue.clear();
    }
    FWork.notify_one();
    FRoom.notify_all();
    FDoneChanged.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void TQRPageWriter::Run()
{
    std::deque<TItem> Batch;
    for (;;) {
        {
            // Woken for a few pages at a time rather than for each one: a wake-up per page would cost the
            // building thread a system call per page.
            std::unique_lock<std::mutex> Guard(FLock);
            FWork.wait(Guard, [&] {
                return FStop || FQueue.size() >= FWakeAt || (FWaiting > 0 && !FQueue.empty());
            });
            if (FStop)
                return;
            Batch.swap(FQueue);
        }
        FRoom.notify_all();
        for (; !Batch.empty(); Batch.pop_front()) {
            bool Failed;
            {
                std::lock_guard<std::mutex> Guard(FLock);
                Failed = FStop || FFailure;
            }
            if (!Failed) {
                try {
                    FWrite(Batch.front().Picture, Batch.front().Number);
                } catch (...) {
                    std::lock_guard<std::mutex> Guard(FLock);
                    FFailure = std::current_exception();
                    FFailedPage = Batch.front().Number;
                    // The pages behind the failed one are dropped with it: the store ends before it.
                    FDone += FQueue.size();
                    FQueue.clear();
                }
            }
            {
                std::lock_guard<std::mutex> Guard(FLock);
                ++FDone;
            }
            FDoneChanged.notify_all();
            FRoom.notify_all();
        }
    }
}

bool TQRPageWriter::Add(QByteArray Picture, std::int32_t Number)
{
    std::unique_lock<std::mutex> Guard(FLock);
    FRoom.wait(Guard, [&] { return FStop || FFailure || FQueue.size() < FMaxQueued; });
    if (FStop || FFailure)
        return false;
    // The thread starts with the first page: a store that only reads never has one.
    if (!FThread.joinable())
        FThread = std::thread(&TQRPageWriter::Run, this);
    FQueue.push_back(TItem{std::move(Picture), Number});
    ++FAdded;
    const bool Wake = FQueue.size() >= FWakeAt;
    Guard.unlock();
    if (Wake)
        FWork.notify_one();
    return true;
}

void TQRPageWriter::Wait()
{
    std::unique_lock<std::mutex> Guard(FLock);
    const std::uint64_t Target = FAdded;
    if (FDone >= Target)
        return;
    ++FWaiting;
    FWork.notify_one();
    FDoneChanged.wait(Guard, [&] { return FStop || FDone >= Target; });
    --FWaiting;
}

std::exception_ptr TQRPageWriter::Failure() const
{
    std::lock_guard<std::mutex> Guard(FLock);
    return FFailure;
}

std::int32_t TQRPageWriter::FailedPage() const
{
    std::lock_guard<std::mutex> Guard(FLock);
    return FFailedPage;
}

} // namespace folio
