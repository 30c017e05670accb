// The standard preview window: paging and keys while a build runs, the wheel, go to page, the progress
// panel, thumbnails, search results, save and load, and the closing rule.

#include "../support/answerdialogs.h"
#include "preview/searchdlg.h"
#include "preview/standardpreview.h"
#include "preview/thumbgrid.h"
#include "support_printer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

using namespace folio;
using namespace folio::test;

namespace {
// Answers the search dialog with a text, or cancels it.
void AnswerSearch(const QString& Text, bool MatchCase = false, bool Cancel = false)
{
    // Set up before the action that opens the dialog, as every use in this file does. The handler
    // fills in the text and the box, then presses Search, or Cancel when asked.
    AnswerNext<TSearchDlg>([=](TSearchDlg* Dlg) {
        Dlg->Edit1->setText(Text);
        Dlg->CheckBox1->setChecked(MatchCase);
        (Cancel ? Dlg->SpeedButton1 : Dlg->SpeedButton2)->click();
    });
}

// A window over Printer, laid out at a fixed size.
std::unique_ptr<TQRStandardPreview> OpenWindow(TQRPrinter* Printer)
{
    auto W = std::make_unique<TQRStandardPreview>(nullptr, Printer);
    // With delete-on-close off, close() only hides the window, and the unique_ptr alone owns and
    // deletes it. Otherwise close would schedule a second deletion.
    W->setAttribute(Qt::WA_DeleteOnClose, false);
    W->setWindowState(Qt::WindowNoState);
    // The fixed size keeps scroll positions, increments and thumbnail sizes the same from run to
    // run.
    W->resize(833, 601);
    W->show();
    // The status is updated and pending events are handled before returning, so the first checks
    // see the panels and layout already settled.
    W->UpdateStatus();
    QCoreApplication::processEvents();
    return W;
}

QStringList Items(const QListWidget* Box)
{
    // Collects the texts of all rows in order, so a whole result list can be compared at once.
    QStringList Out;
    for (int I = 0; I < Box->count(); ++I)
        Out << Box->item(I)->text();
    return Out;
}
} // namespace

class TestStandardPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallStandInPrinters(); }
    void OpeningWithoutReport();
    void FollowingTheRun();
    void KeysPageAndScroll();
    void UpAndDownAcrossPages();
    void WheelActsAsUpAndDown();
    void GoToPageBox_data();
    void GoToPageBox();
    void ProgressPanel();
    void ThumbnailsFollowPages();
    void SearchResults();
    void SaveAndLoad();
    void LoadingMissingFileKeepsPages();
    void CloseRefusedWhileRunning();
};

void TestStandardPreview::OpeningWithoutReport()
{
    // This is a finished three-page run that no report has titled, so the caption ends right after
    // its prefix. Load stays disabled for a run that was already finished when the window opened.
    const auto Printer = MakePrinter(3);
    auto W = OpenWindow(Printer.get());
    QCOMPARE(W->windowTitle(), QStringLiteral("Report Preview : "));
    QVERIFY(W->ShowThumbs && W->ShowSearch);
    QCOMPARE(W->InitialZoom, TQRZoomState::qrZoomToFit);
    QVERIFY(W->ZoomFit->isChecked());
    QCOMPARE(W->QRPreview->ZoomMode(), TQRZoomState::qrZoomToFit);
    QVERIFY(W->Print->isEnabled());
    QVERIFY(!W->LoadReport->isEnabled());
    QCOMPARE(W->ThumbGrid->RowCount(), 3);
    QCOMPARE(W->StatusPanels[1]->text(), QStringLiteral("Page 1 of 3"));
    QCOMPARE(W->ZoomFit->toolTip(), QStringLiteral("Zoom to fit"));
    QCOMPARE(W->ExitButton->toolTip(), QStringLiteral("Close Preview"));
    QCOMPARE(W->Tabs->tabText(0), QStringLiteral("ThumbNails"));
    QCOMPARE(W->Tabs->tabText(1), QStringLiteral("Search Results"));
    // The toolbar in its order, with a picture on every button.
    QStringList Names;
    // Separators and unnamed actions are skipped. Each named action must carry an icon, and the
    // names are compared in toolbar order.
    for (QAction* A : W->ToolBar1->actions())
        if (!A->isSeparator() && !A->objectName().isEmpty()) {
            Names << A->objectName();
            QVERIFY(!A->icon().isNull());
        }
    QCOMPARE(Names, (QStringList{"ZoomFit", "ZoomToWidth", "Zoom100", "FirstPage", "PreviousPage", "nextPage",
                                 "LastPage", "GotoPageButton", "FindButton", "PrintSetup", "Print",
                                 "SaveReport", "LoadReport"}));
    W->close();
}

