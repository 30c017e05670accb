// Definitions that cannot be laid out as designed still make a bounded set of pages with every row on
// its page: headers that never fit, forced breaks on headers, bands taller than a page, stretching page
// footers, stretching texts side by side, and the page length of papers printers may not have.
#include "controls/label.h"
#include "support_report.h"

#include <QtTest>
#include <functional>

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

struct TText
{
    int Page;
    int X;
    int Y;
    QString Text;
};

// The text records of a build, parsed.
QList<TText> ParsedTexts(TQRPrinter& P)
{
    QList<TText> Result;
    for (const QString& L : Texts(P)) {
        // "N: x y text"
        const int Colon = L.indexOf(QLatin1Char(':'));
        const QStringList Parts = L.mid(Colon + 2).split(QLatin1Char(' '));
        Result.append({L.left(Colon).toInt(), Parts.value(0).toInt(), Parts.value(1).toInt(),
                       Parts.mid(2).join(QLatin1Char(' '))});
    }
    return Result;
}

// Fails when a text record lies outside its page picture.
void VerifyTextsOnTheirPages(TQRPrinter& P)
{
    for (const TText& T : ParsedTexts(P)) {
        const auto Picture = P.StoredPage(T.Page);
        QVERIFY(Picture);
        QVERIFY2(T.Y >= 0 && T.Y < Picture->Height(),
                 qPrintable(QStringLiteral("%1 on page %2 at y %3, the page is %4 high")
                                .arg(T.Text)
                                .arg(T.Page)
                                .arg(T.Y)
                                .arg(Picture->Height())));
    }
}

// The pages on which a text was recorded.
QList<int> PagesOf(TQRPrinter& P, const QString& Text)
{
    QList<int> Pages;
    for (const TText& T : ParsedTexts(P))
        if (T.Text == Text)
            Pages.append(T.Page);
    return Pages;
}

// A report with marked bands over a counting table, each band made by the row's setup.
struct TChainReport
{
    std::unique_ptr<TQRReport> R = MakeReport();
    TCountDataSet Data;
    explicit TChainReport(int Records) : Data(Records)
    {
        Data.Open();
        R->SetDataSet(&Data);
    }
    TQRBand* Band(TQRBandType Type, long double Height, const QString& Caption)
    {
        TQRBand* B = AddBand(*R, Type, Height);
        B->setObjectName(Caption + QStringLiteral("Band"));
        if (Type == rbDetail)
            Mark(*B, Caption, QStringLiteral("N"));
        else
            Mark(*B, Caption);
        return B;
    }
};

using TSetup = std::function<void(TChainReport&)>;

TQRLabel* AddLabel(TQRCustomBand& Band, long double Left, long double Top, long double Width,
                   long double Height, const QString& Caption)
{
    auto* L = new TQRLabel(&Band);
    L->Size()->SelectUnit(TQRUnit::Native);
    L->Size()->SetLeft(Left);
    L->Size()->SetTop(Top);
    L->Size()->SetWidth(Width);
    L->Size()->SetHeight(Height);
    L->SetAutoSize(false);
    L->SetAutoStretch(true);
    L->SetWordWrap(true);
    L->SetCaption(Caption);
    return L;
}

// Lines "<Prefix>1" to "<Prefix>Count", one per line of a label's caption.
QString Lines(const QString& Prefix, int Count)
{
    QStringList L;
    for (int I = 1; I <= Count; ++I)
        L << Prefix + QString::number(I);
    return L.join(QChar(13));
}

} // namespace

Q_DECLARE_METATYPE(TSetup)

