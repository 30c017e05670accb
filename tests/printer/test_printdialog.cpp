// The print dialog's flags, what an accepted or cancelled dialog hands back, where it sits, and the
// printing progress window.

#include "../support/capturequeue.h"
#include "platform/printing/printer.h"
#include "printer/messages.h"
#include "printer/printdialog.h"
#include "printer/printer.h"
#include "printer/progressform.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace folio;

namespace {
// A system with two printers whose driver defaults are A4 portrait, one copy, automatic bin.
class TTwoPrinters : public TPrinter
{
protected:
    // The list order fixes the indexes: SetPrinterIndex(0) selects "Office" and 1 selects
    // "Plotter".
    QStringList SystemPrinters() const override { return {"Office", "Plotter"}; }
    QString SystemDefaultPrinter() const override { return QStringLiteral("Office"); }
    // The same mode is returned whatever the printer name; Fields marks which members of the mode
    // are meant to be read.
    TDeviceMode DriverDefaults(const QString&) const override
    {
        TDeviceMode M;
        M.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_COLLATE;
        M.PaperSize = 9;
        // Sizes are in tenths of a millimetre, so 2100 by 2970 is 210 by 297 mm.
        M.PaperWidth = 2100;
        M.PaperLength = 2970;
        return M;
    }
};

// A dialog answered by a function instead of the user: it may change the printer the dialog shows and
// accepts unless told otherwise.
class TAnsweredDialog : public TQRPrintDialog
{
public:
    // When Answer is empty the dialog counts as accepted. It may change Dialog.printer() the way a
    // user would.
    std::function<bool(QPrintDialog&)> Answer;
    // These fields are recorded before Answer runs, so they show what the dialog was given rather
    // than what came back. The -1 values mean RunModal never ran.
    QAbstractPrintDialog::PrintDialogOptions ShownOptions;
    int ShownFrom = -1, ShownTo = -1, ShownMin = -1, ShownMax = -1;

protected:
    // This override takes the place of the real modal run; true means accepted.
    bool RunModal(QPrintDialog& Dialog) override
    {
        ShownOptions = Dialog.options();
        ShownFrom = Dialog.printer()->fromPage();
        ShownTo = Dialog.printer()->toPage();
        ShownMin = Dialog.minPage();
        ShownMax = Dialog.maxPage();
        return Answer ? Answer(Dialog) : true;
    }
};
} // namespace

class TestPrintDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void Flags_data();
    void Flags();
    void AcceptedDialogReadsBack();
    void ReturnedCopies_data();
    void ReturnedCopies();
    void CancelledDialogChangesNothing();
    void CentredPosition_data();
    void CentredPosition();
    void ProgressWindow();
    void PropertiesChoiceReachesTheJob_data();
    void PropertiesChoiceReachesTheJob();
};

// Each row sets four independent inputs and expects one combined flag word, written as an OR of
// bits so that rows can be compared term by term.
void TestPrintDialog::Flags_data()
{
    using D = TQRPrintDialog;
    QTest::addColumn<int>("Options");
    QTest::addColumn<int>("Range");
    QTest::addColumn<int>("Collate");
    QTest::addColumn<bool>("ToFile");
    QTest::addColumn<quint32>("Flags");
    QTest::newRow("page numbers and warning, all pages")
        << int(D::poPageNums | D::poWarning) << int(D::prAllPages) << 0 << false << quint32(0x103004);
    // Compared with the first row, clearing poPageNums and poWarning adds the 0x8 and 0x80 bits
    // and removes none.
    QTest::newRow("no options adds no page numbers and no warning")
        << 0 << int(D::prAllPages) << 0 << false << quint32(0x1000 | 0x2000 | 0x100000 | 0x8 | 0x4 | 0x80);
    // Against the first row, the selection range with collate drops 0x4 and adds 0x1 and 0x10.
    QTest::newRow("selection range with collate")
        << int(D::poSelection | D::poPageNums | D::poWarning) << int(D::prSelection) << 1 << false
        << quint32(0x1 | 0x10 | 0x1000 | 0x2000 | 0x100000);
    // Against the first row, the page range with print to file ticked drops 0x4 and 0x100000 and
    // adds 0x2 and 0x20.
    QTest::newRow("page range, print to file shown and ticked")
        << int(D::poPrintToFile | D::poPageNums | D::poSelection | D::poWarning) << int(D::prPageNums) << 0
        << true << quint32(0x2 | 0x20 | 0x1000 | 0x2000);
    // Against the first row, poDisablePrintToFile and poHelp add 0x80000 and 0x800.
    QTest::newRow("disabled print to file and help")
        << int(D::poDisablePrintToFile | D::poHelp | D::poPageNums | D::poSelection | D::poWarning)
        << int(D::prAllPages) << 0 << false << quint32(0x80000 | 0x800 | 0x1000 | 0x2000 | 0x100000);
}

