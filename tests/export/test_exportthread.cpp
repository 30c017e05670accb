// The export thread: pages reach the filter in order on one thread of its own, which also starts, finishes
// and destroys it; a failure there reaches the caller; an abandoned export never finishes; the queue is
// bounded, so a slow filter holds the build back instead of piling pages up.
#include "export/exportthread.h"
#include "platform/core/errors.h"
#include "support_export.h"

#include <QtTest>
#include <atomic>
#include <mutex>
#include <thread>

using namespace folio;
using namespace folio::test;

namespace {

// What the filter saw, and on which threads.
struct TLog
{
    std::mutex Lock;
    QStringList Calls;
    QSet<std::thread::id> Threads;
    void Add(const QString& Call)
    {
        std::lock_guard<std::mutex> Guard(Lock);
        Calls << Call;
        Threads.insert(std::this_thread::get_id());
    }
};

// Records its calls; fails at Start (FailAt 0) or at page FailAt; lets pages through only while Gate is open.
class TRecordingFilter : public TQRExportFilter
{
    Q_OBJECT
public:
    TRecordingFilter(TLog& Log, int FailAt, std::atomic<bool>* Gate = nullptr)
        : FLog(Log), FFailAt(FailAt), FGate(Gate)
    {
    }
    ~TRecordingFilter() override { FLog.Add(QStringLiteral("destroyed")); }
    void Start(const QString& FileName, const TQRExportOptions&) override
    {
        FLog.Add(QStringLiteral("start ") + FileName);
        if (FFailAt == 0)
            throw EPlatformError(FileName, QStringLiteral("cannot create the file"));
    }
    void AddPage(const TMetafile& Page, int PageNumber) override
    {
        while (FGate && !FGate->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        FLog.Add(QStringLiteral("page %1 %2x%3").arg(PageNumber).arg(Page.Width()).arg(Page.Height()));
        if (PageNumber == FFailAt)
            throw EPlatformError(QStringLiteral("out.pdf"), QStringLiteral("page %1 failed").arg(PageNumber));
    }
    void Finish() override { FLog.Add(QStringLiteral("finish")); }

private:
    TLog& FLog;
    int FFailAt;
    std::atomic<bool>* FGate;
};

} // namespace

class TestExportThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void PagesReachTheFilterOnItsOwnThread_data()
    {
        QTest::addColumn<int>("Pages");
        QTest::addColumn<bool>("Finished"); // Finish called, or the thread dropped unfinished
        QTest::addColumn<int>("FailAt");    // -1 never, 0 at Start, else that page
        QTest::addColumn<QString>("Error");
        QTest::newRow("finished: every page in order, then finish") << 30 << true << -1 << QString();
        QTest::newRow("abandoned: no finish") << 5 << false << -1 << QString();
        QTest::newRow("a page fails: the error reaches the caller, no finish")
            << 30 << true << 7 << QStringLiteral("page 7 failed");
        QTest::newRow("start fails: the error reaches the caller")
            << 3 << true << 0 << QStringLiteral("cannot create the file");
    }
    void PagesReachTheFilterOnItsOwnThread()
    {
        QFETCH(int, Pages);
        QFETCH(bool, Finished);
        QFETCH(int, FailAt);
        QFETCH(QString, Error);
        TLog Log;
        QString Raised;
        const TMetafile Page = MakeTextPage({{10, 10, QStringLiteral("x")}}, 300, 200);
        try {
            TQRExportThread Thread(std::make_unique<TRecordingFilter>(Log, FailAt), QStringLiteral("out.pdf"),
                                   TQRExportOptions(), 4);
            for (int N = 1; N <= Pages; ++N)
                Thread.AddPage(Page, N);
            if (Finished)
                Thread.Finish();
        } catch (const EPlatformError& E) {
            Raised = E.Reason();
        }
        QCOMPARE(Raised, Error);
        QCOMPARE(Log.Threads.size(), 1);
        QVERIFY(!Log.Threads.contains(std::this_thread::get_id()));
        QCOMPARE(Log.Calls.first(), QStringLiteral("start out.pdf"));
        QCOMPARE(Log.Calls.last(), QStringLiteral("destroyed"));
        const QStringList PageCalls = Log.Calls.filter(QStringLiteral("page "));
        for (int I = 0; I < PageCalls.size(); ++I)
            QCOMPARE(PageCalls[I], QStringLiteral("page %1 300x200").arg(I + 1));
        const bool Complete = Finished && FailAt < 0;
        QCOMPARE(Log.Calls.contains(QStringLiteral("finish")), Complete);
        if (Complete)
            QCOMPARE(PageCalls.size(), Pages);
        if (FailAt > 0)
            QCOMPARE(PageCalls.size(), FailAt); // nothing after the failing page
    }

    void AFullQueueHoldsTheCallerBack()
    {
        TLog Log;
        std::atomic<bool> Gate = false;
        std::atomic<int> Added = 0;
        const TMetafile Page = MakeTextPage({{10, 10, QStringLiteral("x")}}, 300, 200);
        TQRExportThread Thread(std::make_unique<TRecordingFilter>(Log, -1, &Gate), QStringLiteral("out.pdf"),
                               TQRExportOptions(), 2);
        std::thread Builder([&] {
            for (int N = 1; N <= 10; ++N) {
                Thread.AddPage(Page, N);
                ++Added;
            }
        });
        // The filter holds at most a full queue's worth and two more wait: the add after them blocks.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QVERIFY2(Added.load() <= 4, qPrintable(QString::number(Added.load())));
        Gate = true;
        Builder.join();
        Thread.Finish();
        QCOMPARE(Log.Calls.filter(QStringLiteral("page ")).size(), 10);
    }
};

QTEST_MAIN(TestExportThread)
#include "test_exportthread.moc"
