// folio-shots: starts the program, takes a picture of the main window, presses "呼叫表一", and once the
// report is built takes pictures of the preview window and of its states: the search dialog and its
// results, the go-to box, Print and Printer setup (without a printer: their message), and a build that
// fails (its table folder missing) with the error box over the empty preview. PNG files in the folder given.
#include "app/application.h"
#include "app/form1.h"
#include "preview/searchdlg.h"
#include "preview/standardpreview.h"
#include "printer/printer.h"
#include "reports/form2.h"
#include "reports/programstart.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>

using namespace folio;

namespace {
// Saves what the screen shows of a window.
bool Grab(QWidget* Window, const QString& Path)
{
    QScreen* Screen = Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
    const QPixmap Shot = Screen->grabWindow(Window->winId());
    const bool Ok = !Shot.isNull() && Shot.save(Path);
    std::fprintf(stderr, "folio-shots: %s %s (%dx%d)\n", Ok ? "wrote" : "could not write", qPrintable(Path),
                 Shot.width(), Shot.height());
    return Ok;
}

// Saves the whole screen (a dialog over its window).
bool GrabScreen(const QString& Path)
{
    const QPixmap Shot = QGuiApplication::primaryScreen()->grabWindow(0);
    const bool Ok = !Shot.isNull() && Shot.save(Path);
    std::fprintf(stderr, "folio-shots: %s %s\n", Ok ? "wrote" : "could not write", qPrintable(Path));
    return Ok;
}

// Runs Answer on the next modal dialog once it is shown and painted; Answer must close it. The returned
// timer waits for the dialog; deleting it gives up waiting (for an action that showed none).
QPointer<QTimer> AnswerModal(std::function<void(QWidget* Dialog)> Answer)
{
    auto* Timer = new QTimer;
    Timer->setInterval(300);
    QObject::connect(Timer, &QTimer::timeout, [Timer, Answer] {
        QWidget* W = QApplication::activeModalWidget();
        if (!W || !W->isVisible())
            return;
        Timer->stop();
        Timer->deleteLater();
        Answer(W);
    });
    Timer->start();
    return Timer;
}

// Gives up waiting for a dialog that did not come.
void StopWaiting(QPointer<QTimer> Timer)
{
    if (Timer && Timer->isActive()) {
        std::fprintf(stderr, "folio-shots: no dialog came up\n");
        delete Timer.data();
    }
}

void Close(QWidget* Dialog)
{
    if (auto* D = qobject_cast<QDialog*>(Dialog))
        D->reject();
    else
        Dialog->close();
}

TQRStandardPreview* OpenPreview()
{
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* P = qobject_cast<TQRStandardPreview*>(W); P && P->isVisible())
            return P;
    return nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    QApplication::setApplicationName(QStringLiteral("folio-app"));
    QApplication::setApplicationDisplayName(QStringLiteral("Folio"));
    const QStringList Args = App.arguments();
    if (Args.size() < 2) {
        std::fprintf(stderr, "usage: folio-shots OUTPUT-DIR [DATA-DIR]\n");
        return 2;
    }
    const QDir Out(Args[1]);
    QDir().mkpath(Out.path());

    TFolioApplication::TOptions Options;
    Options.DefinitionDirectory = TFolioApplication::DefaultShareDirectory();
    Options.DataDirectory = Args.size() > 2 ? Args[2] : TProgramStart::DefaultDataDirectory();
    // The engine started as folio-app starts it, so that the pictures show what the program shows.
    const TProgramStart Engine;

    int Result = 1;
    {
        TFolioApplication Shell(Options);
        TForm1* Main = Shell.MainForm();
        Main->show();
        QElapsedTimer Clock;
        QTimer Watch;
        bool PreviewTaken = false;
        // The button's handler runs the preview in a nested loop; this timer keeps firing inside it.
        QObject::connect(&Watch, &QTimer::timeout, [&] {
            if (Clock.elapsed() > 120000) {
                std::fprintf(stderr, "folio-shots: the preview did not finish in time\n");
                App.exit(1);
                return;
            }
            TQRStandardPreview* Preview = OpenPreview();
            if (!Preview || PreviewTaken || !Preview->AttachedPrinter() ||
                Preview->AttachedPrinter()->OutputState() != TQROutputState::osComplete)
                return;
            PreviewTaken = true;
            QTimer::singleShot(1000, Preview, [&, Preview] {
                Result = Grab(Preview, Out.filePath(QStringLiteral("preview-window.png"))) ? 0 : 1;
                AnswerModal([&](QWidget* D) {
                    Grab(D, Out.filePath(QStringLiteral("search-dialog.png")));
                    auto* Dlg = qobject_cast<TSearchDlg*>(D);
                    Dlg->Edit1->setText(QStringLiteral("TEST1"));
                    Dlg->SpeedButton2->click();
                });
                Preview->FindButtonClick();
                Preview->Tabs->setCurrentIndex(1);
                QApplication::processEvents();
                Grab(Preview, Out.filePath(QStringLiteral("preview-search.png")));
                AnswerModal([&](QWidget* D) {
                    Grab(D, Out.filePath(QStringLiteral("goto-dialog.png")));
                    Close(D);
                });
                Preview->GotoPageButtonClick();
                QPointer<QTimer> Waiting = AnswerModal([&](QWidget* D) {
                    GrabScreen(Out.filePath(QStringLiteral("print.png")));
                    Close(D);
                });
                Preview->PrintClick();
                StopWaiting(Waiting);
                Waiting = AnswerModal([&](QWidget* D) {
                    GrabScreen(Out.filePath(QStringLiteral("printer-setup.png")));
                    Close(D);
                });
                Preview->PrintSetupClick();
                StopWaiting(Waiting);
                Preview->close();
            });
        });
        QTimer::singleShot(1000, Main, [&] {
            if (!Grab(Main, Out.filePath(QStringLiteral("main-window.png"))))
                App.exit(1);
            Clock.start();
            Watch.start(200);
            Main->Button1->click(); // returns once the preview is closed
            Watch.stop();
            // A build that fails: the error box over the preview, then the preview it leaves.
            Form2->SetDatabaseDirectory(QStringLiteral("/nonexistent/tables"));
            AnswerModal([&](QWidget* D) {
                GrabScreen(Out.filePath(QStringLiteral("preview-failed.png")));
                Close(D);
            });
            Main->Button1->click(); // returns once the error box is closed; the preview stays
            QApplication::processEvents();
            if (TQRStandardPreview* Failed = OpenPreview()) {
                Grab(Failed, Out.filePath(QStringLiteral("preview-failed-window.png")));
                Failed->close();
            }
            App.exit(Result);
        });
        Result = App.exec();
    }
    FinalizeEvaluator();
    return Result;
}