// Each property is set on its own before the word is read, so the row alone decides the result.
void TestPrintDialog::Flags()
{
    QFETCH(int, Options);
    QFETCH(int, Range);
    QFETCH(int, Collate);
    QFETCH(bool, ToFile);
    QFETCH(quint32, Flags);
    TQRPrintDialog D;
    D.SetOptions(TQRPrintDialog::TPrintDialogOptions(Options));
    D.SetPrintRange(TQRPrintDialog::TPrintRange(Range));
    D.SetCollate(Collate);
    D.SetPrintToFile(ToFile);
    // Both sides are compared as hex strings, so a failing row prints two hex words whose
    // differing bits can be read off directly.
    QCOMPARE(QString::number(D.DialogFlags(), 16), QString::number(Flags, 16));
}

// The answer changes the range, paper, orientation, bin, collate and colour. The test then checks
// what the Qt dialog was given, what the wrapper reads back, and what reached the device mode.
void TestPrintDialog::AcceptedDialogReadsBack()
{
    TTwoPrinters Device;
    Device.SetPrinterIndex(0);
    TAnsweredDialog D;
    // Binding the device here means an accepted dialog writes its choices into the device's mode,
    // which is checked at the end.
    D.SetDialogPrinter(&Device);
    // With only these options the dialog offers a page range but neither selection nor print to
    // file, as the checks below expect.
    D.SetOptions(TQRPrintDialog::poPageNums | TQRPrintDialog::poWarning);
    D.SetMinPage(1);
    D.SetMaxPage(7);
    D.SetFromPage(1);
    D.SetToPage(7);
    D.Answer = [](QPrintDialog& Dialog) {
        QPrinter* P = Dialog.printer();
        P->setPrintRange(QPrinter::PageRange);
        P->setFromTo(2, 4);
        P->setPageSize(QPageSize(QPageSize::A5));
        P->setPageOrientation(QPageLayout::Landscape);
        P->setPaperSource(QPrinter::Lower);
        P->setCollateCopies(true);
        P->setColorMode(QPrinter::Color);
        return true;
    };
    // ShowDialog returns true because Answer returns true.
    QVERIFY(D.ShowDialog());
    // What the dialog was given.
    QVERIFY(D.ShownOptions.testFlag(QAbstractPrintDialog::PrintPageRange));
    QVERIFY(!D.ShownOptions.testFlag(QAbstractPrintDialog::PrintSelection));
    QVERIFY(!D.ShownOptions.testFlag(QAbstractPrintDialog::PrintToFile));
    QCOMPARE(D.ShownFrom, 1);
    QCOMPARE(D.ShownTo, 7);
    QCOMPARE(D.ShownMin, 1);
    QCOMPARE(D.ShownMax, 7);
    // What came back.
    QCOMPARE(D.PrintRange(), TQRPrintDialog::prPageNums);
    QCOMPARE(D.FromPage(), 2);
    QCOMPARE(D.ToPage(), 4);
    QCOMPARE(D.PaperSize(), 11); // A5
    // Paperwidth and Paperlength stay in portrait terms even though landscape was chosen: 1480 by
    // 2100 tenths of a millimetre is A5's 148 by 210 mm.
    QCOMPARE(double(D.Paperwidth()), 1480.0);
    QCOMPARE(double(D.Paperlength()), 2100.0);
    QCOMPARE(D.Orientation(), 2);
    QCOMPARE(D.OutputBin(), 2);
    // Without a duplex unit the printer prints one side.
    QCOMPARE(D.DuplexCode(), 1);
    QVERIFY(!D.Duplex());
    QCOMPARE(D.Collate(), 1);
    QCOMPARE(D.ColorOption(), 2);
    QVERIFY(!D.PrintToFile());
    // The dialog printer took the choice.
    QCOMPARE(Device.DeviceMode().PaperSize, qint16(11));
    QCOMPARE(Device.DeviceMode().Orientation, qint16(DMORIENT_LANDSCAPE));
    QCOMPARE(Device.DeviceMode().DefaultSource, qint16(DMBIN_LOWER));
}