class TestPageChain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InitializeEvaluator(); }

    // Headers that can never fit, and forced breaks asked for by headers, used to open page after page
    // until the stack ran out. Each row must end with a bounded number of pages and every row printed
    // once, on its page.
    void noEndlessChainOfPages_data()
    {
        QTest::addColumn<TSetup>("Setup");
        QTest::addColumn<int>("Records");
        QTest::addColumn<int>("Pages");
        QTest::addColumn<bool>("Warns");

        // A4 is 2970 high with 100 margins: 2770 of room.
        QTest::newRow("page header and footer together taller than the room: a row per page")
            << TSetup([](TChainReport& F) {
                   F.Band(rbPageHeader, 1500, "PH");
                   F.Band(rbDetail, 100, "D");
                   F.Band(rbPageFooter, 1500, "PF");
               })
            << 3 << 3 << true;
        QTest::newRow("600-pixel page header and footer on A4, each fitting alone")
            << TSetup([](TChainReport& F) {
                   F.Band(rbPageHeader, 600 * 254.0L / 96, "PH");
                   F.Band(rbDetail, 100, "D");
                   F.Band(rbPageFooter, 600 * 254.0L / 96, "PF");
               })
            << 2 << 2 << true;
        QTest::newRow("portrait headers turned landscape") << TSetup([](TChainReport& F) {
            F.R->Page()->SetOrientation(TPrinterOrientation::poLandscape);
            F.Band(rbPageHeader, 1000, "PH");
            F.Band(rbDetail, 100, "D");
            F.Band(rbPageFooter, 1000, "PF");
        }) << 2 << 2 << true;
        QTest::newRow("column header that does not fit under the page header, two columns")
            << TSetup([](TChainReport& F) {
                   F.R->Page()->SetColumns(2);
                   F.Band(rbPageHeader, 1000, "PH");
                   F.Band(rbColumnHeader, 2000, "CH");
                   F.Band(rbDetail, 100, "D");
               })
            << 3 << 2 << true;
        QTest::newRow("column header forcing a new column, two columns") << TSetup([](TChainReport& F) {
            F.R->Page()->SetColumns(2);
            F.Band(rbColumnHeader, 100, "CH")->SetForceNewColumn(true);
            F.Band(rbDetail, 100, "D");
        }) << 60 << 2 << false;
        QTest::newRow("column header forcing a new page over details forcing new pages")
            << TSetup([](TChainReport& F) {
                   F.Band(rbColumnHeader, 100, "CH")->SetForceNewPage(true);
                   F.Band(rbDetail, 100, "D")->SetForceNewPage(true);
               })
            << 3 << 3 << false;
        QTest::newRow("every band forcing a new page over an empty table") << TSetup([](TChainReport& F) {
            for (auto [Type, Caption] : {std::pair{rbTitle, "T"},
                                         {rbPageHeader, "PH"},
                                         {rbColumnHeader, "CH"},
                                         {rbDetail, "D"},
                                         {rbSummary, "S"},
                                         {rbPageFooter, "PF"}}) {
                TQRBand* B = F.Band(Type, 100, QString::fromLatin1(Caption));
                B->SetForceNewPage(true);
                B->SetForceNewColumn(true);
            }
        }) << 0 << 3 << false;
    }
    void noEndlessChainOfPages()
    {
        QFETCH(TSetup, Setup);
        QFETCH(int, Records);
        QFETCH(int, Pages);
        QFETCH(bool, Warns);
        TChainReport F(Records);
        Setup(F);
        const auto P = Build(*F.R);
        QCOMPARE(P->PagesProduced(), Pages);
        VerifyTextsOnTheirPages(*P);
        for (int N = 1; N <= Records; ++N)
            QCOMPARE(PagesOf(*P, QStringLiteral("D%1").arg(N)).size(), 1);
        QCOMPARE(!F.R->RunWarnings().isEmpty(), Warns);
        QVERIFY(F.R->Idle());
    }

    // A detail band taller than the page's room prints at the top of a page after the headers, cut at
    // the room's end, one row per page, and the build says which band did not fit.
    void bandTallerThanThePageStartsAPageOfItsOwn()
    {
        TChainReport F(5);
        F.Band(rbPageHeader, 100, "PH");
        AddShape(*F.Band(rbDetail, 4000, "D"), 0, 0, 1000, 4000);
        F.Band(rbPageFooter, 100, "PF");
        const auto P = Build(*F.R);
        QCOMPARE(P->PagesProduced(), 5);
        VerifyTextsOnTheirPages(*P);
        const QList<TText> All = ParsedTexts(*P);
        for (int N = 1; N <= 5; ++N) {
            QCOMPARE(PagesOf(*P, QStringLiteral("D%1").arg(N)), QList<int>{N});
            for (const TText& T : All)
                if (T.Text == QStringLiteral("D%1").arg(N))
                    QCOMPARE(T.Y, Px(200));
        }
        QCOMPARE(F.R->RunWarnings(),
                 QStringList{
                     "band DBand (Detail) is taller than the room on a page: printed cut at the page's end"});
        // The cut keeps the band out of the footer area: the rectangle's right side stops where the footer
        // begins (2970 - 100 - 100).
        const QImage Image = P->StoredPage(3)->ToImage();
        const auto Inked = [&](int Y) {
            for (int X = Px(1100) - 2; X <= Px(1100) + 1; ++X)
                if (Image.pixelColor(X, Y) != Qt::white)
                    return true;
            return false;
        };
        QVERIFY(Inked(Px(2700)));
        QVERIFY(!Inked(Px(2790)));
        QVERIFY(!Inked(Px(2850)));
    }

    // A page footer never continues on another page: its stretching text is cut at its room, whatever
    // its length, and the rows keep their pages.
    void pageFooterTextIsCutAtItsRoom_data()
    {
        QTest::addColumn<int>("FooterLines");
        QTest::newRow("four lines") << 4;
        QTest::newRow("ten thousand lines") << 10000;
    }
    void pageFooterTextIsCutAtItsRoom()
    {
        QFETCH(int, FooterLines);
        TChainReport F(30);
        F.Band(rbDetail, 100, "D");
        TQRBand* Footer = AddBand(*F.R, rbPageFooter, 60);
        AddLabel(*Footer, 0, 0, 1000, 50, Lines(QStringLiteral("F"), FooterLines));
        const auto P = Build(*F.R);
        // 2770 of room less the 60 of the footer: 27 rows on page 1, 3 on page 2.
        QCOMPARE(P->PagesProduced(), 2);
        QCOMPARE(PagesOf(*P, QStringLiteral("D28")), QList<int>{2});
        QCOMPARE(PagesOf(*P, QStringLiteral("F1")), (QList<int>{1, 2}));
        QVERIFY(PagesOf(*P, QStringLiteral("F3")).isEmpty());
        VerifyTextsOnTheirPages(*P);
        QVERIFY(!F.R->RunWarnings().isEmpty());
    }

    // Two stretching texts side by side: the second uses the height the first already took on the page,
    // and both continue together on the next page.
    void stretchingTextsSideBySideContinueTogether()
    {
        TChainReport F(1);
        TQRBand* Detail = AddBand(*F.R, rbDetail, 60);
        AddLabel(*Detail, 0, 0, 800, 50, Lines(QStringLiteral("A"), 200));
        AddLabel(*Detail, 1000, 0, 800, 50, Lines(QStringLiteral("B"), 200));
        const auto P = Build(*F.R);
        VerifyTextsOnTheirPages(*P);
        int LastA = 0, LastB = 0;
        for (const TText& T : ParsedTexts(*P)) {
            if (T.Page != 1)
                continue;
            if (T.Text.startsWith('A'))
                LastA = T.Text.mid(1).toInt();
            if (T.Text.startsWith('B'))
                LastB = T.Text.mid(1).toInt();
        }
        QVERIFY(LastA > 1);
        QCOMPARE(LastB, LastA);
        QCOMPARE(PagesOf(*P, QStringLiteral("A%1").arg(LastA + 1)), QList<int>{2});
        QCOMPARE(PagesOf(*P, QStringLiteral("B%1").arg(LastB + 1)), QList<int>{2});
    }

    // One page length everywhere, taken from the report's paper, whatever papers the machine's printers
    // offer: the room check, the footer's place, bottom alignment and the page picture agree.
    void pageLengthComesFromTheReportsPaper_data()
    {
        QTest::addColumn<int>("Paper");
        QTest::addColumn<bool>("Landscape");
        QTest::addColumn<long double>("Width");
        QTest::addColumn<long double>("Length");
        QTest::addColumn<long double>("PageLength");
        QTest::newRow("custom 100 x 150 mm")
            << int(TQRPaperSize::Custom) << false << 1000.0L << 1500.0L << 1500.0L;
        QTest::newRow("custom 100 x 150 mm, landscape keeps its length")
            << int(TQRPaperSize::Custom) << true << 1000.0L << 1500.0L << 1500.0L;
        QTest::newRow("statement, a paper printers seldom list")
            << int(TQRPaperSize::Statement) << false << 0.0L << 0.0L << 2159.0L;
        QTest::newRow("A5 landscape") << int(TQRPaperSize::A5) << true << 0.0L << 0.0L << 1480.0L;
    }
    void pageLengthComesFromTheReportsPaper()
    {
        QFETCH(int, Paper);
        QFETCH(bool, Landscape);
        QFETCH(long double, Width);
        QFETCH(long double, Length);
        QFETCH(long double, PageLength);
        TChainReport F(40);
        F.R->Page()->SetPaperSize(static_cast<TQRPaperSize>(Paper));
        if (Landscape)
            F.R->Page()->SetOrientation(TPrinterOrientation::poLandscape);
        if (Width > 0) {
            F.R->Page()->SetWidth(Width);
            F.R->Page()->SetLength(Length);
        }
        F.Band(rbDetail, 100, "D");
        F.Band(rbPageFooter, 80, "PF");
        TQRBand* Summary = F.Band(rbSummary, 150, "S");
        Summary->SetAlignToBottom(true);
        const auto P = Build(*F.R);
        const int RowsPerPage = int((PageLength - 200 - 80) / 100);
        QCOMPARE(P->StoredPage(1)->Height(), Px(PageLength));
        QCOMPARE(PagesOf(*P, QStringLiteral("D%1").arg(RowsPerPage)), QList<int>{1});
        QCOMPARE(PagesOf(*P, QStringLiteral("D%1").arg(RowsPerPage + 1)), QList<int>{2});
        VerifyTextsOnTheirPages(*P);
        // The footer sits above the bottom margin of this paper; the summary ends where it begins.
        for (const TText& T : ParsedTexts(*P)) {
            if (T.Text == QLatin1String("PF"))
                QCOMPARE(T.Y, Px(PageLength - 100 - 80));
            if (T.Text == QLatin1String("S")) {
                QCOMPARE(T.Y, Px(PageLength - 100 - 80 - 150));
                QCOMPARE(T.Page, P->PagesProduced());
            }
        }
        QCOMPARE(PagesOf(*P, QStringLiteral("D40")), QList<int>{P->PagesProduced()});
    }
};

QTEST_MAIN(TestPageChain)
#include "test_pagechain.moc"
