// The designer on a large definition: opening a definition of 2,000 controls (read, written back for the
// undo record, laid out), and dragging a selection of 200 of them with the mouse: the time of one drag step
// with the repaint it causes. A plain program (one run is the measurement), on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise. Targets: opening under 300 ms, a drag step under 16 ms.
#include "designer/designdocument.h"
#include "designer/designerwindow.h"
#include "designer/designsurface.h"
#include "engine/band.h"
#include "engine/printable.h"
#include "engine/report.h"
#include "engine/unitbase.h"
#include "expr/environment.h"
#include "reports/registration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <algorithm>
#include <cstdio>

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
    Send(QEvent::MouseButtonPress, From, Qt::LeftButton);
    QList<double> Steps;
    for (int I = 1; I <= 60; ++I) {
        QElapsedTimer T;
        T.start();
        Send(QEvent::MouseMove, From + QPoint(I * 3, I), Qt::LeftButton);
        S->repaint(); // the paint the step asked for, now rather than at the next turn of the loop
        Steps << T.nsecsElapsed() / 1e6;
    }
    Send(QEvent::MouseButtonRelease, From + QPoint(180, 60), Qt::NoButton);
    std::printf("drag %lld selected controls: %.2f ms a step with its repaint (median of 60; worst %.2f ms; "
                "target under 16 ms)\n",
                static_cast<long long>(Selection.size()), Median(Steps),
                *std::max_element(Steps.begin(), Steps.end()));
    QElapsedTimer T;
    T.start();
    D->UndoStack()->undo();
    std::printf("undo the drag (the definition read again): %.1f ms\n", T.nsecsElapsed() / 1e6);
    Window.close();
    return 0;
}