void TestPrintDialog::ReturnedCopies_data()
{
    QTest::addColumn<int>("PrinterCopies");
    QTest::addColumn<int>("Returned");
    QTest::addColumn<int>("Copies");
    // Example: with 3 set on the printer, a returned count of 1 gives 3, while a returned 5
    // overrides and gives 5.
    QTest::newRow("one returned: the printer object's copies") << 3 << 1 << 3;
    QTest::newRow("more returned: the returned count") << 3 << 5 << 5;
}

void TestPrintDialog::ReturnedCopies()
{
    QFETCH(int, PrinterCopies);
    QFETCH(int, Returned);
    QFETCH(int, Copies);
    TTwoPrinters Device;
    // Index 1 is "Plotter", which is not the system default.
    Device.SetPrinterIndex(1);
    TAnsweredDialog D;
    D.SetDialogPrinter(&Device);
    // SetCopies writes straight into the bound device mode, as the next check shows before any
    // dialog runs.
    D.SetCopies(PrinterCopies);
    QCOMPARE(Device.DeviceMode().Copies, qint16(PrinterCopies));
    // Returned is captured by reference; the local outlives ShowDialog, which calls the lambda
    // synchronously.
    D.Answer = [&](QPrintDialog& Dialog) {
        Dialog.printer()->setCopyCount(Returned);
        return true;
    };
    QVERIFY(D.ShowDialog());
    QCOMPARE(D.Copies(), Copies);
}

void TestPrintDialog::CancelledDialogChangesNothing()
{
    TTwoPrinters Device;
    Device.SetPrinterIndex(0);
    // The whole device mode is snapshotted so that any field the cancelled dialog might touch is
    // caught by the operator== comparison.
    const TDeviceMode Before = Device.DeviceMode();
    TAnsweredDialog D;
    D.SetDialogPrinter(&Device);
    D.SetOptions(TQRPrintDialog::poPageNums);
    D.SetFromPage(3);
    D.SetToPage(5);
    D.SetPrintRange(TQRPrintDialog::prPageNums);
    // The answer changes both the range and the orientation before cancelling, so each must be
    // shown not to flow back.
    D.Answer = [](QPrintDialog& Dialog) {
        Dialog.printer()->setFromTo(1, 1);
        Dialog.printer()->setPageOrientation(QPageLayout::Landscape);
        return false;
    };
    QVERIFY(!D.ShowDialog());
    QCOMPARE(D.FromPage(), 3);
    QCOMPARE(D.ToPage(), 5);
    QCOMPARE(D.PrintRange(), TQRPrintDialog::prPageNums);
    // Orientation was never set on this dialog, and it stays 0 even though the cancelled answer
    // picked landscape.
    QCOMPARE(D.Orientation(), 0);
    QVERIFY(Device.DeviceMode() == Before);
    QCOMPARE(Device.PrinterIndex(), 0);
}

