// The report run as the pages show it: band order and positions, empty data, page headers and footers,
// columns, forced breaks, margins, run variables, child bands, stretching, data handlers, cancelling.
#include "support_report.h"

#include <QtTest>

using namespace folio;
using namespace folio::test;

namespace {

std::unique_ptr<TQRPrinter> Build(TQRCustomReport& R)
{
    auto P = R.BuildToPageStore();
    if (!P)
        throw std::runtime_error("the report refused to build");
    return P;
}

QString T(int Page, long double X, long double Y, const QString& Text)
{
    return QStringLiteral("%1: %2 %3 %4").arg(Page).arg(Px(X)).arg(Px(Y)).arg(Text);
}

// A report with the six common bands, each marked with its initial.
struct TSixBands
{
    std::unique_ptr<TQRReport> R = MakeReport();
    TQRBand* PageHeader = AddBand(*R, rbPageHeader, 100);
    TQRBand* Title = AddBand(*R, rbTitle, 200);
    TQRBand* ColumnHeader = AddBand(*R, rbColumnHeader, 50);
    TQRBand* Detail = AddBand(*R, rbDetail, 100);
    TQRBand* Summary = AddBand(*R, rbSummary, 150);
    TQRBand* PageFooter = AddBand(*R, rbPageFooter, 80);
    TCountDataSet Data;

    explicit TSixBands(int Records) : Data(Records)
    {
        Mark(*PageHeader, QStringLiteral("PH"));
        Mark(*Title, QStringLiteral("T"));
        Mark(*ColumnHeader, QStringLiteral("CH"));
        Mark(*Detail, QStringLiteral("D"), QStringLiteral("N"));
        Mark(*Summary, QStringLiteral("S"));
        Mark(*PageFooter, QStringLiteral("PF"));
        Data.Open();
        R->SetDataSet(&Data);
    }
};

} // namespace

class TestRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InitializeEvaluator(); }

    // Page header, title, column header, details, summary at the cursor; page footer above the bottom
    // margin, the footer reserve kept free.
    void bandsOfOnePageInOrder()
    {
        TSixBands F(3);
        const auto P = Build(*F.R);
        QCOMPARE(P->PagesProduced(), 1);
        QCOMPARE(Texts(*P), (QStringList{T(1, 100, 100, "PH"), T(1, 100, 200, "T"), T(1, 100, 400, "CH"),
                                         T(1, 100, 450, "D1"), T(1, 100, 550, "D2"), T(1, 100, 650, "D3"),
                                         T(1, 100, 750, "S"), T(1, 100, 2970 - 100 - 80, "PF")}));
        QVERIFY(F.R->Idle());
        QCOMPARE(F.R->Units(), TQRUnit::Native);
    }

    // Details fill the page down to the footer reserve, then the next page starts with the page header
    // and the column header; the title prints on page 1 only.
    void detailsRunOntoTheNextPage()
    {
        TSixBands F(30);
        const auto P = Build(*F.R);
        // Page 1: details from 450 while 100 fit above 2970 - 100 - 80: 450 + 100k <= 2690 -> 23 rows.
        // Page 2: page header 100..200, column header 200..250, then 7 rows and the summary.
        QCOMPARE(P->PagesProduced(), 2);
        const QStringList Lines = Texts(*P);
        QVERIFY(Lines.contains(T(1, 100, 450 + 22 * 100, "D23")));
        QVERIFY(Lines.contains(T(2, 100, 100, "PH")));
        QVERIFY(Lines.contains(T(2, 100, 200, "CH")));
        QVERIFY(Lines.contains(T(2, 100, 250, "D24")));
        QVERIFY(Lines.contains(T(2, 100, 250 + 6 * 100, "D30")));
        QVERIFY(Lines.contains(T(2, 100, 950, "S")));
        QCOMPARE(Lines.filter(QStringLiteral(" T")).size(), 1);
        QCOMPARE(Lines.filter(QStringLiteral(" PF")).size(), 2);
    }

    void emptyData_data()
    {
        QTest::addColumn<bool>("HasDataSet");
        QTest::addColumn<bool>("PrintIfEmpty");
        QTest::addColumn<QStringList>("Expected");
        const QStringList Once{T(1, 100, 100, "PH"), T(1, 100, 200, "T"), T(1, 100, 400, "D0"),
                               T(1, 100, 500, "S"), T(1, 100, 2790, "PF")};
        QTest::newRow("empty dataset, print if empty: one page, detail once") << true << true << Once;
        QTest::newRow("empty dataset, not if empty: no page") << true << false << QStringList();
        QStringList NoData = Once;
        NoData[2] = T(1, 100, 400, "D!"); // the detail's field has no dataset to come from
        QTest::newRow("no dataset, print if empty: one page") << false << true << NoData;
        QTest::newRow("no dataset, not if empty: no page") << false << false << QStringList();
    }
    void emptyData()
    {
        QFETCH(bool, HasDataSet);
        QFETCH(bool, PrintIfEmpty);
        QFETCH(QStringList, Expected);
        TSixBands F(0);
        delete F.ColumnHeader;
        if (!HasDataSet)
            F.R->SetDataSet(nullptr);
        F.R->SetPrintIfEmpty(PrintIfEmpty);
        const auto P = Build(*F.R);
        QCOMPARE(P->PagesProduced(), Expected.isEmpty() ? 0 : 1);
        QCOMPARE(Texts(*P), Expected);
        QCOMPARE(F.R->CurrentPage(), Expected.isEmpty() ? 0 : 1);
    }

    void pageHeaderAndFooterOptions_data()
    {
        QTest::addColumn<int>("Options");
        QTest::addColumn<QStringList>("Headers");
        QTest::addColumn<QStringList>("Footers");
        const QStringList Both{QStringLiteral("1"), QStringLiteral("2")};
        QTest::newRow("both options: every page")
            << int(qrreport::FirstPageHeader | qrreport::LastPageFooter) << Both << Both;
        QTest::newRow("no first page header: from page 2")
            << int(qrreport::LastPageFooter) << QStringList{QStringLiteral("2")} << Both;
        QTest::newRow("no last page footer: up to page 1")
            << int(qrreport::FirstPageHeader) << Both << QStringList{QStringLiteral("1")};
    }
    void pageHeaderAndFooterOptions()
    {
        QFETCH(int, Options);
        QFETCH(QStringList, Headers);
        QFETCH(QStringList, Footers);
        TSixBands F(30);
        F.R->SetOptions(TQROptions(Options));
        const auto P = Build(*F.R);
        QCOMPARE(P->PagesProduced(), 2);
        QStringList H, Ft;
        for (const QString& L : Texts(*P)) {
            if (L.endsWith(QLatin1String(" PH")))
                H << L.section(QLatin1Char(':'), 0, 0);
            if (L.endsWith(QLatin1String(" PF")))
                Ft << L.section(QLatin1Char(':'), 0, 0);
        }
        QCOMPARE(H, Headers);
        QCOMPARE(Ft, Footers);
    }

    void bottomAlignedSummary_data()
    {
        QTest::addColumn<bool>("LastPageFooter");
        QTest::addColumn<long double>("SummaryTop");
        // With the last page footer the summary ends where the footer area begins; without it the footer
        // reserve is dropped and the summary moves down to the bottom margin.
        QTest::newRow("with last page footer") << true << (long double)(2970 - 100 - 80 - 150);
        QTest::newRow("without last page footer") << false << (long double)(2970 - 100 - 150);
    }
    void bottomAlignedSummary()
    {
        QFETCH(bool, LastPageFooter);
        QFETCH(long double, SummaryTop);
        TSixBands F(3);
        F.Summary->SetAlignToBottom(true);
        F.R->SetOptions(LastPageFooter ? TQROptions(qrreport::FirstPageHeader) | qrreport::LastPageFooter
                                       : TQROptions(qrreport::FirstPageHeader));
        const auto P = Build(*F.R);
        QVERIFY2(Texts(*P).contains(T(1, 100, SummaryTop, "S")), qPrintable(Texts(*P).join('\n')));
    }

    // Three columns and no detail band: width = (printable width - 2 x column space) div 3, each column
    // with its column header.
    void threeColumnsWithoutDetail()
    {
        auto R = MakeReport();
        R->Page()->SetColumns(3);
        R->Page()->SetColumnSpace(50);
        TQRBand* Title = AddBand(*R, rbTitle, 200);
        TQRBand* Header = AddBand(*R, rbColumnHeader, 50);
        Mark(*Header, QStringLiteral("CH"), QStringLiteral("COLUMNNUMBER"));
        // Before it prints, the title opens page 1 and takes the run to columns 2 and 3.
        Title->SetOnBeforePrint([&R](TQRCustomBand*, bool&) {
            for (int I = 0; I < 3; ++I)
                R->AdvanceColumn();
        });
        const auto P = Build(*R);
        const long double Width = (1900 - 2 * 50) / 3; // 600
        QCOMPARE(Texts(*P),
                 (QStringList{T(1, 100 + Width + 50, 300, "CH2"), T(1, 100 + 2 * (Width + 50), 300, "CH3")}));
    }

    void forcedBreaks_data()
    {
        QTest::addColumn<bool>("WithTitle");
        QTest::addColumn<bool>("NewPage");
        QTest::addColumn<int>("Columns");
        QTest::addColumn<QStringList>("Expected");
        // After a title the first forced page break is swallowed: D1 stays on page 1.
        QTest::newRow("new page after a title: first swallowed")
            << true << true << 1
            << QStringList{T(1, 100, 100, "T"), T(1, 100, 300, "D1"), T(2, 100, 100, "D2"),
                           T(3, 100, 100, "D3")};
        // Without title or column header the first band opens page 1 by its room check, the next break.
        QTest::newRow("new page without title: each breaks")
            << false << true << 1
            << QStringList{T(1, 100, 100, "D1"), T(2, 100, 100, "D2"), T(3, 100, 100, "D3")};
        // The first forced column break in column 1 is swallowed once per build.
        QTest::newRow("new column: first in column 1 swallowed")
            << false << false << 2
            << QStringList{T(1, 100, 100, "D1"), T(1, 100, 200, "D2"), T(1, 100 + 950, 100, "D3")};
        // A forced page break in column 1 of two passes through column 2 to the next page.
        QTest::newRow("new page in columns: through the last column to a new page")
            << false << true << 2
            << QStringList{T(1, 100, 100, "D1"), T(2, 100, 100, "D2"), T(3, 100, 100, "D3")};
    }
    void forcedBreaks()
    {
        QFETCH(bool, WithTitle);
        QFETCH(bool, NewPage);
        QFETCH(int, Columns);
        QFETCH(QStringList, Expected);
        auto R = MakeReport();
        R->Page()->SetColumns(Columns);
        if (WithTitle)
            Mark(*AddBand(*R, rbTitle, 200), QStringLiteral("T"));
        TQRBand* Detail = AddBand(*R, rbDetail, 100);
        Mark(*Detail, QStringLiteral("D"), QStringLiteral("N"));
        if (NewPage)
            Detail->SetForceNewPage(true);
        else
            Detail->SetForceNewColumn(true);
        TCountDataSet Data(3);
        Data.Open();
        R->SetDataSet(&Data);
        const auto P = Build(*R);
        QCOMPARE(Texts(*P), Expected);
    }

    // Columns start below the title on page 1 and at the page header's end on later pages.
    void columnsStartBelowTheTitle()
    {
        auto R = MakeReport();
        R->Page()->SetColumns(2);
        Mark(*AddBand(*R, rbPageHeader, 100), QStringLiteral("PH"));
        Mark(*AddBand(*R, rbTitle, 200), QStringLiteral("T"));
        // Each column is half the printable width: 950.
        Mark(*AddBand(*R, rbDetail, 100), QStringLiteral("D"), QStringLiteral("N"));
        TCountDataSet Data(70);
        Data.Open();
        R->SetDataSet(&Data);
        const auto P = Build(*R);
        // Page 1: rows from 400 down to 2870 (24 rows), then column 2 from 400 too.
        const QStringList Lines = Texts(*P);
        QVERIFY(Lines.contains(T(1, 100, 400, "D1")));
        QVERIFY(Lines.contains(T(1, 100, 400 + 23 * 100, "D24")));
        QVERIFY(Lines.contains(T(1, 100 + 950, 400, "D25")));
        QVERIFY(Lines.contains(T(1, 100 + 950, 400 + 23 * 100, "D48")));
        // Page 2: both columns from the page header's end.
        QVERIFY(Lines.contains(T(2, 100, 200, "D49")));
        QVERIFY(Lines.contains(T(2, 100, 200 + 21 * 100, "D70")));
    }

    // A page header and a page footer ignore ForceNewPage.
    void pageBandsIgnoreForcedBreaks()
    {
        TSixBands F(3);
        F.PageHeader->SetForceNewPage(true);
        F.PageFooter->SetForceNewPage(true);
        const auto P = Build(*F.R);
        QCOMPARE(P->PagesProduced(), 1);
    }

    void marginsLargerThanThePage()
    {
        auto R = MakeReport();
        R->Page()->SetTopMargin(2000);
        R->Page()->SetBottomMargin(1500);
        R->Page()->SetLeftMargin(1500);
        R->Page()->SetRightMargin(800);
        Mark(*AddBand(*R, rbTitle, 100), QStringLiteral("T"));
        const auto P = Build(*R);
        QCOMPARE(Texts(*P), QStringList{T(1, 0, 0, "T")});
        // The margins stay 0 after the build.
        QCOMPARE(R->Page()->TopMargin(), 0.0L);
        QCOMPARE(R->Page()->LeftMargin(), 0.0L);
    }

    // A page header on page 2 sees the last column number of page 1; a page footer sees the number of the
    // page being closed; REPORTTITLE is the report's title.
    void runVariablesSeenByHeadersAndFooters()
    {
        auto R = MakeReport();
        R->Page()->SetColumns(2);
        R->SetReportTitle(QStringLiteral("Sales"));
        Mark(*AddBand(*R, rbPageHeader, 100), QStringLiteral("H"),
             QStringLiteral("STR(PAGENUMBER)+'/'+STR(COLUMNNUMBER)+REPORTTITLE"));
        Mark(*AddBand(*R, rbPageFooter, 100), QStringLiteral("F"), QStringLiteral("PAGENUMBER"));
        TQRBand* Detail = AddBand(*R, rbDetail, 1000);
        Detail->SetForceNewColumn(true);
        TCountDataSet Data(5);
        Data.Open();
        R->SetDataSet(&Data);
        const auto P = Build(*R);
        const QStringList H = Texts(*P).filter(QRegularExpression(QStringLiteral(" [HF]")));
        QCOMPARE(H, (QStringList{T(1, 100, 100, "H1/0Sales"), T(1, 100, 2770, "F1"),
                                 T(2, 100, 100, "H2/2Sales"), T(2, 100, 2770, "F2")}));
        QVERIFY(!R->Functions()->IsActive());
    }

    // The child of a page footer prints right below it as a page footer; the footer reserve holds both.
    void childOfThePageFooter()
    {
        TSixBands F(30);
        auto* Child = new TQRChildBand(F.R.get());
        Child->SetParentBand(F.PageFooter);
        Child->Size()->SelectUnit(TQRUnit::Native);
        Child->Size()->SetHeight(40);
        Mark(*Child, QStringLiteral("PC"));
        QVERIFY(F.PageFooter->HasChild());
        const auto P = Build(*F.R);
        const QStringList L = Texts(*P);
        QVERIFY(L.contains(T(1, 100, 2970 - 100 - 120, "PF")));
        QVERIFY(L.contains(T(1, 100, 2970 - 100 - 40, "PC")));
        QVERIFY(L.contains(T(2, 100, 2970 - 100 - 40, "PC")));
        QCOMPARE(Child->BandType(), rbChild);
        // Rows stop at the reserve of both: 450 + 100k + 100 <= 2970 - 100 - 120 -> 23 rows on page 1.
        QVERIFY(L.contains(T(1, 100, 450 + 22 * 100, "D23")));
        QVERIFY(L.contains(T(2, 100, 250, "D24")));
    }

    // A band of height 0 prints nothing and does not move the cursor, but fires its events and prints
    // its child band.
    void bandOfHeightZero()
    {
        auto R = MakeReport();
        TQRBand* Title = AddBand(*R, rbTitle, 0);
        Mark(*Title, QStringLiteral("T"));
        auto* Child = new TQRChildBand(R.get());
        Child->SetParentBand(Title);
        Child->Size()->SelectUnit(TQRUnit::Native);
        Child->Size()->SetHeight(100);
        Mark(*Child, QStringLiteral("C"));
        int Before = 0, After = 0;
        Title->SetOnBeforePrint([&](TQRCustomBand*, bool&) { ++Before; });
        Title->SetOnAfterPrint([&](TQRCustomBand*, bool Printed) { After += Printed; });
        const auto P = Build(*R);
        QCOMPARE(Texts(*P), QStringList{T(1, 100, 100, "C")});
        QCOMPARE(Before, 1);
        QCOMPARE(After, 1);
    }

    void bandEvents_data()
    {
        QTest::addColumn<bool>("Enabled");
        QTest::addColumn<bool>("Print");
        QTest::addColumn<int>("BeforeCalls");
        QTest::addColumn<int>("Notices");
        QTest::addColumn<QStringList>("Expected");
        QTest::newRow("printed") << true << true << 3 << 3
                                 << QStringList{T(1, 100, 100, "D"), T(1, 100, 200, "C"),
                                                T(1, 100, 300, "D"), T(1, 100, 400, "C"),
                                                T(1, 100, 500, "D"), T(1, 100, 600, "C")};
        // Suppressed by BeforePrint: nothing printed, no notice, the child still prints.
        QTest::newRow("suppressed") << true << false << 3 << 0
                                    << QStringList{T(1, 100, 100, "C"), T(1, 100, 200, "C"),
                                                   T(1, 100, 300, "C")};
        // Disabled: BeforePrint not called, the controller still notified, the child prints.
        QTest::newRow("disabled") << false << true << 0 << 3
                                  << QStringList{T(1, 100, 100, "C"), T(1, 100, 200, "C"),
                                                 T(1, 100, 300, "C")};
    }
    void bandEvents()
    {
        QFETCH(bool, Enabled);
        QFETCH(bool, Print);
        QFETCH(int, BeforeCalls);
        QFETCH(int, Notices);
        QFETCH(QStringList, Expected);
        auto R = MakeReport();
        TQRBand* Detail = AddBand(*R, rbDetail, 100);
        Mark(*Detail, QStringLiteral("D"));
        auto* Child = new TQRChildBand(R.get());
        Child->SetParentBand(Detail);
        Child->Size()->SelectUnit(TQRUnit::Native);
        Child->Size()->SetHeight(100);
        Mark(*Child, QStringLiteral("C"));
        Detail->SetEnabled(Enabled);
        int Before = 0;
        QList<bool> After;
        Detail->SetOnBeforePrint([&](TQRCustomBand*, bool& P) {
            ++Before;
            P = Print;
        });
        Detail->SetOnAfterPrint([&](TQRCustomBand*, bool Printed) { After << Printed; });
        // A data client counts the notices the detail sends to its controller.
        struct TCounter : TQRPrintable
        {
            int Notices = 0;
            using TQRPrintable::TQRPrintable;
            void BeginRun() override
            {
                TQRPrintable::BeginRun();
                HostReport()->AddPrintClient(this);
            }
            void ReceiveNotice(QObject*, int Code) override { Notices += Code == 0; }
        };
        auto* Counter = new TCounter(R.get());
        Counter->SetEnabled(false);
        TCountDataSet Data(3);
        Data.Open();
        R->SetDataSet(&Data);
        const auto P = Build(*R);
        QCOMPARE(Before, BeforeCalls);
        QCOMPARE(After, QList<bool>(3, Enabled && Print));
        QCOMPARE(Counter->Notices, Notices);
        QCOMPARE(Texts(*P), Expected);
    }

    // A stretching control continues at the band's top on the next page; the frame is drawn per part.
    void stretchAcrossPages()
    {
        auto R = MakeReport();
        TQRBand* Detail = AddBand(*R, rbDetail, 100);
        Detail->Frame()->SetDrawLeft(true);
        auto* Text = new TStretchText(Detail, 40, 100);
        Text->Size()->SelectUnit(TQRUnit::Native);
        Text->Size()->SetLeft(0);
        Text->Size()->SetTop(0);
        Text->Size()->SetWidth(500);
        Text->Size()->SetHeight(100);
        TCountDataSet Data(1);
        Data.Open();
        R->SetDataSet(&Data);
        const auto P = Build(*R);
        // 2970 - 100 - 100 = 2770 native per page from 100: 27 lines on page 1, 13 on page 2.
        QCOMPARE(P->PagesProduced(), 2);
        const QStringList L = Texts(*P);
        QCOMPARE(L.size(), 40);
        QCOMPARE(L[26], T(1, 100, 100 + 26 * 100, "L27"));
        QCOMPARE(L[27], T(2, 100, 100, "L28"));
        QCOMPARE(L[39], T(2, 100, 100 + 12 * 100, "L40"));
        // One frame strip per page part, each as tall as the part.
        int Strips = 0;
        for (const QString& Line : AllPageRecords(*P))
            Strips += Line.contains(QStringLiteral("Rectangle %1 ").arg(Px(100)));
        QVERIFY(Strips >= 2);
    }

    // A detail band taller than the room of a page starts a page of its own (after the headers) instead of
    // running off the bottom of the page it was due on.
    void bandTallerThanThePage()
    {
        auto R = MakeReport();
        Mark(*AddBand(*R, rbTitle, 100), QStringLiteral("T"));
        TQRBand* Detail = AddBand(*R, rbDetail, 3000);
        Mark(*Detail, QStringLiteral("D"));
        TCountDataSet Data(1);
        Data.Open();
        R->SetDataSet(&Data);
        const auto P = Build(*R);
        QCOMPARE(Texts(*P), (QStringList{T(1, 100, 100, "T"), T(2, 100, 100, "D")}));
    }

    void needDataProtocol_data()
    {
        QTest::addColumn<int>("Records");
        QTest::addColumn<bool>("FirstSaysMore");
        QTest::addColumn<QStringList>("Expected");
        QTest::addColumn<QList<bool>>("SeenOnEntry");
        QTest::newRow("three records")
            << 3 << true << QStringList{T(1, 100, 100, "D"), T(1, 100, 200, "D"), T(1, 100, 300, "D")}
            << QList<bool>{true, false, false, false};
        // The first call saying no data prints nothing, even with PrintIfEmpty.
        QTest::newRow("first call says none") << 3 << false << QStringList() << QList<bool>{true};
    }
    void needDataProtocol()
    {
        QFETCH(int, Records);
        QFETCH(bool, FirstSaysMore);
        QFETCH(QStringList, Expected);
        QFETCH(QList<bool>, SeenOnEntry);
        auto R = MakeReport();
        Mark(*AddBand(*R, rbDetail, 100), QStringLiteral("D"));
        QList<bool> Seen;
        int Given = 0;
        R->SetOnNeedData([&](QObject* Sender, bool& More) {
            QCOMPARE(Sender, R.get());
            Seen << More;
            if (Seen.size() == 1 && !FirstSaysMore)
                More = false;
            else if (Seen.size() > 1)
                More = ++Given < Records;
        });
        const auto P = Build(*R);
        QCOMPARE(Texts(*P), Expected);
        QCOMPARE(Seen, SeenOnEntry);
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("ByReport");
        QTest::addColumn<bool>("FooterOnLastPage");
        // RequestCancel: the loop stops, the last page is not closed (no footer), the output abandoned.
        QTest::newRow("request cancel") << true << false;
        // The printer's flag alone (progress window): the last page is closed normally.
        QTest::newRow("printer cancel") << false << true;
    }
    void cancel()
    {
        QFETCH(bool, ByReport);
        QFETCH(bool, FooterOnLastPage);
        TSixBands F(100);
        F.Detail->SetOnBeforePrint([&](TQRCustomBand*, bool&) {
            if (F.Data.Current() != 5)
                return;
            if (ByReport)
                F.R->RequestCancel();
            else
                F.R->ReportPrinter()->CancelOutput();
        });
        const auto P = Build(*F.R);
        const QStringList L = Texts(*P);
        QVERIFY(L.contains(T(1, 100, 850, "D5")));
        QVERIFY(!L.join(' ').contains(QLatin1String("D6")));
        QVERIFY(!L.join(' ').contains(QLatin1String(" S")));
        QCOMPARE(L.contains(T(1, 100, 2790, "PF")), FooterOnLastPage);
        QCOMPARE(P->PagesProduced(), 1);
        QCOMPARE(P->OutputState(), TQROutputState::osComplete);
        QVERIFY(F.R->Idle());
    }

    // A failing build leaves the report usable: unit, printables, environments and Idle restored.
    void failingBuildRestoresTheReport()
    {
        TSixBands F(10);
        F.R->SetUnits(TQRUnit::MM);
        bool Fail = true;
        F.Detail->SetOnBeforePrint([&](TQRCustomBand*, bool&) {
            if (Fail && F.Data.Current() == 2)
                throw std::runtime_error("record 2 is bad");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, F.R->BuildToPageStore());
        QVERIFY(F.R->Idle());
        QCOMPARE(F.R->Units(), TQRUnit::MM);
        QVERIFY(!F.R->Functions()->IsActive());
        QVERIFY(!F.R->ReportPrinter());
        Fail = false;
        const auto P = Build(*F.R);
        QCOMPARE(Texts(*P).filter(QStringLiteral(" D")).size(), 10);
    }

    // BeforePrint saying no: nothing is opened on the printer.
    void beforePrintSkipsTheBuild()
    {
        TSixBands F(3);
        F.R->SetOnBeforePrint([](TQRCustomReport*, bool& Print) { Print = false; });
        const auto P = Build(*F.R);
        QCOMPARE(P->PagesProduced(), 0);
        QCOMPARE(P->OutputState(), TQROutputState::osReady);
    }

    // OnStartPage and OnEndPage bracket each page; a build while one runs is refused.
    void pageEventsAndReentry()
    {
        TSixBands F(30);
        QStringList Events;
        F.R->SetOnStartPage([&](TQRCustomReport* R) {
            Events << QStringLiteral("start %1 at %2").arg(R->CurrentPage()).arg(R->CursorY());
            QVERIFY(!R->BuildToPageStore());
        });
        F.R->SetOnEndPage(
            [&](TQRCustomReport* R) { Events << QStringLiteral("end %1").arg(R->CurrentPage()); });
        Build(*F.R);
        QCOMPARE(Events, (QStringList{"start 1 at 100", "end 1", "start 2 at 100", "end 2"}));
    }

    // A report built while it is designed calls neither BeforePrint nor its page events; the pages are
    // the same.
    void designedReportCallsNoRunEvents_data()
    {
        QTest::addColumn<bool>("Designing");
        QTest::addColumn<QStringList>("Events");
        QTest::newRow("run") << false << QStringList{"before", "start 1", "end 1"};
        QTest::newRow("designed") << true << QStringList();
    }
    void designedReportCallsNoRunEvents()
    {
        QFETCH(bool, Designing);
        QFETCH(QStringList, Events);
        TSixBands F(3);
        F.R->SetDesigning(Designing);
        QStringList Seen;
        F.R->SetOnBeforePrint([&](TQRCustomReport*, bool&) { Seen << QStringLiteral("before"); });
        F.R->SetOnStartPage(
            [&](TQRCustomReport* R) { Seen << QStringLiteral("start %1").arg(R->CurrentPage()); });
        F.R->SetOnEndPage(
            [&](TQRCustomReport* R) { Seen << QStringLiteral("end %1").arg(R->CurrentPage()); });
        const auto P = Build(*F.R);
        QCOMPARE(Seen, Events);
        QCOMPARE(Texts(*P).filter(QStringLiteral(" D")).size(), 3);
    }

    // Whatever a handler does to the report's visibility during a build, the report shows as it did
    // before, also when the build is skipped or fails.
    void visibilityRestoredAfterTheBuild_data()
    {
        QTest::addColumn<bool>("Visible");
        QTest::addColumn<QString>("Where");
        QTest::addColumn<bool>("Fails");
        QTest::newRow("hidden by BeforePrint") << true << "BeforePrint" << false;
        QTest::newRow("hidden by BeforePrint that skips the build") << true << "BeforePrint skip" << false;
        QTest::newRow("shown by OnStartPage") << false << "OnStartPage" << false;
        QTest::newRow("hidden by a band, then the build fails") << true << "Detail" << true;
        QTest::newRow("shown by a band, then the build fails") << false << "Detail" << true;
    }
    void visibilityRestoredAfterTheBuild()
    {
        QFETCH(bool, Visible);
        QFETCH(QString, Where);
        QFETCH(bool, Fails);
        TSixBands F(5);
        F.R->SetVisible(Visible);
        bool Toggled = false;
        auto Toggle = [&] {
            if (!Toggled)
                F.R->SetVisible(!Visible);
            Toggled = true;
        };
        if (Where.startsWith(QLatin1String("BeforePrint")))
            F.R->SetOnBeforePrint([&](TQRCustomReport*, bool& Print) {
                Toggle();
                Print = !Where.endsWith(QLatin1String("skip"));
            });
        else if (Where == QLatin1String("OnStartPage"))
            F.R->SetOnStartPage([&](TQRCustomReport*) { Toggle(); });
        else
            F.Detail->SetOnBeforePrint([&](TQRCustomBand*, bool&) {
                Toggle();
                if (Fails && F.Data.Current() == 3)
                    throw std::runtime_error("record 3 is bad");
            });
        if (Fails)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, F.R->BuildToPageStore());
        else
            Build(*F.R);
        QVERIFY(Toggled);
        QCOMPARE(F.R->Visible(), Visible);
        QVERIFY(F.R->Idle());
    }

    // A build drops the page picture shown over the design surface: the picture of page 1 that the report
    // took as status window of an earlier build is gone before the next build asks BeforePrint.
    void buildDropsTheDesignPageImage()
    {
        TSixBands F(40);
        Build(*F.R);
        QVERIFY(!F.R->DesignPageImage());
        // As its own status window the report takes page 1 while the build pumps messages.
        const auto First = F.R->BuildToPageStore(F.R.get());
        QVERIFY(First && First->PagesProduced() > 1);
        QVERIFY(F.R->DesignPageImage());
        bool ImageAtStart = true;
        F.R->SetOnBeforePrint([&](TQRCustomReport* R, bool& Print) {
            ImageAtStart = R->DesignPageImage() != nullptr;
            Print = false;
        });
        Build(*F.R);
        QVERIFY(!ImageAtStart);
        QVERIFY(!F.R->DesignPageImage());
    }

    // Controls made, freed or moved to another band by a handler while the report runs print from the
    // next band on, as they would have before the run.
    void controlsChangedDuringTheRun()
    {
        auto R = MakeReport();
        TQRBand* Detail = AddBand(*R, rbDetail, 100);
        TQRBand* Summary = AddBand(*R, rbSummary, 100);
        TMark* D = Mark(*Detail, QStringLiteral("D"), QStringLiteral("N"));
        TMark* X = nullptr;
        TCountDataSet Data(4);
        Data.Open();
        R->SetDataSet(&Data);
        Detail->SetOnBeforePrint([&](TQRCustomBand*, bool&) {
            if (Data.Current() == 2) {
                X = Mark(*Detail, QStringLiteral("X"));
                X->BeginRun();
            } else if (Data.Current() == 3) {
                delete D;
            } else if (Data.Current() == 4) {
                X->setParent(Summary);
            }
        });
        const auto P = Build(*R);
        QCOMPARE(Texts(*P), (QStringList{T(1, 100, 100, "D1"), T(1, 100, 200, "D2"), T(1, 100, 200, "X"),
                                         T(1, 100, 300, "X"), T(1, 100, 500, "X")}));
    }
};

QTEST_MAIN(TestRun)
#include "test_run.moc"
