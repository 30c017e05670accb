// The designer on a large definition: opening a definition of 2,000 controls (read, written back for the
// undo record, laid out), and dragging a selection of 200 of them with the mouse: the time of one drag step
// with the repaint it causes (the area the selection covered and covers, painted as the window system
// would ask for it), and undoing and redoing that drag. A plain program (one run is the measurement), on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise. Targets: opening under 300 ms, a drag step
// under 16 ms.
#include "designer/designactions.h"
#include "designer/designdocument.h"
#include "designer/designerwindow.h"
#include "designer/designsurface.h"
#include "engine/band.h"
#include "engine/printable.h"
#include "engine/report.h"
#include "engine/unitbase.h"
#include "expr/environment.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"
#include "reports/registration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QUndoStack>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace folio;

namespace {

// A report of Bands detail-like bands with Per controls each (labels and data fields alternating).
QString LargeDefinition(int Bands, int Per)
{
    QString T =
        QStringLiteral("object Report1: TQRReport\n  Page.PaperSize = Custom\n  Page.Values = (\n"
                       "    100\n    29700\n    100\n    2100\n    100\n    100\n    0)\n  Units = MM\n");
    int N = 0;
    for (int B = 0; B < Bands; ++B) {
        T += QStringLiteral("  object Band%1: TQRBand\n    Size.Values = (\n      1200\n      1900)\n"
                            "    BandType = rbDetail\n")
                 .arg(B + 1);
        for (int C = 0; C < Per; ++C, ++N) {
            const int Col = C % 10, Row = C / 10;
            T +=
                QStringLiteral("    object Label%1: TQRLabel\n      Size.Values = (\n        45\n        %2\n"
                               "        %3\n        170)\n      Caption = 'Label number %1'\n    end\n")
                    .arg(N + 1)
                    .arg(10 + Col * 188)
                    .arg(5 + Row * 115);
        }
        T += QStringLiteral("  end\n");
    }
    return T + QStringLiteral("end\n");
}

// Counts the paints of a widget (to show that each step did repaint).
class TPaintCounter : public QObject
{
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(Watched, Event);
    }
};

double Median(QList<double> V)
{
    std::sort(V.begin(), V.end());
    return V.isEmpty() ? 0 : V[V.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    InitializeEvaluator();
    InitMeasurementSystem();
    RegisterFolioClasses();
    TDesignerWindow::ShowMessage = [](QWidget*, const QString&) {};
    TDesignerWindow::AskSaveChanges = [](QWidget*, const QString&) { return QMessageBox::Discard; };

    const QString Text = LargeDefinition(20, 100);
    QList<double> Opens;
    TDesignerWindow Window;
    TDesignDocument* D = Window.Document();
    for (int I = 0; I < 5; ++I) {
        QElapsedTimer T;
        T.start();
        D->OpenText(Text);
        Opens << T.nsecsElapsed() / 1e6;
    }
    int Controls = 0;
    for (TQRCustomBand* B : D->Report()->BandList())
        Controls += static_cast<int>(B->ChildPrintables().size());
    std::printf("open a definition of %d controls: %.1f ms (median of 5; target under 300 ms)\n", Controls,
                Median(Opens));
    // Its two halves: reading the text into components, and writing them back (which every edit does).
    QList<double> Reads, Writes;
    for (int I = 0; I < 5; ++I) {
        QElapsedTimer T;
        T.start();
        TReader Reader(QStringLiteral("bench"));
        Reader.SetHoldActivation(true);
        std::unique_ptr<TComponent> Root(Reader.Read(Text));
        Reads << T.nsecsElapsed() / 1e6;
        T.restart();
        TWriter().Write(Root.get());
        Writes << T.nsecsElapsed() / 1e6;
    }
    std::printf("  of which reading %.1f ms, writing %.1f ms (medians of 5)\n", Median(Reads),
                Median(Writes));

    Window.resize(1400, 1000);
    Window.show();
    QApplication::processEvents();
    TDesignSurface* S = Window.Surface();
    // 200 controls of the first bands, selected as a rubber band would.
    QList<TComponent*> Selection;
    for (TQRCustomBand* B : D->Report()->BandList())
        for (TQRPrintable* P : B->ChildPrintables())
            if (Selection.size() < 200)
                Selection << P;
    D->SetSelection(Selection);
    S->repaint();
    const QPoint From = S->WidgetRect(Selection.first()).center();
    const auto Send = [S](QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons) {
        QMouseEvent E(Type, At, S->mapToGlobal(At), Qt::LeftButton, Buttons, Qt::NoModifier);
        QApplication::sendEvent(S, &E);
    };
    TPaintCounter Counter;
    S->installEventFilter(&Counter);
    Send(QEvent::MouseButtonPress, From, Qt::LeftButton);
    QList<double> Steps;
    for (int I = 1; I <= 60; ++I) {
        QElapsedTimer T;
        T.start();
        Send(QEvent::MouseMove, From + QPoint(I * 3, I), Qt::LeftButton);
        // The paint the step asked for, now rather than at the next turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        Steps << T.nsecsElapsed() / 1e6;
    }
    const int StepPaints = Counter.Paints;
    Send(QEvent::MouseButtonRelease, From + QPoint(180, 60), Qt::NoButton);
    std::printf("drag %lld selected controls: %.2f ms a step with its repaint (median of 60; worst %.2f ms; "
                "%d paints; target under 16 ms)\n",
                static_cast<long long>(Selection.size()), Median(Steps),
                *std::max_element(Steps.begin(), Steps.end()), StepPaints);
    QList<double> Full;
    for (int I = 0; I < 10; ++I) {
        QElapsedTimer T;
        T.start();
        S->repaint();
        Full << T.nsecsElapsed() / 1e6;
    }
    std::printf("repaint the whole visible page with the selection: %.2f ms (median of 10)\n", Median(Full));
    QElapsedTimer T;
    T.start();
    D->UndoStack()->undo();
    const double Undo = T.nsecsElapsed() / 1e6;
    T.restart();
    D->UndoStack()->redo();
    std::printf("undo the drag: %.1f ms; redo it: %.1f ms\n", Undo, T.nsecsElapsed() / 1e6);
    // An edit of its own (an arrow key on the 200): the definition written, the values checked both ways.
    TDesignActions Actions(D);
    T.restart();
    Actions.MoveBy(10, 0);
    std::printf("move the 200 by an arrow-key step: %.1f ms\n", T.nsecsElapsed() / 1e6);
    Window.close();
    return 0;
}