void TestPrintDialog::CentredPosition_data()
{
    QTest::addColumn<QSize>("Screen");
    QTest::addColumn<QSize>("Window");
    QTest::addColumn<QPoint>("Position");
    // x = (1024 - 400) / 2 = 312 and y = (768 - 300) / 3 = 156.
    QTest::newRow("centred across, a third down") << QSize(1024, 768) << QSize(400, 300) << QPoint(312, 156);
    // (1025 - 400) / 2 = 312.5 truncates to 312, and (769 - 300) / 3 = 156.33 truncates to 156.
    QTest::newRow("odd remainders truncate") << QSize(1025, 769) << QSize(400, 300) << QPoint(312, 156);
    // (100 - 301) / 2 = -100.5 becomes -100, and (100 - 302) / 3 = -67.33 becomes -67: integer
    // division truncates toward zero, not down.
    QTest::newRow("larger than the screen truncates toward zero")
        << QSize(100, 100) << QSize(301, 302) << QPoint(-100, -67);
}

void TestPrintDialog::CentredPosition()
{
    QFETCH(QSize, Screen);
    QFETCH(QSize, Window);
    QFETCH(QPoint, Position);
    QCOMPARE(TQRCommonDialog::CentredPosition(Screen, Window), Position);
}

void TestPrintDialog::ProgressWindow()
{
    TQRPrinter Printer;
    TQRProgressForm Form;
    // The title is checked before any wiring, so the form sets it on its own.
    QCOMPARE(Form.windowTitle(), QStringLiteral("Printing progress"));
    // Both links are needed: the printer posts progress to its status window, and the cancel
    // button reaches the printer through SetProgressPrinter.
    Form.SetProgressPrinter(&Printer);
    Printer.SetStatusWindow(&Form);
    struct TStep
    {
        int Value;
        int Gauge;
        QString Info;
    };
    // 37 is not a multiple of 5 and leaves the display as it was.
    const TStep Steps[] = {{40, 40, QStringLiteral("40%  Completed")},
                           {37, 40, QStringLiteral("40%  Completed")},
                           {100, 100, QStringLiteral("100%  Completed")}};
    for (const TStep& S : Steps) {
        Printer.ReportProgress(S.Value);
        // ReportProgress posts its message, so the posted events must be delivered to the form
        // before the gauge and text are read; otherwise they would still show the previous step.
        QCoreApplication::sendPostedEvents(&Form);
        QCOMPARE(Form.Gauge->value(), S.Gauge);
        QCOMPARE(Form.Info->text(), S.Info);
    }
    // Cancel asks the printer to stop.
    QVERIFY(!Printer.OutputCancelled());
    Form.CancelButton->click();
    QVERIFY(Printer.OutputCancelled());
}

namespace {

// Runs Answer on the next modal dialog that opens other than Except (once the event loop turns).
void AnswerNextDialog(QWidget* Except, std::function<void(QDialog*)> Answer)
{
    // The timer has no parent and polls every 10 ms, because the modal dialog runs its own nested
    // event loop and the test code does not regain control until that dialog closes.
    auto* Timer = new QTimer;
    Timer->setInterval(10);
    QObject::connect(Timer, &QTimer::timeout, [Timer, Except, Answer] {
        auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // This skips the moments when there is no dialog, when Except is still the active dialog,
        // or when the dialog is not yet shown. Except is the outer dialog, which stays active
        // until the nested one opens.
        if (!D || D == Except || !D->isVisible())
            return;
        // The timer is stopped before Answer runs because Answer may open a further modal dialog
        // and block. A running timer would then fire into that dialog and answer it a second time.
        Timer->stop();
        Timer->deleteLater();
        Answer(D);
        // If Answer leaves the dialog open, for example after a QVERIFY fails and returns from the
        // lambda, rejecting it ends the nested loop so ShowDialog cannot hang.
        if (D->isVisible())
            D->reject();
    });
    Timer->start();
}

void ClickOk(QDialog* D)
{
    // The first button box that has an Ok button is used; with none, nothing is clicked and the
    // caller's reject fallback closes the dialog.
    for (auto* Box : D->findChildren<QDialogButtonBox*>())
        if (QPushButton* Ok = Box->button(QDialogButtonBox::Ok)) {
            Ok->click();
            return;
        }
}

} // namespace

