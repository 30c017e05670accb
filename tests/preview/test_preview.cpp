// The preview control: zoom rules, image size and placement, page changes while a build runs, the
// printer's page-available and progress notices, attaching and detaching.

#include "preview/preview.h"
#include "printer/messages.h"
#include "support_printer.h"

#include <QScrollBar>
#include <QTest>

using namespace folio;
using namespace folio::test;

class TestPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallStandInPrinters(); }
    void ZoomRange_data();
    void ZoomRange();
    void ZoomRules_data();
    void ZoomRules();
    void ImagePlacement();
    void PageChangesWhileBuilding();
    void SamePageIsFetchedOnlyWhenMissing();
    void PageAvailableAndProgressNotices();
    void AttachAndDetach();
};

void TestPreview::ZoomRange_data()
{
    QTest::addColumn<int>("Value");
    QTest::addColumn<bool>("Accepted");
    QTest::newRow("1 is refused") << 1 << false;
    QTest::newRow("2 is accepted") << 2 << true;
    QTest::newRow("2000 is accepted") << 2000 << true;
    QTest::newRow("2001 is refused") << 2001 << false;
    QTest::newRow("0 is refused") << 0 << false;
    QTest::newRow("negative is refused") << -50 << false;
}

void TestPreview::ZoomRange()
{
    QFETCH(int, Value);
    QFETCH(bool, Accepted);
    TQRPreview Preview;
    Preview.resize(628, 522);
    Preview.ApplyZoomToFit();
    const int Before = Preview.Zoom();
    Preview.SetZoom(Value);
    QCOMPARE(Preview.Zoom(), Accepted ? Value : Before);
    // A refused value does not even change the zoom rule.
    QCOMPARE(Preview.ZoomMode(), Accepted ? TQRZoomState::qrZoomOther : TQRZoomState::qrZoomToFit);
}

void TestPreview::ZoomRules_data()
{
    QTest::addColumn<bool>("WithPrinter");
    QTest::addColumn<QSize>("Control");
    QTest::addColumn<int>("Fit");
    QTest::addColumn<int>("Width");
    // A4 portrait: 794 x 1123 pixels at 100 %. Fit: min(628/794*95, 522/1123*95) = 44; width: 628/794*90.
    QTest::newRow("A4 page in 628 x 522") << true << QSize(628, 522) << 44 << 71;
    QTest::newRow("A4 page in a wide short control fits the height") << true << QSize(1200, 400) << 34 << 136;
    // Without a printer: a 215.9 x 279.4 page and 95 % for both rules.
    QTest::newRow("no printer") << false << QSize(628, 522) << 177 << 276;
}

void TestPreview::ZoomRules()
{
    QFETCH(bool, WithPrinter);
    QFETCH(QSize, Control);
    QFETCH(int, Fit);
    QFETCH(int, Width);
    const auto Printer = MakePrinter(1);
    TQRPreview Preview;
    if (WithPrinter)
        Preview.AttachPrinter(Printer.get());
    Preview.show();
    Preview.resize(Control);
    Preview.ApplyZoomToFit();
    QCOMPARE(Preview.Zoom(), Fit);
    QCOMPARE(Preview.ZoomMode(), TQRZoomState::qrZoomToFit);
    Preview.ApplyZoomToWidth();
    QCOMPARE(Preview.Zoom(), Width);
    QCOMPARE(Preview.ZoomMode(), TQRZoomState::qrZoomToWidth);
    // The rule is re-applied when the control changes size.
    Preview.resize(Control * 2);
    QVERIFY(Preview.Zoom() > Width);
    QCOMPARE(Preview.ZoomMode(), TQRZoomState::qrZoomToWidth);
    Preview.AttachPrinter(nullptr);
}

void TestPreview::ImagePlacement()
{
    const auto Printer = MakePrinter(1);
    TQRPreview Preview;
    Preview.AttachPrinter(Printer.get());
    Preview.show();
    Preview.resize(1000, 600);
    Preview.SetZoom(100);
    QCOMPARE(Preview.PageImage()->size(), QSize(798, 1127));
    // Narrower than the control: centred across; taller: at the top, and the page scrolls down.
    QCOMPARE(Preview.PageImage()->pos(), QPoint((1000 - 798) / 2, 0));
    QVERIFY(Preview.verticalScrollBar()->maximum() > 0);
    QCOMPARE(Preview.horizontalScrollBar()->maximum(), 0);

    Preview.SetZoom(50);
    const QSize Half = Preview.PageImage()->size();
    QCOMPARE(Half, QSize(397 + 4, 561 + 4));
    QCOMPARE(Preview.PageImage()->pos(), QPoint((1000 - Half.width()) / 2, (600 - Half.height()) / 2));

    // Wider than the control: at the left edge, the horizontal scroll bar becomes usable.
    Preview.SetZoom(200);
    QCOMPARE(Preview.PageImage()->pos(), QPoint(0, 0));
    QVERIFY(Preview.horizontalScrollBar()->maximum() > 0);
    Preview.SetHorzPosition(100);
    Preview.SetVertPosition(300);
    QCOMPARE(Preview.PageImage()->pos(), QPoint(-100, -300));
    // A new layout starts at the top left again.
    Preview.LayoutImage();
    QCOMPARE(Preview.PageImage()->pos(), QPoint(0, 0));
    QCOMPARE(Preview.PageImage()->Zoom(), 200);
    Preview.AttachPrinter(nullptr);
}