void TestStandardPreview::FollowingTheRun()
{
    // Two pages are produced and the run is left open; it only ends at CloseOutput further down.
    const auto Printer = MakePrinter(2, false);
    auto W = OpenWindow(Printer.get());
    QVERIFY(!W->Print->isEnabled());
    QVERIFY(!W->LoadReport->isEnabled());
    AddPage(*Printer);
    // Each check follows DeliverMessages, so the page just added has been reported to the window
    // first.
    DeliverMessages();
    // Page 3 is in production: no thumbnail yet.
    QCOMPARE(W->StatusPanels[1]->text(), QStringLiteral("Page 1 of 3"));
    QCOMPARE(W->ThumbGrid->RowCount(), 2);
    QVERIFY(!W->Print->isEnabled());
    Printer->CloseOutput();
    DeliverMessages();
    // Once the run closes, the thumbnails catch up to all three pages, and Print, Load, Save and
    // Print setup all become enabled.
    QCOMPARE(W->ThumbGrid->RowCount(), 3);
    QVERIFY(W->Print->isEnabled());
    QVERIFY(W->LoadReport->isEnabled());
    QVERIFY(W->SaveReport->isEnabled());
    QVERIFY(W->PrintSetup->isEnabled());
    W->close();
}

void TestStandardPreview::KeysPageAndScroll()
{
    // The run is on page 5: End goes to page 4, the last one certainly finished.
    const auto Printer = MakePrinter(5, false);
    auto W = OpenWindow(Printer.get());
    QTest::keyClick(W->QRPreview, Qt::Key_End);
    QCOMPARE(W->QRPreview->PageNumber(), 4);
    QTest::keyClick(W->QRPreview, Qt::Key_Home);
    QCOMPARE(W->QRPreview->PageNumber(), 1);
    QTest::keyClick(W->QRPreview, Qt::Key_PageDown);
    QCOMPARE(W->QRPreview->PageNumber(), 2);
    // Ctrl+Page Down jumps from page 2 to page 4, the last finished page rather than page 5.
    // Ctrl+Page Up goes to page 1.
    QTest::keyClick(W->QRPreview, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(W->QRPreview->PageNumber(), 4);
    QTest::keyClick(W->QRPreview, Qt::Key_PageUp);
    QCOMPARE(W->QRPreview->PageNumber(), 3);
    QTest::keyClick(W->QRPreview, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(W->QRPreview->PageNumber(), 1);
    // Ctrl with another modifier is plain Page Down.
    QTest::keyClick(W->QRPreview, Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(W->QRPreview->PageNumber(), 2);
    Printer->CloseOutput();
    DeliverMessages();
    // After the run closes, End reaches page 5. Thumbnail rows count from 0, so page 5 is row 4.
    QTest::keyClick(W->QRPreview, Qt::Key_End);
    QCOMPARE(W->QRPreview->PageNumber(), 5);
    QCOMPARE(W->StatusPanels[1]->text(), QStringLiteral("Page 5 of 5"));
    QCOMPARE(W->ThumbGrid->Row(), 4);
    // Esc closes the window.
    QTest::keyClick(W->QRPreview, Qt::Key_Escape);
    QVERIFY(!W->isVisible());
}

void TestStandardPreview::UpAndDownAcrossPages()
{
    const auto Printer = MakePrinter(3);
    auto W = OpenWindow(Printer.get());
    // At 100% the page is taller than the view, which gives the scroll bar a range; the check
    // below guards that.
    W->Zoom100->trigger();
    TQRPreview* P = W->QRPreview;
    QVERIFY(P->verticalScrollBar()->maximum() > 0);
    W->GoToPage(3);
    QCOMPARE(P->VertPosition(), 0);
    // At the top of page 3, Up shows page 2 scrolled near its bottom.
    QVERIFY(W->FormKeyDown(Qt::Key_Up, Qt::NoModifier));
    QCOMPARE(P->PageNumber(), 2);
    // The expected position is page 2's full height less the view height less one increment,
    // capped at the scroll bar's maximum.
    QCOMPARE(P->VertPosition(),
             qMin(P->verticalScrollBar()->maximum(), P->VertRange() - P->height() - P->VertIncrement()));
    // Up again scrolls within page 2.
    const int Before = P->VertPosition();
    W->FormKeyDown(Qt::Key_Up, Qt::NoModifier);
    // Each Up or Down step inside a page moves by 43 at this size and zoom, the same step the
    // wheel test expects.
    QCOMPARE(P->VertPosition(), Before - 43);
    QCOMPARE(P->PageNumber(), 2);
    // At the top of page 1 nothing changes.
    W->GoToPage(1);
    W->FormKeyDown(Qt::Key_Up, Qt::NoModifier);
    QCOMPARE(P->PageNumber(), 1);
    QCOMPARE(P->VertPosition(), 0);
    // Down scrolls by the increment, and at the bottom moves to the next page's top.
    W->FormKeyDown(Qt::Key_Down, Qt::NoModifier);
    QCOMPARE(P->VertPosition(), 43);
    // At the bottom of page 1, Down moves to the top of page 2 rather than scrolling further.
    P->SetVertPosition(P->verticalScrollBar()->maximum());
    W->FormKeyDown(Qt::Key_Down, Qt::NoModifier);
    QCOMPARE(P->PageNumber(), 2);
    QCOMPARE(P->VertPosition(), 0);
    W->close();
}

void TestStandardPreview::WheelActsAsUpAndDown()
{
    const auto Printer = MakePrinter(2);
    auto W = OpenWindow(Printer.get());
    W->Zoom100->trigger();
    TQRPreview* P = W->QRPreview;
    // Builds a vertical wheel event with the given delta at (50, 50) in the viewport and sends it
    // at once. A negative delta turns towards the user.
    auto Wheel = [&](int Delta) {
        QWidget* Target = P->viewport();
        const QPointF Pos(50, 50);
        QWheelEvent E(Pos, Target->mapToGlobal(Pos), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(Target, &E);
    };
    // Towards the user: down.
    Wheel(-120);
    QCOMPARE(P->VertPosition(), 43);
    Wheel(-120);
    QCOMPARE(P->VertPosition(), 86);
    // Away from the user: up; near the top of page 1 the view stays.
    Wheel(120);
    QCOMPARE(P->VertPosition(), 43);
    Wheel(120);
    // From 43, one more step up would reach 0, yet the position stays at 43.
    QCOMPARE(P->VertPosition(), 43);
    P->SetVertPosition(P->verticalScrollBar()->maximum());
    Wheel(-120);
    QCOMPARE(P->PageNumber(), 2);
    W->close();
}

void TestStandardPreview::GoToPageBox_data()
{
    // The rows show the expected rule. A page is read from the leading digits, so "2x" gives 2.
    // Anything that is not a page from 1 to 4 (0, -2, 9, letters, empty) lands on page 1. Cancel
    // keeps page 4, set by GoToPage(4) before the box opens.
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<bool>("Cancel");
    QTest::addColumn<int>("Page");
    QTest::newRow("a page in range") << "3" << false << 3;
    QTest::newRow("digits then other characters") << "2x" << false << 2;
    QTest::newRow("zero") << "0" << false << 1;
    QTest::newRow("negative") << "-2" << false << 1;
    QTest::newRow("above the page count") << "9" << false << 1;
    QTest::newRow("letters") << "abc" << false << 1;
    QTest::newRow("empty") << "" << false << 1;
    QTest::newRow("cancel keeps the page shown") << "3" << true << 4;
}

void TestStandardPreview::GoToPageBox()
{
    QFETCH(QString, Typed);
    QFETCH(bool, Cancel);
    QFETCH(int, Page);
    const auto Printer = MakePrinter(4);
    auto W = OpenWindow(Printer.get());
    W->GoToPage(4);
    QString Caption, Prompt, Initial;
    // The handler records the caption, prompt and pre-filled text before typing. The pre-filled
    // text is the page shown, "4".
    AnswerNext<QInputDialog>([&](QInputDialog* Box) {
        Caption = Box->windowTitle();
        Prompt = Box->labelText();
        Initial = Box->textValue();
        Box->setTextValue(Typed);
        Cancel ? Box->reject() : Box->accept();
    });
    W->GotoPageButton->trigger();
    QCOMPARE(Caption, QStringLiteral("Select a page from 1 to 4"));
    QCOMPARE(Prompt, QStringLiteral("Enter page number"));
    QCOMPARE(Initial, QStringLiteral("4"));
    QCOMPARE(W->QRPreview->PageNumber(), Page);
    // The thumbnail row follows the page and counts from 0: page 3 is row 2.
    QCOMPARE(W->ThumbGrid->Row(), Page - 1);
    W->close();
}

void TestStandardPreview::ProgressPanel()
{
    const auto Printer = MakePrinter(1);
    auto W = OpenWindow(Printer.get());
    // Each pair is a progress value and the text expected after it. Values below 5 show nothing,
    // and a value shows only when it is at least 5 above the last one shown: after 5, 7 keeps
    // "5%"; after 10, 14 keeps "10%", while 16 shows. 100 clears the panel.
    const QList<QPair<int, QString>> Steps{{0, ""},     {3, ""},     {5, "5%"},   {7, "5%"}, {10, "10%"},
                                           {14, "10%"}, {16, "16%"}, {90, "90%"}, {100, ""}};
    for (const auto& [Value, Shown] : Steps) {
        W->QRPreviewProgressUpdate(W->QRPreview, Value);
        QCOMPARE(W->StatusPanels[0]->text(), Shown);
    }
    // The last value shown is kept: a new run shows only values above it.
    W->QRPreviewProgressUpdate(W->QRPreview, 50);
    QCOMPARE(W->StatusPanels[0]->text(), QString());
    W->close();
}

void TestStandardPreview::ThumbnailsFollowPages()
{
    const auto Printer = MakePrinter(3);
    auto W = OpenWindow(Printer.get());
    QVERIFY(W->ThumbImageWidth > 0);
    // Thumbnails are drawn 10 pixels in from the cell edge, and each row is exactly one thumbnail
    // image tall.
    QCOMPARE(W->ThumbOffsetX, 10);
    QCOMPARE(W->ThumbGrid->DefaultRowHeight(), W->ThumbImageHeight);
    // Choosing a thumbnail shows its page; paging selects the thumbnail.
    W->ThumbGrid->SetRow(2);
    QCOMPARE(W->QRPreview->PageNumber(), 3);
    QCOMPARE(W->StatusPanels[1]->text(), QStringLiteral("Page 3 of 3"));
    W->FirstPage->trigger();
    QCOMPARE(W->ThumbGrid->Row(), 0);
    // A drawn cell shows the page: dark text inside the paper.
    const QImage Cell = W->ThumbGrid->viewport()
                            ->grab(W->ThumbGrid->visualRect(W->ThumbGrid->model()->index(0, 0)))
                            .toImage();
    // Counts pixels in the first cell with a gray level below 60. More than 50 such pixels are
    // needed, so a blank or unpainted cell fails.
    int Dark = 0;
    for (int Y = 0; Y < Cell.height(); ++Y)
        for (int X = 0; X < Cell.width(); ++X)
            Dark += qGray(Cell.pixel(X, Y)) < 60;
    QVERIFY(Dark > 50);
    W->close();
}

void TestStandardPreview::SearchResults()
{
    // Pages 1 and 3 hold the word, in capitals and with a capital initial.
    const auto Printer = MakePrinter(3, true, [](int Page) {
        // The callback gives each page (counted from 1) its extra lines: "GRAND TOTAL" on page 1,
        // none on page 2, "Total 12" on page 3.
        return Page == 1   ? QStringList{QStringLiteral("GRAND TOTAL")}
               : Page == 3 ? QStringList{QStringLiteral("Total 12")}
                           : QStringList();
    });
    auto W = OpenWindow(Printer.get());
    QVERIFY(!W->SearchResultBox->isEnabled());
    AnswerSearch(QStringLiteral("total"));
    W->FindButton->trigger();
    // Without match case, both "GRAND TOTAL" and "Total 12" match "total". The list is enabled
    // only when it holds real hits.
    QCOMPARE(Items(W->SearchResultBox), (QStringList{"Page 1", "Page 3"}));
    QVERIFY(W->SearchResultBox->isEnabled());
    QCOMPARE(W->SearchTextLabel->text(), QStringLiteral("total"));
    // Clicking the second item shows page 3 and selects its thumbnail.
    W->SearchResultBox->setCurrentRow(1);
    // The click handler is called directly after the current row is set, and it takes the page
    // from that row.
    W->SearchResultBoxClick();
    QCOMPARE(W->QRPreview->PageNumber(), 3);
    QCOMPARE(W->ThumbGrid->Row(), 2);

    // With match case nothing printed it in lower case.
    AnswerSearch(QStringLiteral("total"), true);
    W->FindButton->trigger();
    // No hits gives one placeholder item, and the list is disabled.
    QCOMPARE(Items(W->SearchResultBox), QStringList{"No matching text"});
    QVERIFY(!W->SearchResultBox->isEnabled());
    // Cancel leaves the list as it was.
    AnswerSearch(QStringLiteral("Page"), false, true);
    W->FindButton->trigger();
    QCOMPARE(Items(W->SearchResultBox), QStringList{"No matching text"});
    // An empty text finds nothing.
    AnswerSearch(QString());
    W->FindButton->trigger();
    QCOMPARE(Items(W->SearchResultBox), QStringList{"No matching text"});
    W->close();
}

void TestStandardPreview::SaveAndLoad()
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("saved.QRP"));
    {
        // The inner block closes the first window and destroys its printer before loading, so the
        // three pages can only come from the file.
        const auto Printer = MakePrinter(3);
        auto W = OpenWindow(Printer.get());
        AnswerNext<QFileDialog>([&](QFileDialog* Dlg) {
            QCOMPARE(Dlg->windowTitle(), QStringLiteral("Save report"));
            // The save dialog adds "QRP" as its default suffix.
            QCOMPARE(Dlg->defaultSuffix(), QStringLiteral("QRP"));
            PickFile(Dlg, Path);
            static_cast<QDialog*>(Dlg)->accept();
        });
        W->SaveReport->trigger();
        W->close();
    }
    QVERIFY(QFileInfo(Path).size() > 0);

    const auto Printer = MakePrinter(1);
    auto W = OpenWindow(Printer.get());
    AnswerNext<QFileDialog>([&](QFileDialog* Dlg) {
        QCOMPARE(Dlg->windowTitle(), QStringLiteral("Load report"));
        QCOMPARE(Dlg->nameFilters(), QStringList{"Report file (*.QRP)"});
        PickFile(Dlg, Path);
        static_cast<QDialog*>(Dlg)->accept();
    });
    // Enabled by hand, because a window opened over a finished run starts with Load disabled (see
    // OpeningWithoutReport).
    W->LoadReport->setEnabled(true);
    W->LoadReport->trigger();
    // The one-page printer now holds the file's three pages. The third status panel shows the
    // path, and Save is hidden for loaded pages.
    QCOMPARE(Printer->PagesProduced(), 3);
    QCOMPARE(W->StatusPanels[1]->text(), QStringLiteral("Page 1 of 3"));
    QCOMPARE(W->StatusPanels[2]->text(), Path);
    QCOMPARE(W->ThumbGrid->RowCount(), 3);
    QVERIFY(PagesFromFile());
    QVERIFY(W->Print->isEnabled());
    QVERIFY(!W->SaveReport->isVisible());
    // The loaded pages are the saved ones.
    AnswerSearch(PageLine(3, 2), true);
    W->FindButton->trigger();
    QCOMPARE(Items(W->SearchResultBox), QStringList{"Page 3"});
    // Print prints the stored pages, all three.
    TakePrintedPages();
    W->Print->trigger();
    QCOMPARE(TakePrintedPages().size(), 3);
    // Puts the shared flag back, so later tests work on produced pages again.
    SetPagesFromFile(false);
    W->close();
}

void TestStandardPreview::LoadingMissingFileKeepsPages()
{
    QTemporaryDir Dir;
    const auto Printer = MakePrinter(2);
    auto W = OpenWindow(Printer.get());
    W->GoToPage(2);
    QString Message;
    AnswerNext<QFileDialog>([&](QFileDialog* Dlg) {
        PickFile(Dlg, Dir.filePath(QStringLiteral("missing.QRP")));
        // Registered inside the file dialog's handler, so it waits for the message box the load
        // raises after the dialog is accepted.
        AnswerNext<QMessageBox>([&](QMessageBox* Box) {
            Message = Box->text();
            Box->accept();
        });
        static_cast<QDialog*>(Dlg)->accept();
    });
    W->LoadReport->setEnabled(true);
    W->LoadReport->trigger();
    QCOMPARE(Message, QStringLiteral("File does not exist"));
    // A failed load keeps both produced pages and the page shown, and the pages still count as
    // produced, not loaded.
    QCOMPARE(Printer->PagesProduced(), 2);
    QCOMPARE(W->QRPreview->PageNumber(), 2);
    QVERIFY(!PagesFromFile());
    W->close();
}

void TestStandardPreview::CloseRefusedWhileRunning()
{
    const auto Printer = MakePrinter(2, false);
    auto W = OpenWindow(Printer.get());
    // While the run is open, Exit is refused and the window stays visible. After CloseOutput the
    // same click closes it, and the printer no longer reports a preview showing.
    W->ExitButton->click();
    QVERIFY(W->isVisible());
    Printer->CloseOutput();
    W->ExitButton->click();
    QVERIFY(!W->isVisible());
    QVERIFY(!Printer->PreviewShowing());
}

QTEST_MAIN(TestStandardPreview)
#include "test_standardpreview.moc"
