// "Page N of M": a DoublePass build counts its pages first without making them, then builds them with
// PAGECOUNT holding the total; handlers see which pass runs; a second pass that makes another number of
// pages than the first is reported; DoublePass is stored only when on.
#include "controls/controlclasses.h"
#include "engine/engineclasses.h"
#include "export/pagetext.h"
#include "expr/environment.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"
#include "platform/data/dataclasses.h"
#include "platform/text/format.h"
#include "printer/pagesink.h"
#include "support_report.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace folio;
using namespace folio::test;

namespace {

// A report of Records detail bands 100 high (27 to a page) with "Page <n> of <total>" in its page footer.
struct TPagedReport
{
    std::unique_ptr<TQRReport> R = MakeReport();
    int Records;
    int Left = 0;
    explicit TPagedReport(int ARecords, bool DoublePass = true) : Records(ARecords)
    {
        R->SetDoublePass(DoublePass);
        AddText<TQRLabel>(*AddBand(*R, rbDetail, 100), 0, 0, 300, 40)->SetCaption(QStringLiteral("row"));
        auto* E = AddText<TQRExpr>(*AddBand(*R, rbPageFooter, 50), 0, 0, 1500, 40);
        E->SetExpression(QStringLiteral("'Page ' + STR(PAGENUMBER) + ' of ' + STR(PAGECOUNT)"));
        R->SetOnNeedData([this](QObject*, bool& More) {
            // The first call of each pass starts the records again.
            if (More)
                Left = Records;
            More = Left-- > 0;
        });
    }
};

// The footer's text of each page of a saved report file.
QString FooterOf(const TMetafile& Page)
{
    for (const TPageTextItem& I : PageTextItems(Page))
        if (I.Text.startsWith(QLatin1String("Page ")) || I.Text.contains(QLatin1String("PAGECOUNT")))
            return I.Text;
    return QString();
}

// A status window that is handed each page as it is stored, noting what the build was doing then.
class TPageWatcher : public QObject, public TQRPageSink
{
public:
    explicit TPageWatcher(TQRReport& R) : FReport(R) {}
    void PageStored(const TMetafile&, int PageNumber) override
    {
        Seen << QStringLiteral("%1 stored while %2 page %3")
                    .arg(PageNumber)
                    .arg(FReport.FirstPass() ? QStringLiteral("counting") : QStringLiteral("making"))
                    .arg(FReport.CurrentPage());
    }
    QStringList Seen;

private:
    TQRReport& FReport;
};

} // namespace

