// The program as the user meets it, over the shipped definitions and sample tables: the first button
// builds report 1 into a preview, which searches, saves, exports, loads and prints the pages; closing the
// main window while a preview is open ends the program. The printing case needs the CUPS server with its
// PDF queue that scripts/cups-start.sh starts (FOLIO_CUPS_OUT) and reads the PDF back with pdfinfo.
#include "../support/answerdialogs.h"
#include "../support/pdfqueue.h"
#include "app/application.h"
#include "app/form1.h"
#include "engine/report.h"
#include "export/exportfilter.h"
#include "expr/environment.h"
#include "platform/core/termination.h"
#include "platform/data/dataset.h"
#include "preview/searchdlg.h"
#include "preview/standardpreview.h"
#include "printer/printer.h"
#include "reports/form2.h"
#include "reports/programstart.h"
#include "reports/registration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace folio;
using namespace folio::test;

namespace {

constexpr int RowsPerPage = 25; // heading and 25 detail rows fill an A4 page of report 1

// Picks a file and one of the file types in the next file dialog.
void AnswerFileDialog(const QString& Path, const QString& NameFilter = QString(),
                      QStringList* Offered = nullptr)
{
    AnswerNext<QFileDialog>([=](QFileDialog* Dlg) {
        if (Offered)
            *Offered = Dlg->nameFilters();
        if (!NameFilter.isEmpty()) {
            // As the user picks it in the file-type box.
            Dlg->selectNameFilter(NameFilter);
            if (auto* Types = Dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                Q_EMIT Types->textActivated(Types->currentText());
        }
        PickFile(Dlg, Path);
        static_cast<QDialog*>(Dlg)->accept();
    });
}

TQRStandardPreview* OpenPreview()
{
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* P = qobject_cast<TQRStandardPreview*>(W); P && P->isVisible())
            return P;
    return nullptr;
}

// While a button handler waits in its preview, runs Body once the preview's build is complete, then closes
// the preview so that the handler returns. A build that does not finish within two minutes fails the test.
void WhenPreviewComplete(std::function<void(TQRStandardPreview*)> Body)
{
    auto* Timer = new QTimer;
    auto* Clock = new QElapsedTimer;
    Clock->start();
    Timer->setInterval(10);
    QObject::connect(Timer, &QTimer::timeout, [=] {
        TQRStandardPreview* W = OpenPreview();
        const bool Complete =
            W && W->AttachedPrinter() && W->AttachedPrinter()->OutputState() == TQROutputState::osComplete;
        if (!Complete && Clock->elapsed() < 120000)
            return;
        Timer->stop();
        Timer->deleteLater();
        delete Clock;
        if (Complete)
            Body(W);
        else
            QTest::qFail("the preview's build did not complete", __FILE__, __LINE__);
        if (auto* R = qobject_cast<TQRCustomReport*>(Form2->Report()); R && !R->Idle())
            R->RequestCancel();
        if (W)
            W->close();
    });
    Timer->start();
}

QStringList Items(const QListWidget* Box)
{
    QStringList Out;
    for (int I = 0; I < Box->count(); ++I)
        Out << Box->item(I)->text();
    return Out;
}

int PdfPageCount(const QString& Path)
{
    const QString Info = Tool(QStringLiteral("pdfinfo"), {Path});
    const QRegularExpressionMatch M =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(Info);
    return M.hasMatch() ? M.captured(1).toInt() : -1;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QString FSaved;     // the report file the first case saves
    QStringList FMarks; // the MARK text of every record of the sample WHZZ.DBF, in order
    std::unique_ptr<TFolioApplication> FApp;

    TFolioApplication::TOptions Options() const
    {
        return {TFolioApplication::DefaultShareDirectory(), TProgramStart::DefaultDataDirectory()};
    }

    int ExpectedPages() const
    {
        return qMax(1, (static_cast<int>(FMarks.size()) + RowsPerPage - 1) / RowsPerPage);
    }

    // The result list a search for Word should give: the pages whose rows hold it.
    QStringList PagesHolding(const QString& Word) const
    {
        QStringList Out;
        for (int Page = 1; Page <= ExpectedPages(); ++Page)
            for (int Row = (Page - 1) * RowsPerPage; Row < qMin<int>(Page * RowsPerPage, FMarks.size());
                 ++Row)
                if (FMarks[Row].contains(Word)) {
                    Out << QStringLiteral("Page %1").arg(Page);
                    break;
                }
        return Out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        InitializeEvaluator();
        RegisterExportFilters();
        RegisterFolioClasses();
        TQRCustomReport::SetPumpInterval(5);
        FApp = std::make_unique<TFolioApplication>(Options());
        FApp->MainForm()->show();
        // The sample's remarks, read through the report's own table.
        TDataSet* T = Form2->Table();
        QVERIFY(T);
        T->SetActive(true);
        for (T->First(); !T->Eof(); T->Next())
            FMarks << T->FieldByName(QStringLiteral("MARK"))->DisplayText();
        T->SetActive(false);
        QVERIFY2(FMarks.size() > RowsPerPage, "the sample table should fill more than one page");
        FSaved = FDir.filePath(QStringLiteral("report1.QRP"));
    }

    void cleanupTestCase()
    {
        FApp.reset();
        FinalizeEvaluator();
    }

    void cleanup() { SetPagesFromFile(false); }

    void buttonBuildsSearchesSavesAndLoads();
    void saveDialogExportsThroughTheFilters_data();
    void saveDialogExportsThroughTheFilters();
    void loadedFilePrintsToThePdfQueue();
    // Last: it ends the program's event loop.
    void closingMainWindowEndsTheProgram_data();
    void closingMainWindowEndsTheProgram();
};

void TestEndToEnd::buttonBuildsSearchesSavesAndLoads()
{
    const QString Word = FMarks.at(RowsPerPage + 1).left(3); // a word of a row on page 2
    const QStringList Expected = PagesHolding(Word);
    QVERIFY(Expected.contains(QStringLiteral("Page 2")));
    bool Ran = false;
    WhenPreviewComplete([&](TQRStandardPreview* W) {
        Ran = true;
        // The table is open while the preview shows; the window opens maximised over the report's size.
        QVERIFY(Form2->Table()->Active());
        QVERIFY(W->windowState() & Qt::WindowMaximized);
        QCOMPARE(W->frameGeometry().size(), W->screen()->availableGeometry().size());
        QCOMPARE(W->ZoomToWidth->isChecked(), true);
        QCOMPARE(W->StatusPanels[1]->text(), QStringLiteral("Page 1 of %1").arg(ExpectedPages()));
        QVERIFY(W->QRPreview->PageImage()->HasPage());

        // Search: the pages whose remarks hold the word, then a word that no page holds.
        AnswerNext<TSearchDlg>([&](TSearchDlg* Dlg) {
            Dlg->Edit1->setText(Word);
            Dlg->SpeedButton2->click();
        });
        W->FindButton->trigger();
        QCOMPARE(Items(W->SearchResultBox), Expected);
        W->SearchResultBox->setCurrentRow(Expected.indexOf(QStringLiteral("Page 2")));
        W->SearchResultBoxClick();
        QCOMPARE(W->QRPreview->PageNumber(), 2);
        AnswerNext<TSearchDlg>([&](TSearchDlg* Dlg) {
            Dlg->Edit1->setText(QStringLiteral("\u4E0D\u5B58\u5728")); // "does not exist"
            Dlg->SpeedButton2->click();
        });
        W->FindButton->trigger();
        QCOMPARE(Items(W->SearchResultBox), QStringList{QStringLiteral("No matching text")});

        // Save the prepared pages as a report file.
        AnswerFileDialog(FSaved);
        W->SaveReport->trigger();
        QVERIFY(QFileInfo(FSaved).size() > 0);

        // Restored, the window takes the report's preview size.
        W->setWindowState(Qt::WindowNoState);
        QCOMPARE(W->size(), QSize(500, 500));
    });
    FApp->MainForm()->Button1->click();
    QVERIFY(Ran);
    QVERIFY(!Form2->Table()->Active());
    if (QTest::currentTestFailed())
        return;

    // A fresh preview of a second press loads the file: the saved pages replace the built ones.
    Ran = false;
    WhenPreviewComplete([&](TQRStandardPreview* W) {
        Ran = true;
        W->GoToPage(3);
        AnswerFileDialog(FSaved);
        W->LoadReport->trigger();
        QVERIFY(PagesFromFile());
        QCOMPARE(W->AttachedPrinter()->PagesProduced(), ExpectedPages());
        QCOMPARE(W->StatusPanels[1]->text(), QStringLiteral("Page 1 of %1").arg(ExpectedPages()));
        QCOMPARE(W->StatusPanels[2]->text(), FSaved);
        QVERIFY(!W->SaveReport->isVisible());
        AnswerNext<TSearchDlg>([&](TSearchDlg* Dlg) {
            Dlg->Edit1->setText(Word);
            Dlg->SpeedButton2->click();
        });
        W->FindButton->trigger();
        QCOMPARE(Items(W->SearchResultBox), Expected);
    });
    FApp->MainForm()->Button1->click();
    QVERIFY(Ran);
    QVERIFY(!Form2->Table()->Active());
}

void TestEndToEnd::saveDialogExportsThroughTheFilters_data()
{
    QTest::addColumn<QString>("NameFilter");
    QTest::addColumn<QString>("FileName");
    QTest::addColumn<QByteArray>("Start"); // how the written file begins, or a text it holds
    QTest::newRow("report file") << "Report file(*.QRP)"
                                 << "pages.QRP" << QByteArray();
    QTest::newRow("PDF, the extension added") << "PDF document (*.pdf)"
                                              << "pages" << QByteArray("%PDF-");
    QTest::newRow("text") << "Text file (*.txt)"
                          << "pages.txt" << QByteArray("TEST1");
}

void TestEndToEnd::saveDialogExportsThroughTheFilters()
{
    QFETCH(QString, NameFilter);
    QFETCH(QString, FileName);
    QFETCH(QByteArray, Start);
    QTemporaryDir Dir;
    QStringList Offered;
    QString Written;
    WhenPreviewComplete([&](TQRStandardPreview* W) {
        AnswerFileDialog(Dir.filePath(FileName), NameFilter, &Offered);
        W->SaveReport->trigger();
        const QStringList Files = QDir(Dir.path()).entryList(QDir::Files);
        QCOMPARE(Files.size(), 1);
        Written = Dir.filePath(Files.first());
    });
    FApp->MainForm()->Button1->click();
    // The report file first, then every registered export filter.
    QCOMPARE(Offered, QStringList({"Report file(*.QRP)", "PDF document (*.pdf)", "PNG images (*.png)",
                                   "Text file (*.txt)", "CSV file of the detail rows (*.csv)"}));
    QVERIFY(!Written.isEmpty());
    QFile F(Written);
    QVERIFY(F.open(QIODevice::ReadOnly));
    const QByteArray Head = F.read(64).trimmed();
    if (Start.isEmpty()) {
        // A report file is what the preview loads again.
        TQRPrinter P;
        P.LoadSavedReport(Written);
        QCOMPARE(P.PagesProduced(), ExpectedPages());
    } else {
        QVERIFY2(Head.startsWith(Start) || (Start == "TEST1" && (Head + F.readAll()).contains(Start)),
                 Head.constData());
    }
    if (NameFilter.startsWith(QLatin1String("PDF"))) {
        QVERIFY(Written.endsWith(QLatin1String(".pdf")));
        if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QCOMPARE(PdfPageCount(Written), ExpectedPages());
    }
    SetPagesFromFile(false);
}

void TestEndToEnd::loadedFilePrintsToThePdfQueue()
{
    const QString Out = qEnvironmentVariable("FOLIO_CUPS_OUT");
    if (Out.isEmpty())
        QSKIP("no CUPS server with a PDF queue (scripts/cups-start.sh)");
    if (!QFileInfo::exists(FSaved)) {
        // Run alone: save the pages first, as the first case does.
        WhenPreviewComplete([&](TQRStandardPreview* W) {
            AnswerFileDialog(FSaved);
            W->SaveReport->trigger();
        });
        FApp->MainForm()->Button1->click();
    }
    QVERIFY(QFileInfo(FSaved).size() > 0);
    const QStringList Before = QDir(Out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    bool Ran = false;
    WhenPreviewComplete([&](TQRStandardPreview* W) {
        Ran = true;
        AnswerFileDialog(FSaved);
        W->LoadReport->trigger();
        QVERIFY(W->Print->isEnabled());
        // Pages from a file print as they are stored.
        W->Print->trigger();
    });
    FApp->MainForm()->Button1->click();
    QVERIFY(Ran);
    const QString Pdf = WaitForNewPdf(Out, Before);
    QVERIFY2(!Pdf.isEmpty(), "the PDF queue wrote no file");
    QCOMPARE(PdfPageCount(Pdf), ExpectedPages());
}

void TestEndToEnd::closingMainWindowEndsTheProgram_data()
{
    QTest::addColumn<bool>("WhileBuilding");
    QTest::newRow("build complete") << false;
    QTest::newRow("build still running") << true;
}

void TestEndToEnd::closingMainWindowEndsTheProgram()
{
    QFETCH(bool, WhileBuilding);
    ResetApplicationTermination();
    auto* Report = qobject_cast<TQRCustomReport*>(Form2->Report());
    QVERIFY(Report);
    // A build of many pages, so that the main window can close while it runs.
    if (WhileBuilding)
        Report->SetOnEndPage([](TQRCustomReport*) { QThread::msleep(150); });
    bool Closed = false;
    auto* Timer = new QTimer(this);
    Timer->setInterval(10);
    connect(Timer, &QTimer::timeout, [&] {
        TQRStandardPreview* W = OpenPreview();
        if (!W || !W->AttachedPrinter() || W->AttachedPrinter()->PagesProduced() < 2)
            return;
        const bool Running = W->AttachedPrinter()->OutputState() == TQROutputState::osRunning;
        if (Running != WhileBuilding)
            return;
        Timer->stop();
        Closed = true;
        FApp->MainForm()->close();
    });
    Timer->start();
    // The program's event loop: the button is pressed from it, and it must end when the main window closes.
    QTimer::singleShot(0, FApp->MainForm()->Button1, &QPushButton::click);
    QTimer Watchdog;
    Watchdog.setSingleShot(true);
    connect(&Watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    Watchdog.start(60000);
    const int Rc = QCoreApplication::exec();
    Watchdog.stop();
    delete Timer;
    Report->SetOnEndPage(nullptr);
    QVERIFY(Closed);
    QCOMPARE(Rc, 0);
    QVERIFY(ApplicationTerminated());
    // The button handler returned and closed the table; the report is idle again.
    QVERIFY(!Form2->Table()->Active());
    QVERIFY(Report->Idle());
    // The preview that was left open goes with the program's windows.
    QPointer<TQRStandardPreview> Left = OpenPreview();
    QVERIFY(Left);
    FApp.reset();
    QVERIFY(!Left);
    ResetApplicationTermination();
    FApp = std::make_unique<TFolioApplication>(Options());
}

QTEST_MAIN(TestEndToEnd)
#include "test_endtoend.moc"