void TestPrintDialog::PropertiesChoiceReachesTheJob_data()
{
    // A choice made in the printer's properties, what the printed job carries, and the bin the mode has.
    QTest::addColumn<QString>("Choice");
    QTest::addColumn<QString>("JobOption");
    QTest::addColumn<int>("Bin");
    // Each row pairs a choice text in the properties page with the name=value option expected on
    // the captured job and the bin the device mode should hold.
    QTest::newRow("Manual Feed becomes the bin") << "Manual Feed"
                                                 << "InputSlot=Manual" << 4;
    QTest::newRow("an option of the driver's own") << "Top Left"
                                                   << "StapleLocation=TopLeft" << 7;
}

void TestPrintDialog::PropertiesChoiceReachesTheJob()
{
    const QString Capture = qEnvironmentVariable("FOLIO_CUPS_CAPTURE");
    // The environment variable names the capture location; without it the test is skipped.
    if (Capture.isEmpty())
        QSKIP("no test print server with a capture queue (scripts/cups-start.sh)");
    QFETCH(QString, Choice);
    QFETCH(QString, JobOption);
    QFETCH(int, Bin);
    TPrinter Device;
    // indexOf returns a qsizetype, hence the cast to int.
    Device.SetPrinterIndex(int(Device.Printers().indexOf(QStringLiteral("Capture"))));
    TQRPrintDialog D;
    D.SetDialogPrinter(&Device);

    // The user opens the printer's properties, makes the choice there and prints.
    bool Chosen = false;
    // The inner answer is registered before Properties is clicked, because the click blocks inside
    // the properties dialog's loop until that answer closes it. OK is clicked on the print dialog
    // only after that.
    AnswerNextDialog(nullptr, [&](QDialog* Print) {
        // Passing Print as Except stops the still-visible print dialog from being taken for the
        // properties dialog.
        AnswerNextDialog(Print, [&](QDialog* Properties) {
            // The advanced page lists each option of the printer's PPD with its choices.
            auto* Page = Properties->findChild<QWidget*>(QStringLiteral("cupsPropertiesPage"));
            QVERIFY(Page);
            QComboBox* Combo = nullptr;
            // The last combo offering the choice text is used.
            for (auto* C : Page->findChildren<QComboBox*>())
                if (C->findText(Choice) >= 0)
                    Combo = C;
            QVERIFY2(Combo, qPrintable(Choice));
            Combo->setCurrentIndex(Combo->findText(Choice));
            // Chosen is set only after the combo is found. A failed QVERIFY returns early, leaving
            // it false so the check after ShowDialog fails.
            Chosen = true;
            ClickOk(Properties);
        });
        auto* Properties = Print->findChild<QAbstractButton*>(QStringLiteral("properties"));
        QVERIFY(Properties);
        Properties->click();
        ClickOk(Print);
    });
    QVERIFY(D.ShowDialog());
    QVERIFY(Chosen);
    // The choice must land both in the dialog's result and in the device mode the job will use.
    QCOMPARE(D.OutputBin(), Bin);
    QCOMPARE(int(Device.DeviceMode().DefaultSource), Bin);

    // A job printed with the mode the dialog left carries the choice.
    QVERIFY(folio::test::WaitForIdleServer());
    const QStringList Before = folio::test::CapturedDocuments(Capture);
    Device.SetTitle(QStringLiteral("dialog round trip"));
    Device.BeginDoc();
    Device.Canvas()->TextOut(100, 100, QStringLiteral("one page"));
    Device.EndDoc();
    const folio::test::TCapturedJob Job = folio::test::WaitForCapturedJob(Capture, Before);
    QVERIFY2(!Job.Document.isEmpty(), "the capture queue kept no job");
    // The option is split at '=': "InputSlot=Manual" gives the name "InputSlot" and the expected
    // value "Manual".
    const QString Name = JobOption.section(QLatin1Char('='), 0, 0);
    QCOMPARE(Job.Options.value(Name), JobOption.section(QLatin1Char('='), 1));
}

QTEST_MAIN(TestPrintDialog)
#include "test_printdialog.moc"
