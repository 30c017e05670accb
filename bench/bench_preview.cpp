// The preview of report definition 1 over a generated WHZZ.DBF of 1,000,000 records (or the count given as
// the first argument), from a click on the main window's first button: the time from the click to the first
// page painted while the build goes on, the build's end, and once it is done the time from a Next page click
// to the next page painted, at the start, the middle and the end of the report. A plain program: one run is
// the measurement. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "app/application.h"
#include "app/form1.h"
#include "engine/report.h"
#include "expr/environment.h"
#include "preview/previewimage.h"
#include "preview/standardpreview.h"
#include "printer/printer.h"
#include "report1table.h"
#include "reports/form2.h"
#include "reports/registration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

using namespace folio;

namespace {

// CPU time of the process so far: on a busy machine the wall clock also counts other programs' turns.
qint64 CpuNs()
{
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return T.tv_sec * 1000000000LL + T.tv_nsec;
}

// Notes when a preview's page image has painted a page: the page number and the time on the clock.
class TPaintWatch : public QObject
{
public:
    explicit TPaintWatch(const QElapsedTimer& Clock) : FClock(Clock) {}
    int PaintedPage = 0;
    qint64 PaintedAt = -1;
    qint64 PaintedCpu = -1;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Image = Event->type() == QEvent::Paint ? qobject_cast<TQRPreviewImage*>(Watched) : nullptr;
        if (!Image || !Image->HasPage())
            return false;
        // Paint first, so that the time includes drawing the page.
        static_cast<QObject*>(Image)->event(Event);
        PaintedPage = Image->PageNumber();
        PaintedAt = FClock.nsecsElapsed();
        PaintedCpu = CpuNs();
        return true;
    }

private:
    const QElapsedTimer& FClock;
};

TQRStandardPreview* OpenPreview()
{
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* P = qobject_cast<TQRStandardPreview*>(W); P && P->isVisible())
            return P;
    return nullptr;
}

double Ms(qint64 Ns)
{
    return Ns / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const int Records = argc > 1 ? std::max(1, atoi(argv[1])) : 1000000;
    InitializeEvaluator();
    RegisterFolioClasses();
    // As the program does (main.cpp).
    TQRCustomReport::SetPumpInterval(5);

    QTemporaryDir Dir;
    QElapsedTimer Clock;
    Clock.start();
    bench::WriteReport1Table(Dir.filePath(QStringLiteral("WHZZ.DBF")), Records);
    std::printf("write table            %9d records  %9.2f s\n", Records, Clock.nsecsElapsed() / 1e9);

    // The program's windows over the generated table; the main window is on screen before the click.
    TFolioApplication Shell({QStringLiteral(FOLIO_SOURCE_DIR "/src/reports"), Dir.path()});
    TForm1* Main = Shell.MainForm();
    Main->show();
    QElapsedTimer Settle;
    Settle.start();
    while (Settle.elapsed() < 300)
        QCoreApplication::processEvents();
    if (!qobject_cast<TQRCustomReport*>(Form2->Report())) {
        std::fprintf(stderr, "bench_preview: the definition holds no report\n");
        return 1;
    }

    TPaintWatch Watch(Clock);
    App.installEventFilter(&Watch);
    qint64 ClickCpu = 0, FirstPaintCpu = -1, WindowOpen = -1, FirstPaint = -1, FirstAvailable = -1,
           BuildDone = -1;
    int PagesAtFirstPaint = 0;
    struct TStep
    {
        int From;
        qint64 Ns;
    };
    QList<TStep> Steps;
    bool Failed = false;

    // Everything after the click runs from this timer, inside the event loop RunPreview waits in.
    QTimer Driver;
    Driver.setInterval(0);
    QObject::connect(&Driver, &QTimer::timeout, [&] {
        TQRStandardPreview* W = OpenPreview();
        TQRPrinter* P = W ? W->AttachedPrinter() : nullptr;
        if (!P)
            return;
        if (WindowOpen < 0)
            WindowOpen = Clock.nsecsElapsed();
        if (FirstAvailable < 0 && P->PagesProduced() >= 1)
            FirstAvailable = Clock.nsecsElapsed();
        if (FirstPaint < 0 && Watch.PaintedPage == 1) {
            FirstPaint = Watch.PaintedAt;
            FirstPaintCpu = Watch.PaintedCpu - ClickCpu;
            PagesAtFirstPaint = P->PagesProduced();
        }
        if (P->OutputState() != TQROutputState::osComplete)
            return;
        Driver.stop();
        BuildDone = Clock.nsecsElapsed();
        const int Last = P->PagesProduced();
        for (int From : {1, Last / 2, Last - 1}) {
            if (From < 1 || From >= Last)
                continue;
            W->GoToPage(From);
            QCoreApplication::processEvents();
            Watch.PaintedPage = 0;
            const qint64 Start = Clock.nsecsElapsed();
            W->nextPage->trigger();
            QElapsedTimer Limit;
            Limit.start();
            while (Watch.PaintedPage != From + 1 && Limit.elapsed() < 10000)
                QCoreApplication::processEvents();
            if (Watch.PaintedPage != From + 1) {
                std::fprintf(stderr, "bench_preview: page %d was not painted\n", From + 1);
                Failed = true;
                break;
            }
            Steps.append({From, Watch.PaintedAt - Start});
        }
        W->close();
    });

    Clock.restart();
    ClickCpu = CpuNs();
    Driver.start();
    Main->Button1->click(); // returns once the preview is closed
    Driver.stop();

    if (FirstPaint < 0 || BuildDone < 0) {
        std::fprintf(stderr, "bench_preview: the preview showed no page\n");
        return 1;
    }
    std::printf("preview window open    %9.1f ms\n", Ms(WindowOpen));
    std::printf("first page stored      %9.1f ms\n", Ms(FirstAvailable));
    std::printf("first page painted     %9.1f ms  (CPU %.1f ms; %d pages stored by then)\n", Ms(FirstPaint),
                Ms(FirstPaintCpu), PagesAtFirstPaint);
    std::printf("build complete         %9.2f s\n", BuildDone / 1e9);
    for (const TStep& S : Steps)
        std::printf("next page %6d->%-6d %9.2f ms\n", S.From, S.From + 1, Ms(S.Ns));
    return Failed ? 1 : 0;
}
