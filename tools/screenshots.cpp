// folio-shots: starts the program, takes a picture of the main window, presses "呼叫表一", and once the
// report is built takes a picture of the preview window; both as PNG files in the folder given.
#include "app/application.h"
#include "app/form1.h"
#include "engine/unitbase.h"
#include "expr/environment.h"
#include "preview/standardpreview.h"
#include "printer/printer.h"
#include "reports/registration.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>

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
    Options.DataDirectory = Args.size() > 2 ? Args[2] : TFolioApplication::DefaultDataDirectory();
    InitializeEvaluator();
    InitMeasurementSystem();
    RegisterFolioClasses();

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
            App.exit(Result);
        });
        Result = App.exec();
    }
    FinalizeEvaluator();
    return Result;
}