void TestPreview::PageChangesWhileBuilding()
{
    // Pages 1 to 3 are stored, page 4 is being produced.
    const auto Printer = MakePrinter(4, false);
    TQRPreview Preview;
    Preview.AttachPrinter(Printer.get());
    QCOMPARE(Preview.PageNumber(), 1);
    QVERIFY(Preview.PageImage()->HasPage());

    Preview.SetPageNumber(3);
    QCOMPARE(Preview.PageNumber(), 3);
    QVERIFY(Preview.PageImage()->HasPage());
    // Page 5 does not exist yet; page 4 exists but is not stored: shown empty until it is announced.
    Preview.SetPageNumber(5);
    QCOMPARE(Preview.PageNumber(), 3);
    Preview.SetPageNumber(4);
    QCOMPARE(Preview.PageNumber(), 4);
    QVERIFY(!Preview.PageImage()->HasPage());
    Preview.SetPageNumber(0);
    Preview.SetPageNumber(-1);
    QCOMPARE(Preview.PageNumber(), 4);

    // The build finishes page 4 and announces it: the waiting image shows it.
    AddPage(*Printer);
    DeliverMessages();
    QVERIFY(Preview.PageImage()->HasPage());
    Preview.SetPageNumber(5);
    QCOMPARE(Preview.PageNumber(), 5);
    Printer->CloseOutput();
    DeliverMessages();
    QVERIFY(Preview.PageImage()->HasPage());
    QCOMPARE(Preview.PageImage()->PageNumber(), 5);
    Preview.AttachPrinter(nullptr);
}

void TestPreview::SamePageIsFetchedOnlyWhenMissing()
{
    const auto Printer = MakePrinter(2);
    TQRPreview Preview;
    Preview.AttachPrinter(Printer.get());
    Preview.SetPageNumber(2);
    const TMetafile* Shown = Preview.PageImage()->PagePicture();
    Preview.SetPageNumber(2);
    QCOMPARE(Preview.PageImage()->PagePicture(), Shown);
    // An image that lost its picture fetches the same page again.
    Preview.PageImage()->ShowPage(7);
    QVERIFY(!Preview.PageImage()->HasPage());
    Preview.SetPageNumber(2);
    QVERIFY(Preview.PageImage()->HasPage());
    QCOMPARE(Preview.PageImage()->PageNumber(), 2);
    Preview.AttachPrinter(nullptr);
}

void TestPreview::PageAvailableAndProgressNotices()
{
    const auto Printer = MakePrinter(0, false);
    TQRPreview Preview;
    Preview.AttachPrinter(Printer.get());
    QList<int> Available, Progress;
    Preview.OnPageAvailable = [&](QObject* Sender, int N) {
        QCOMPARE(Sender, &Preview);
        Available << N;
    };
    Preview.OnProgressUpdate = [&](QObject*, int P) { Progress << P; };

    AddPage(*Printer);
    Printer->ReportProgress(40);
    AddPage(*Printer); // announces page 1
    DeliverMessages();
    QCOMPARE(Progress, QList<int>{40});
    QCOMPARE(Available, QList<int>{1});
    QVERIFY(Preview.PageImage()->HasPage());

    // A count other than the page shown only raises the event.
    Preview.PageImage()->ShowPage(1);
    const TMetafile* Shown = Preview.PageImage()->PagePicture();
    PostQRMessage(&Preview, QRMessagePageAvailable, 2);
    DeliverMessages();
    QCOMPARE(Available, (QList<int>{1, 2}));
    QCOMPARE(Preview.PageImage()->PagePicture(), Shown);
    // Only the low 16 bits count.
    PostQRMessage(&Preview, QRMessageProgress, 0x10000 + 55);
    DeliverMessages();
    QCOMPARE(Progress, (QList<int>{40, 55}));
    Printer->CloseOutput();
    Preview.AttachPrinter(nullptr);
}

void TestPreview::AttachAndDetach()
{
    auto Printer = MakePrinter(2);
    auto Other = MakePrinter(1);
    {
        TQRPreview Preview;
        Preview.AttachPrinter(Printer.get());
        QCOMPARE(Printer->StatusWindow(), &Preview);
        QVERIFY(Printer->PreviewShowing());
        Preview.SetPageNumber(2);
        // Another printer: the first is told no preview shows it any longer.
        Preview.AttachPrinter(Other.get());
        QVERIFY(!Printer->PreviewShowing());
        QCOMPARE(Printer->StatusWindow(), nullptr);
        QCOMPARE(Other->StatusWindow(), &Preview);
        QCOMPARE(Preview.PageNumber(), 1);
        QVERIFY(Preview.PageImage()->HasPage());
        // A printer that goes away detaches itself first.
        Other.reset();
        QCOMPARE(Preview.AttachedPrinter(), nullptr);
        QVERIFY(!Preview.PageImage()->HasPage());
        Preview.AttachPrinter(Printer.get());
    }
    // Destroying the control detaches the printer.
    QVERIFY(!Printer->PreviewShowing());
    QCOMPARE(Printer->StatusWindow(), nullptr);
}

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