class TestDoublePass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        InitializeEvaluator();
        SetFormatSettings(TFormatSettings());
        RegisterDataClasses();
        RegisterEngineClasses();
        RegisterControlClasses();
    }

    // The footers read back from the saved file: right on the first, a middle and the last page, and the
    // total is the number of pages made.
    void pageOfTotal_data()
    {
        QTest::addColumn<int>("Records");
        QTest::addColumn<int>("Pages");
        QTest::newRow("one page") << 5 << 1;
        QTest::newRow("exactly three full pages") << 81 << 3;
        QTest::newRow("one row over three pages") << 82 << 4;
        QTest::newRow("a thousand rows") << 1000 << 38;
    }
    void pageOfTotal()
    {
        QFETCH(int, Records);
        QFETCH(int, Pages);
        TPagedReport Report(Records);
        const auto P = Build(*Report.R);
        QCOMPARE(P->PagesProduced(), Pages);
        QVERIFY(Report.R->RunWarnings().isEmpty());

        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("paged.qrp"));
        P->SaveReportFile(File);
        TQRPrinter Saved;
        Saved.LoadSavedReport(File);
        QCOMPARE(Saved.PagesProduced(), Pages);
        for (int N : {1, (Pages + 1) / 2, Pages}) {
            const auto Page = Saved.StoredPage(N);
            QVERIFY(Page);
            QCOMPARE(FooterOf(*Page), QStringLiteral("Page %1 of %2").arg(N).arg(Pages));
        }
    }

    // Without DoublePass no total is known: the footer says so instead of printing a wrong number, and the
    // build is a single pass.
    void totalNeedsDoublePass()
    {
        TPagedReport Report(40, false);
        int Starts = 0;
        Report.R->SetOnStartPage([&](TQRCustomReport*) { ++Starts; });
        const auto P = Build(*Report.R);
        QCOMPARE(P->PagesProduced(), 2);
        QCOMPARE(Starts, 2);
        QCOMPARE(FooterOf(*P->StoredPage(2)), QStringLiteral("PAGECOUNT needs DoublePass"));
    }

    // Handlers fire in both passes and can tell them apart; the total is known to every handler of the
    // second pass. The first pass stores, records and announces nothing: the pages are handed on as the
    // second pass makes them, page 1 while page 2 is being made, long before the build ends.
    void passesSeenByHandlersAndPreview()
    {
        TPagedReport Report(60);
        QStringList Starts;
        Report.R->SetOnStartPage([&](TQRCustomReport* R) {
            Starts << QStringLiteral("%1 %2 of %3")
                          .arg(R->FirstPass() ? QStringLiteral("count") : QStringLiteral("make"))
                          .arg(R->CurrentPage())
                          .arg(R->PageCount());
        });
        TPageWatcher Watcher(*Report.R);
        const auto P = Report.R->BuildToPageStore(&Watcher);
        QVERIFY(P);
        QCOMPARE(Starts, (QStringList{"count 1 of 0", "count 2 of 0", "count 3 of 0", "make 1 of 3",
                                      "make 2 of 3", "make 3 of 3"}));
        QCOMPARE(Watcher.Seen, (QStringList{"1 stored while making page 2", "2 stored while making page 3",
                                            "3 stored while making page 3"}));
        QVERIFY(!Report.R->FirstPass());
    }

    // A handler that gives more records in the second pass than in the first: the total printed is the
    // counted one and so wrong, and the build says so rather than leaving it unnoticed.
    void differentSecondPassIsReported()
    {
        TPagedReport Report(0);
        Report.R->SetOnNeedData([&](QObject*, bool& More) {
            if (More)
                Report.Left = Report.R->FirstPass() ? 27 : 60;
            More = Report.Left-- > 0;
        });
        const auto P = Build(*Report.R);
        QCOMPARE(P->PagesProduced(), 3);
        QCOMPARE(FooterOf(*P->StoredPage(3)), QStringLiteral("Page 3 of 1"));
        QCOMPARE(Report.R->RunWarnings(),
                 QStringList{QStringLiteral("the pages were counted as 1 but the report made 3: PAGECOUNT "
                                            "printed a wrong total (a handler or a stretching band laid the "
                                            "two passes out differently)")});

        // The same report with its passes alike is quiet again.
        Report.R->SetOnNeedData([&](QObject*, bool& More) {
            if (More)
                Report.Left = 60;
            More = Report.Left-- > 0;
        });
        QCOMPARE(Build(*Report.R)->PagesProduced(), 3);
        QVERIFY(Report.R->RunWarnings().isEmpty());
    }

    // DoublePass is written only when on, and a definition with it reads back and writes byte for byte.
    void storedOnlyWhenOn()
    {
        for (bool On : {false, true}) {
            TPagedReport Report(1, On);
            Report.R->SetName(QStringLiteral("Report1"));
            const QString Text = TWriter().Write(Report.R.get());
            QCOMPARE(Text.contains(QLatin1String("\n  DoublePass = True\n")), On);
            QVERIFY(!Text.contains(QLatin1String("DoublePass = False")));
            std::unique_ptr<TComponent> Copy(TReader(QStringLiteral("copy")).Read(Text));
            QCOMPARE(qobject_cast<TQRReport*>(Copy.get())->DoublePass(), On);
            QCOMPARE(TWriter().Write(Copy.get()), Text);
        }
    }
};

QTEST_MAIN(TestDoublePass)
#include "test_doublepass.moc"
