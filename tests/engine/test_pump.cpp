// The build lets the platform handle messages between records: posted events, the printer's page and
// progress messages and a cancel arrive while pages are still being produced.
#include "printer/messages.h"
#include "support_report.h"

#include <QtTest>

using namespace folio;
using namespace folio::test;

namespace {

// Records, for each event it gets, what the build had done by then.
class TRecorder : public QObject
{
public:
    std::function<void(QEvent*)> OnEvent;

protected:
    bool event(QEvent* E) override
    {
        if (E->type() >= QEvent::User && OnEvent) {
            OnEvent(E);
            return true;
        }
        return QObject::event(E);
    }
};

const QEvent::Type Ping = static_cast<QEvent::Type>(QEvent::User + 1000);

} // namespace

class TestPump : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InitializeEvaluator(); }

    // An event posted while record 3 prints is handled before record 4 prints.
    void postedEventsAreHandledBetweenRecords()
    {
        auto R = MakeReport();
        TQRBand* Detail = AddBand(*R, rbDetail, 100);
        TCountDataSet Data(10);
        Data.Open();
        R->SetDataSet(&Data);
        TRecorder Recorder;
        QList<int> HandledAfter;
        auto* C = static_cast<TQRController*>(R->Controller());
        Recorder.OnEvent = [&](QEvent*) { HandledAfter << C->DetailCount(); };
        Detail->SetOnBeforePrint([&](TQRCustomBand*, bool&) {
            if (Data.Current() == 3 || Data.Current() == 7)
                QCoreApplication::postEvent(&Recorder, new QEvent(Ping));
        });
        R->BuildToPageStore();
        QCOMPARE(HandledAfter, (QList<int>{3, 7}));
    }

    // The printer's page-available messages reach the status window while the build goes on; progress
    // reaches 100 with the last record.
    void pageAndProgressMessagesDuringTheBuild()
    {
        auto R = MakeReport();
        Mark(*AddBand(*R, rbDetail, 100), QStringLiteral("D"));
        TCountDataSet Data(60);
        Data.Open();
        R->SetDataSet(&Data);
        TRecorder Status;
        auto* C = static_cast<TQRController*>(R->Controller());
        QList<QPair<qintptr, int>> Pages; // (pages available, records printed when handled)
        QList<qintptr> Progress;
        Status.OnEvent = [&](QEvent* E) {
            switch (TQRMessage::MessageOf(E)) {
            case QRMessagePageAvailable:
                Pages << qMakePair(static_cast<TQRMessage*>(E)->WParam(), C->DetailCount());
                break;
            case QRMessageProgress:
                Progress << static_cast<TQRMessage*>(E)->WParam();
                break;
            default:
                break;
            }
        };
        R->SetOnStartPage([&](TQRCustomReport* Rep) { Rep->ReportPrinter()->SetStatusWindow(&Status); });
        const auto P = R->BuildToPageStore();
        QCoreApplication::processEvents();
        // 27 rows a page (100 .. 2870): pages close when rows 28 and 55 start; each announcement is handled
        // at the next record's pump, the last one after the build.
        QCOMPARE(P->PagesProduced(), 3);
        QCOMPARE(Pages.size(), 3);
        QCOMPARE(Pages[0], qMakePair(qintptr(1), 28));
        QCOMPARE(Pages[1], qMakePair(qintptr(2), 55));
        QCOMPARE(Pages[2].first, qintptr(3));
        QCOMPARE(Progress.size(), 60);
        QCOMPARE(Progress.first(), qintptr(1));
        QCOMPARE(Progress.last(), qintptr(100));
    }

    // A cancel posted during the build stops it before the next record.
    void aPostedCancelStopsTheBuild()
    {
        auto R = MakeReport();
        TQRBand* Detail = AddBand(*R, rbDetail, 100);
        Mark(*Detail, QStringLiteral("D"), QStringLiteral("N"));
        TCountDataSet Data(100);
        Data.Open();
        R->SetDataSet(&Data);
        TRecorder Canceller;
        Canceller.OnEvent = [&](QEvent*) { R->RequestCancel(); };
        Detail->SetOnBeforePrint([&](TQRCustomBand*, bool&) {
            if (Data.Current() == 40)
                QCoreApplication::postEvent(&Canceller, new QEvent(Ping));
        });
        const auto P = R->BuildToPageStore();
        const QStringList L = Texts(*P);
        QCOMPARE(L.size(), 40);
        QVERIFY(L.last().endsWith(QLatin1String(" D40")));
        QVERIFY(R->CancelRequested());
        QVERIFY(R->Idle());
    }
};

QTEST_MAIN(TestPump)
#include "test_pump.moc"
