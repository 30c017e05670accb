// The preview window's states beyond the happy path: a window without pages (a build that failed or has
// not produced one yet), Print without any printer, the search results after a load, the folder the file
// dialogs open in, and the buttons of the search dialog beside those of the other dialogs.

#include "../support/answerdialogs.h"
#include "engine/report.h"
#include "expr/environment.h"
#include "platform/core/errors.h"
#include "platform/printing/printer.h"
#include "preview/searchdlg.h"
#include "preview/standardpreview.h"
#include "preview/standardpreviewinterface.h"
#include "preview/thumbgrid.h"
#include "support_printer.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace folio;
using namespace folio::test;

namespace {

// A system without any printer.
class TNoPrinter : public TPrinter
{
protected:
    QStringList SystemPrinters() const override { return {}; }
    QString SystemDefaultPrinter() const override { return QString(); }
};

// A window over Printer, laid out at a fixed size, as the standard preview interface opens it.
std::unique_ptr<TQRStandardPreview> OpenWindow(TQRPrinter* Printer)
{
    auto W = std::make_unique<TQRStandardPreview>(nullptr, Printer);
    W->setAttribute(Qt::WA_DeleteOnClose, false);
    W->setWindowState(Qt::WindowNoState);
    W->resize(833, 601);
    W->show();
    W->UpdateStatus();
    QCoreApplication::processEvents();
    return W;
}

// The window shows nothing to act on and no count of pages that do not exist.
void VerifyNothingToActOn(TQRStandardPreview* W)
{
    QCOMPARE(W->StatusPanels[1]->text(), QString());
    QCOMPARE(W->StatusPanels[0]->text(), QString());
    QVERIFY(!W->SaveReport->isEnabled());
    QVERIFY(!W->Print->isEnabled());
    QVERIFY(!W->FindButton->isEnabled());
    QVERIFY(W->ThumbGrid->isHidden());
}

// Picks Path in the next file dialog and says which folder the dialog opened in.
void AnswerFileDialog(const QString& Path, QString* OpenedIn = nullptr, QStringList* Filters = nullptr)
{
    AnswerNext<QFileDialog>([=](QFileDialog* Dlg) {
        if (OpenedIn)
            *OpenedIn = Dlg->directory().absolutePath();
        if (Filters)
            *Filters = Dlg->nameFilters();
        PickFile(Dlg, Path);
        static_cast<QDialog*>(Dlg)->accept();
    });
}

// The text of the next message box, which is then closed.
void AnswerMessage(QString* Text)
{
    AnswerNext<QMessageBox>([=](QMessageBox* Box) {
        *Text = Box->text();
        Box->accept();
    });
}

// Whether nothing is drawn between the left edge of Box and Label at the label's middle: no frame line
// that would make the label look like an input box.
bool NoFrameBeside(QWidget* Box, QWidget* Label)
{
    const QImage Img = Box->grab().toImage();
    const int Y = Label->geometry().center().y();
    for (int X = 1; X < Label->x(); ++X)
        if (Img.pixel(X, Y) != Img.pixel(0, Y))
            return false;
    return Label->x() > 1;
}

} // namespace

