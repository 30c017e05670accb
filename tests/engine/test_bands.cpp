// The band list and the layout model: band order, placement and widths, band creation by type, zoom,
// refused link loops, frame thickness, printable alignment and bounds.
#include "engine/designmessages.h"
#include "engine/subdetail.h"
#include "platform/graphics/paintercanvas.h"
#include "support_report.h"

#include <QtTest>

using namespace folio;
using namespace folio::test;

namespace {

QStringList Types(const TQRCustomReport& R)
{
    QStringList L;
    for (TQRCustomBand* B : R.BandList())
        L << BandTypeCaption(B->BandType());
    return L;
}

} // namespace

class TestBands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InitializeEvaluator(); }

    // Page headers, titles, column headers, the controller's bands, page footers, then the rest; each band
    // followed by its child chain; stacked in that order from the top margin.
    void orderAndStacking()
    {
        auto R = MakeReport();
        TQRBand* Footer = AddBand(*R, rbPageFooter, 100);
        TQRBand* Title = AddBand(*R, rbTitle, 200);
        TQRBand* Detail = AddBand(*R, rbDetail, 50);
        TQRBand* Overlay = AddBand(*R, rbOverlay, 10);
        TQRBand* Summary = AddBand(*R, rbSummary, 30);
        auto* Child = new TQRChildBand(R.get());
        Child->SetParentBand(Title);
        TQRBand* Header = AddBand(*R, rbPageHeader, 20);
        QCOMPARE(Types(*R), (QStringList{"Page Header", "Title", "Child", "Detail", "Summary", "Page Footer",
                                         "Overlay"}));
        // Stacked in pixels from the top margin.
        R->SetUnits(TQRUnit::Pixels);
        int Y = Px(100);
        for (TQRCustomBand* B : R->BandList()) {
            QCOMPARE(B->Top(), Y);
            QCOMPARE(B->Left(), Px(100));
            Y += B->Height();
        }
        Q_UNUSED(Footer);
        Q_UNUSED(Detail);
        Q_UNUSED(Overlay);
        Q_UNUSED(Summary);
        Q_UNUSED(Header);
        // Changing a band's type re-orders the list.
        Overlay->SetBandType(rbTitle);
        QCOMPARE(Types(*R).mid(0, 3), (QStringList{"Page Header", "Title", "Child"}));
        QCOMPARE(R->BandList().indexOf(Overlay), 3);
        // A band that goes leaves the list.
        delete Detail;
        QVERIFY(!R->FindBandOfType(rbDetail));
    }

    void widths_data()
    {
        QTest::addColumn<int>("Columns");
        QTest::addColumn<int>("ColumnSpacePx");
        QTest::addColumn<TQRBandType>("Type");
        QTest::addColumn<bool>("Full");
        QTest::newRow("one column: detail full width") << 1 << 0 << rbDetail << true;
        QTest::newRow("two columns: detail one column") << 2 << 10 << rbDetail << false;
        QTest::newRow("two columns: title full width") << 2 << 10 << rbTitle << true;
        QTest::newRow("two columns: column header one column") << 2 << 10 << rbColumnHeader << false;
        QTest::newRow("two columns: summary full width") << 2 << 10 << rbSummary << true;
        QTest::newRow("three columns: group footer one column") << 3 << 7 << rbGroupFooter << false;
    }
    void widths()
    {
        QFETCH(int, Columns);
        QFETCH(int, ColumnSpacePx);
        QFETCH(TQRBandType, Type);
        QFETCH(bool, Full);
        auto R = MakeReport();
        R->SetUnits(TQRUnit::Pixels);
        R->Page()->SetColumns(Columns);
        R->Page()->SetColumnSpace(ColumnSpacePx);
        auto* B = new TQRBand(R.get());
        B->SetBandType(Type);
        const int FullWidth = R->Width() - Px(100) - Px(100);
        const int Expected = Full ? FullWidth : (FullWidth - ColumnSpacePx * (Columns - 1)) / Columns;
        QCOMPARE(B->Width(), Expected);
        // A child band takes the width of the band it follows.
        auto* C = new TQRChildBand(R.get());
        C->SetParentBand(B);
        QCOMPARE(C->Width(), Expected);
    }

    void bandSwitchesNameNewBands()
    {
        auto R = MakeReport();
        TQRBand* Detail = AddBand(*R, rbDetail, 50);
        QVERIFY(!R->Bands()->HasSummary());
        R->Bands()->SetHasSummary(true);
        QVERIFY(R->Bands()->HasSummary());
        TQRCustomBand* S = R->FindBandOfType(rbSummary);
        QCOMPARE(S->Name(), QStringLiteral("SummaryBand1"));
        QCOMPARE(R->BandList().indexOf(S), R->BandList().indexOf(Detail) + 1);
        // Setting it again does nothing; off frees it; a taken name moves the number on.
        R->Bands()->SetHasSummary(true);
        QCOMPARE(R->BandList().size(), 2);
        R->Bands()->SetHasSummary(false);
        QVERIFY(!R->Bands()->HasSummary());
        auto* Other = new TQRBand(R.get());
        Other->SetName(QStringLiteral("SummaryBand1"));
        Other->SetBandType(rbOverlay);
        R->Bands()->SetHasSummary(true);
        QCOMPARE(R->FindBandOfType(rbSummary)->Name(), QStringLiteral("SummaryBand2"));
        R->Bands()->SetHasPageFooter(false); // none there: nothing happens
        QCOMPARE(R->BandList().size(), 3);
    }

    void zoomOutsideItsRangeIsIgnored_data()
    {
        QTest::addColumn<int>("Zoom");
        QTest::addColumn<int>("Expected");
        QTest::newRow("0 ignored") << 0 << 100;
        QTest::newRow("301 ignored") << 301 << 100;
        QTest::newRow("-5 ignored") << -5 << 100;
        QTest::newRow("50 taken") << 50 << 50;
        QTest::newRow("300 taken") << 300 << 300;
    }
    void zoomOutsideItsRangeIsIgnored()
    {
        QFETCH(int, Zoom);
        QFETCH(int, Expected);
        auto R = MakeReport();
        TQRBand* B = AddBand(*R, rbDetail, 254);
        TQRShape* S = AddShape(*B, 0, 0, 254, 254);
        R->SetZoom(Zoom);
        QCOMPARE(R->Zoom(), Expected);
        QCOMPARE(B->PanelZoom(), Expected);
        // 254 native = 96 pixels at zoom 100; zoom scales the on-screen bounds only.
        QCOMPARE(B->Height(), TQRUnitBase::RoundToPixels(96.0L * Expected / 100));
        QCOMPARE(S->Width(), TQRUnitBase::RoundToPixels(96.0L * Expected / 100));
        QCOMPARE(R->Width(), TQRUnitBase::RoundToPixels(2100 * 96.0L / 254 * Expected / 100));
        B->Size()->SelectUnit(TQRUnit::Native);
        QCOMPARE(B->Size()->Height(), 254.0L);
    }

    void linkLoopsAreRefused()
    {
        auto R = MakeReport();
        TQRBand* A = AddBand(*R, rbDetail, 50);
        TQRBand* B = AddBand(*R, rbGroupFooter, 50);
        TQRBand* C = AddBand(*R, rbGroupHeader, 50);
        A->SetLinkBand(B);
        B->SetLinkBand(C);
        C->SetLinkBand(A); // C -> A -> B -> C
        QCOMPARE(C->LinkBand(), nullptr);
        B->SetLinkBand(A); // refused, keeps C
        QCOMPARE(B->LinkBand(), C);
        A->SetLinkBand(A);
        QCOMPARE(A->LinkBand(), B);
        A->SetLinkBand(nullptr);
        QCOMPARE(A->LinkBand(), nullptr);
        // A linked band that goes is dropped.
        B->SetLinkBand(C);
        delete C;
        QCOMPARE(B->LinkBand(), nullptr);

        auto* Child1 = new TQRChildBand(R.get());
        auto* Child2 = new TQRChildBand(R.get());
        Child1->SetParentBand(A);
        Child2->SetParentBand(Child1);
        Child1->SetParentBand(Child2); // a loop of parents
        QCOMPARE(Child1->ParentBand(), A);
        QCOMPARE(A->FindChildBand(), Child1);
        delete A;
        QCOMPARE(Child1->ParentBand(), nullptr);
    }

    // A link that would close a circle is refused; while designed the user is told so, once; at run time
    // the refusal is silent. Clearing a link is always taken, without a word.
    void circularLinks_data()
    {
        QTest::addColumn<QString>("Link");
        QTest::addColumn<bool>("Designing");
        QTest::addColumn<bool>("Circular");
        QTest::addColumn<QStringList>("Shown");
        const QStringList Told{QStringLiteral("Circular linking not allowed")};
        for (const char* Link : {"LinkBand", "ParentBand", "Master"}) {
            const QString L = QLatin1String(Link);
            QTest::addRow("%s, designed, circular", Link) << L << true << true << Told;
            QTest::addRow("%s, run, circular", Link) << L << false << true << QStringList();
            QTest::addRow("%s, designed, none", Link) << L << true << false << QStringList();
            QTest::addRow("%s, run, none", Link) << L << false << false << QStringList();
        }
    }
    void circularLinks()
    {
        QFETCH(QString, Link);
        QFETCH(bool, Designing);
        QFETCH(bool, Circular);
        QFETCH(QStringList, Shown);
        auto R = MakeReport();
        // X is linked to First; Y is linked to X, so linking X to Y closes a circle.
        TComponent *X, *Y, *First;
        std::function<void(TComponent*)> Set;
        std::function<TComponent*()> Current;
        if (Link == QLatin1String("LinkBand")) {
            auto* A = AddBand(*R, rbDetail, 50);
            auto* B = AddBand(*R, rbGroupHeader, 50);
            auto* C = AddBand(*R, rbGroupFooter, 50);
            A->SetLinkBand(C);
            B->SetLinkBand(A);
            X = A, Y = B, First = C;
            Set = [A](TComponent* V) { A->SetLinkBand(qobject_cast<TQRCustomBand*>(V)); };
            Current = [A] { return A->LinkBand(); };
        } else if (Link == QLatin1String("ParentBand")) {
            auto* Detail = AddBand(*R, rbDetail, 50);
            auto* C1 = new TQRChildBand(R.get());
            auto* C2 = new TQRChildBand(R.get());
            C1->SetParentBand(Detail);
            C2->SetParentBand(C1);
            X = C1, Y = C2, First = Detail;
            Set = [C1](TComponent* V) { C1->SetParentBand(qobject_cast<TQRCustomBand*>(V)); };
            Current = [C1] { return C1->ParentBand(); };
        } else {
            auto* S1 = new TQRSubDetail(R.get());
            auto* S2 = new TQRSubDetail(R.get());
            S1->SetMaster(R.get());
            S2->SetMaster(S1);
            X = S1, Y = S2, First = R.get();
            Set = [S1](TComponent* V) { S1->SetMaster(V); };
            Current = [S1] { return S1->Master(); };
        }
        QCOMPARE(Current(), First);
        R->SetDesigning(Designing);
        QCOMPARE(X->Designing(), Designing);
        QStringList Messages;
        const TQRDesignMessageSink Kept =
            SetDesignMessageSink([&Messages](const QString& M) { Messages << M; });
        Set(Circular ? Y : nullptr);
        SetDesignMessageSink(Kept);
        QCOMPARE(Messages, Shown);
        QCOMPARE(Current(), Circular ? First : nullptr);
    }

    // Linked bands must fit together: the link's native height counts in the room check.
    void linkedBandsMoveTogether()
    {
        auto R = MakeReport();
        TQRBand* Detail = AddBand(*R, rbDetail, 100);
        TQRBand* Linked = AddBand(*R, rbGroupFooter, 200);
        Mark(*Detail, QStringLiteral("D"), QStringLiteral("N"));
        TCountDataSet Data(27);
        Data.Open();
        R->SetDataSet(&Data);
        const auto Plain = R->BuildToPageStore();
        // 27 rows from 100 end at 2800 <= 2870.
        QCOMPARE(Plain->PagesProduced(), 1);
        Detail->SetLinkBand(Linked);
        const auto Together = R->BuildToPageStore();
        // Each row now needs 100 + 200: row 26 at 2600 would need up to 2900 > 2870 and moves to page 2.
        QCOMPARE(Together->PagesProduced(), 2);
        QVERIFY(Texts(*Together).contains(QStringLiteral("2: %1 %1 D26").arg(Px(100))));
    }

    void hasChildCreatesAndRemoves()
    {
        auto R = MakeReport();
        TQRBand* Title = AddBand(*R, rbTitle, 50);
        Title->SetHasChild(true);
        TQRChildBand* C = Title->FindChildBand();
        QVERIFY(C);
        C->SetHasChild(true);
        TQRChildBand* G = C->FindChildBand();
        QVERIFY(G);
        QCOMPARE(Types(*R), (QStringList{"Title", "Child", "Child"}));
        // Removing the middle child re-links the grandchild to the title.
        Title->SetHasChild(false);
        QCOMPARE(Title->FindChildBand(), G);
        QCOMPARE(R->BandList().size(), 2);
    }

    void frameThickness_data()
    {
        QTest::addColumn<int>("Width");
        QTest::addColumn<double>("Dpi");
        QTest::addColumn<int>("Thickness");
        QTest::newRow("1 point at 600 dpi: 8 pixels") << 1 << 600.0 << 8;
        QTest::newRow("1 point at 96 dpi: 1.33 -> 1") << 1 << 96.0 << 1;
        QTest::newRow("3 points at 96 dpi: 4") << 3 << 96.0 << 4;
        QTest::newRow("-1: one pixel at any resolution") << -1 << 600.0 << 1;
        QTest::newRow("0: nothing") << 0 << 600.0 << 0;
    }
    void frameThickness()
    {
        QFETCH(int, Width);
        QFETCH(double, Dpi);
        QFETCH(int, Thickness);
        TQRFrame F;
        F.SetWidth(Width);
        QCOMPARE(F.Thickness(Dpi / 254), Thickness);
    }

    // Only the bottom line on a rectangle 100 pixels high: the strip from row 100 - thickness to 100.
    void frameDrawsFilledStrips()
    {
        TQRFrame F;
        F.SetDrawBottom(true);
        F.SetWidth(3);
        QImage Image(50, 120, QImage::Format_RGB32);
        Image.fill(Qt::white);
        {
            QPainter Painter(&Image);
            TPainterCanvas Canvas(Painter);
            F.DrawFrame(Canvas, QRect(0, 0, 50, 100), 96.0L / 254, 96.0L / 254);
        }
        QCOMPARE(QColor(Image.pixel(10, 95)), QColor(Qt::white));
        for (int Y = 96; Y < 100; ++Y)
            QCOMPARE(QColor(Image.pixel(10, Y)), QColor(Qt::black));
        QCOMPARE(QColor(Image.pixel(10, 100)), QColor(Qt::white));
    }

    void bandAlignment_data()
    {
        QTest::addColumn<int>("Alignment");
        QTest::addColumn<int>("BandWidth");
        QTest::addColumn<int>("Left");
        QTest::newRow("right on 718: 678") << int(TQRPrintable::taRightJustify) << 718 << 678;
        QTest::newRow("centre on 101: 30") << int(TQRPrintable::taCenter) << 101 << 30;
        QTest::newRow("left: 0") << int(TQRPrintable::taLeftJustify) << 718 << 0;
    }
    void bandAlignment()
    {
        QFETCH(int, Alignment);
        QFETCH(int, BandWidth);
        QFETCH(int, Left);
        auto R = MakeReport();
        R->SetUnits(TQRUnit::Pixels);
        R->Page()->SetLeftMargin(0);
        R->Page()->SetRightMargin(0);
        R->Page()->SetPaperSize(TQRPaperSize::Custom);
        R->Page()->SetWidth(BandWidth);
        TQRBand* B = AddBand(*R, rbDetail, 50);
        QCOMPARE(B->Width(), BandWidth);
        auto* S = new TQRShape(B);
        S->SetBounds(5, 3, 40, 20);
        S->SetAlignment(TQRPrintable::TAlignment(Alignment));
        S->SetAlignToBand(true);
        QCOMPARE(S->Left(), Left);
        // Widening the band re-aligns it.
        R->Page()->SetWidth(BandWidth + 20);
        if (Alignment == TQRPrintable::taRightJustify)
            QCOMPARE(S->Left(), Left + 20);
    }

    // A new control stands at its band's origin, 10 x 10 pixels, and its native size says the same (so a
    // band width or zoom change re-applying it does not move it).
    void newPrintableStartsAtTheOrigin()
    {
        auto R = MakeReport();
        TQRBand* B = AddBand(*R, rbDetail, 100);
        auto* P = new TMark(B, QStringLiteral("M"));
        QCOMPARE(P->BoundsRect(), QRect(0, 0, 10, 10));
        P->Size()->SelectUnit(TQRUnit::Pixels);
        QCOMPARE(double(P->Size()->Left()), 0.0);
        QCOMPARE(double(P->Size()->Top()), 0.0);
        QCOMPARE(double(P->Size()->Width()), 10.0);
        QCOMPARE(double(P->Size()->Height()), 10.0);
        R->SetZoom(200);
        R->SetZoom(100);
        QCOMPARE(P->BoundsRect(), QRect(0, 0, 10, 10));
    }

    void movingAControlStoresItNatively()
    {
        auto R = MakeReport();
        TQRBand* B = AddBand(*R, rbDetail, 100);
        auto* S = new TQRShape(B);
        S->SetLeft(280);
        S->Size()->SelectUnit(TQRUnit::Native);
        QCOMPARE(double(S->Size()->Left()), 740.8333333333333);
        QCOMPARE(S->Width(), 65);
    }

    void textMeasurement()
    {
        auto R = MakeReport();
        TFont F;
        F.SetName(QStringLiteral("Arial"));
        F.SetSize(10);
        const int H = R->MeasureTextHeight(F, QStringLiteral("whatever"));
        QVERIFY(H > 10 && H < 20);
        QCOMPARE(R->MeasureTextHeight(F, QStringLiteral("x")), H);
        QVERIFY(R->MeasureTextWidth(F, QStringLiteral("TEST1")) >
                R->MeasureTextWidth(F, QStringLiteral("T")));
        QCOMPARE(R->MeasureTextWidth(F, QString()), 1);
    }

    // The design surface: page size at the zoom, margin box in the palette's colour, a band caption.
    void designSurface()
    {
        auto R = MakeReport();
        R->Page()->SetRuler(false);
        Mark(*AddBand(*R, rbTitle, 200), QStringLiteral("T"));
        const QImage Image = R->PaintDesignImage();
        QCOMPARE(Image.size(), QSize(794, 1123));
        const QImage Half = (R->SetZoom(50), R->PaintDesignImage());
        QCOMPARE(Half.size(), QSize(397, 561));
        // The margin line runs along x = left margin below the bands.
        bool Line = false;
        for (int Y = 1000; Y < 1004; ++Y)
            Line = Line || Image.pixel(Px(100), Y) != qRgb(255, 255, 255);
        QVERIFY2(Line, "no margin line");
    }
};

QTEST_MAIN(TestBands)
#include "test_bands.moc"