class TestPreviewStates : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase()
    {
        InstallStandInPrinters();
        InitializeEvaluator();
        RegisterPreviewClasses();
    }
    void cleanupTestCase() { FinalizeEvaluator(); }
    void cleanup()
    {
        InstallStandInPrinters();
        SetPagesFromFile(false);
    }

    // Until a page exists (a build not started, or one that ended without pages) the window offers
    // nothing to act on; the first page brings the count and the buttons.
    void WithoutPagesNothingToActOn_data()
    {
        QTest::addColumn<bool>("Ended");
        QTest::newRow("before the build made a page") << false;
        QTest::newRow("a build that ended without pages") << true;
    }
    void WithoutPagesNothingToActOn()
    {
        QFETCH(bool, Ended);
        auto Printer = MakePrinter(0, false);
        auto W = OpenWindow(Printer.get());
        if (Ended)
            Printer->CloseOutput();
        DeliverMessages();
        VerifyNothingToActOn(W.get());
        if (Ended) {
            // Loading a saved file is still possible.
            QVERIFY(W->LoadReport->isEnabled());
            W->close();
            return;
        }
        AddPage(*Printer);
        AddPage(*Printer);
        DeliverMessages();
        QCOMPARE(W->StatusPanels[1]->text(), QStringLiteral("Page 1 of 2"));
        QVERIFY(W->SaveReport->isEnabled());
        QVERIFY(W->FindButton->isEnabled());
        QVERIFY(!W->ThumbGrid->isHidden());
        QVERIFY(!W->Print->isEnabled()); // not before the run is complete
        Printer->CloseOutput();
        DeliverMessages();
        QVERIFY(W->Print->isEnabled());
        W->close();
    }

    // A build that fails before its first page (its table cannot be opened) leaves the window empty: the
    // error the caller shows is the only word.
    void FailedBuildLeavesTheWindowEmpty()
    {
        TQRReport Report;
        Report.SetOnBeforePrint([](TQRCustomReport*, bool&) {
            throw EPlatformError(QStringLiteral("d:/user/vemb/98/WHZZ.DBF"),
                                 QStringLiteral("the database directory d:/user/vemb/98 does not exist"));
        });
        QVERIFY_THROWS_EXCEPTION(EPlatformError, Report.RunPreview());
        TQRStandardPreview* W = nullptr;
        for (QWidget* Top : QApplication::topLevelWidgets())
            if (auto* P = qobject_cast<TQRStandardPreview*>(Top); P && P->isVisible())
                W = P;
        QVERIFY(W);
        QCoreApplication::processEvents();
        VerifyNothingToActOn(W);
        W->close();
        QCoreApplication::processEvents();
    }

    // Without any printer Print says what Printer setup says, rather than nothing.
    void PrintWithoutAPrinterSaysWhatSetupSays()
    {
        SetSharedPrinter(std::make_unique<TNoPrinter>());
        SetPrinterFactory([] { return std::make_unique<TNoPrinter>(); });
        TQRReport Report;
        TQRPrinter Printer(&Report);
        Printer.OpenOutput();
        AddPage(Printer);
        Printer.CloseOutput();
        auto W = OpenWindow(&Printer);
        QVERIFY(W->Print->isEnabled());
        QString FromSetup, FromPrint;
        AnswerMessage(&FromSetup);
        W->PrintSetupClick();
        AnswerMessage(&FromPrint);
        W->PrintClick();
        QVERIFY2(!FromSetup.isEmpty(), "Printer setup says why it cannot run");
        QCOMPARE(FromPrint, FromSetup);
        W->close();
    }

    // The results of a search belong to the pages searched: loading other pages clears them. The text
    // searched for is shown under a heading, not in a frame that looks like an input box.
    void LoadClearsTheSearchResults()
    {
        auto Printer = MakePrinter(3);
        const QString Saved = FDir.filePath(QStringLiteral("three.QRP"));
        Printer->SaveReportFile(Saved);
        auto W = OpenWindow(Printer.get());
        AnswerNext<TSearchDlg>([](TSearchDlg* Dlg) {
            Dlg->Edit1->setText(PageLine(2, 1));
            Dlg->SpeedButton2->click();
        });
        W->FindButtonClick();
        QCOMPARE(W->SearchResultBox->count(), 1);
        QCOMPARE(W->SearchTextLabel->text(), PageLine(2, 1));
        QVERIFY(NoFrameBeside(W->GroupBox1, W->SearchTextLabel));
        AnswerFileDialog(Saved);
        W->LoadClick();
        QCOMPARE(W->StatusPanels[1]->text(), QStringLiteral("Page 1 of 3"));
        QCOMPARE(W->SearchResultBox->count(), 0);
        QVERIFY(!W->SearchResultBox->isEnabled());
        QCOMPARE(W->SearchTextLabel->text(), QString());
        QVERIFY(W->FindButton->isEnabled()); // the loaded pages can be searched
        W->close();
    }

    // The save and load dialogs open in the folder last chosen in either; the load dialog keeps its
    // file type text.
    void FileDialogsRememberTheLastFolder()
    {
        auto Printer = MakePrinter(2);
        auto W = OpenWindow(Printer.get());
        const QString First = FDir.filePath(QStringLiteral("first")),
                      Second = FDir.filePath(QStringLiteral("second"));
        QVERIFY(QDir().mkpath(First) && QDir().mkpath(Second));
        AnswerFileDialog(First + QStringLiteral("/a.QRP"));
        W->SaveClick();
        QVERIFY(QFileInfo::exists(First + QStringLiteral("/a.QRP")));
        QVERIFY(QFile::copy(First + QStringLiteral("/a.QRP"), Second + QStringLiteral("/b.QRP")));
        QString OpenedIn;
        QStringList Filters;
        AnswerFileDialog(Second + QStringLiteral("/b.QRP"), &OpenedIn, &Filters);
        W->LoadClick();
        QCOMPARE(OpenedIn, QFileInfo(First).absoluteFilePath());
        QCOMPARE(Filters, QStringList{QStringLiteral("Report file (*.QRP)")});
        W->close();
        // Another window's dialog opens where the load was made.
        auto Again = MakePrinter(1);
        auto W2 = OpenWindow(Again.get());
        AnswerFileDialog(Second + QStringLiteral("/c.QRP"), &OpenedIn);
        W2->SaveClick();
        QCOMPARE(OpenedIn, QFileInfo(Second).absoluteFilePath());
        W2->close();
    }

    // The search dialog's buttons are the platform's push buttons, with pictures where the message and
    // input boxes have them.
    void SearchDialogButtonsMatchTheOtherDialogs()
    {
        TSearchDlg Search;
        QInputDialog Input;
        Input.setInputMode(QInputDialog::TextInput);
        Input.show(); // the box makes its buttons when shown
        const QList<QPushButton*> Others = Input.findChildren<QPushButton*>();
        QVERIFY(!Others.isEmpty());
        for (QPushButton* Mine : {Search.SpeedButton1, Search.SpeedButton2}) {
            QVERIFY(!Mine->isFlat());
            QCOMPARE(Mine->icon().isNull(), Others.first()->icon().isNull());
            QCOMPARE(Mine->iconSize(), Others.first()->iconSize());
        }
        Input.hide();
    }
};

QTEST_MAIN(TestPreviewStates)
#include "test_previewstates.moc"
