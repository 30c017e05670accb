// TQRBasePanel: zoom passing, run start and end for printables, the design grid.
#include "engine/basepanel.h"

#include "engine/printable.h"
#include "platform/graphics/paintercanvas.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace folio {

// Both palettes keep solid major grid lines and a 6-point "Small Fonts" label. The deep-colour one
// also draws solid minor lines and dotted margin and band outlines in fixed colour values. The
// other draws dotted minor lines in silver, dashed grey margin lines and solid grey band outlines.
TQRDesignPalette DesignPaletteFor(bool DeepColor)
{
    if (DeepColor)
        return {
            TPen::psSolid, TPen::psSolid, 0xF9F9F9,    0xF0F0F0, QStringLiteral("Small Fonts"), 6, 0x707070,
            TPen::psDot,   0xFF8080,      TPen::psDot, 0x606060};
    return {TPen::psDot,  TPen::psSolid, clSilver,      clSilver, QStringLiteral("Small Fonts"), 6, clSilver,
            TPen::psDash, clGray,        TPen::psSolid, clGray};
}

const TQRDesignPalette& DesignPalette()
{
    // Chosen on the first call and kept for the rest of the process. Outside a GUI application
    // there is no screen, and the deep-colour palette is used.
    static const TQRDesignPalette Palette = [] {
        const QScreen* S = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                               ? QGuiApplication::primaryScreen()
                               : nullptr;
        return DesignPaletteFor(!S || S->depth() > 8);
    }();
    return Palette;
}

TQRBasePanel::TQRBasePanel(TComponent* AOwner)
    : TComponent(AOwner), FFont(new TFont(this)), FFrame(new TQRFrame(this))
{
    // Any change to the frame asks for a repaint of the panel.
    FFrame->SetOnChange([this] { Invalidate(); });
}

TQRBasePanel::~TQRBasePanel() = default;

void TQRBasePanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    FBounds = QRect(ALeft, ATop, AWidth, AHeight);
}

void TQRBasePanel::SetColor(TColor Value)
{
    FColor = Value;
    Invalidate();
}

QList<QObject*> TQRBasePanel::ChildControls() const
{
    QList<QObject*> R;
    for (QObject* O : children())
        if (qobject_cast<TQRPrintable*>(O) || qobject_cast<TQRBasePanel*>(O))
            R.append(O);
    return R;
}

QList<TQRPrintable*> TQRBasePanel::ChildPrintables() const
{
    // A build asks each band for its controls several times per record: while it runs, the list is
    // kept until the children change. The kept copy of children() shares its data, so any child that
    // comes or goes leaves the panel's own list with other data than the copy.
    const QObjectList& Children = children();
    if (FRunning && FPrintablesValid && FChildrenSeen.constData() == Children.constData() &&
        FChildrenSeen.size() == Children.size())
        return FPrintables;
    QList<TQRPrintable*> R;
    R.reserve(Children.size());
    for (QObject* O : Children)
        if (auto* P = qobject_cast<TQRPrintable*>(O))
            R.append(P);
    // Outside a build, every call rebuilds the list and nothing is kept.
    if (FRunning) {
        FChildrenSeen = Children;
        FPrintables = R;
        FPrintablesValid = true;
    }
    return R;
}

void TQRBasePanel::ForgetChildPrintables()
{
    FPrintablesValid = false;
    FChildrenSeen.clear();
    FPrintables.clear();
}

// A zero zoom keeps the current one. Printables take the zoom through ApplyZoom, and nested panels
// recurse, so every control below this panel ends up at the same zoom.
void TQRBasePanel::SetPanelZoom(int Zoom)
{
    if (Zoom == 0)
        return;
    FPanelZoom = Zoom;
    for (QObject* O : ChildControls()) {
        if (auto* P = qobject_cast<TQRPrintable*>(O))
            P->ApplyZoom(Zoom);
        else if (auto* Panel = qobject_cast<TQRBasePanel*>(O))
            Panel->SetPanelZoom(Zoom);
    }
}

// The kept list is dropped before FRunning is raised, so the first ChildPrintables call of the
// build reads the current children.
void TQRBasePanel::BeginRunAll()
{
    ForgetChildPrintables();
    FRunning = true;
    for (QObject* O : ChildControls()) {
        if (auto* P = qobject_cast<TQRPrintable*>(O))
            P->BeginRun();
        else if (auto* Panel = qobject_cast<TQRBasePanel*>(O))
            Panel->BeginRunAll();
    }
}

// FRunning is lowered before the list is dropped, so no later call can keep a list once the build
// is over.
void TQRBasePanel::EndRunAll()
{
    FRunning = false;
    ForgetChildPrintables();
    for (QObject* O : ChildControls()) {
        if (auto* P = qobject_cast<TQRPrintable*>(O))
            P->EndRun();
        else if (auto* Panel = qobject_cast<TQRBasePanel*>(O))
            Panel->EndRunAll();
    }
}

// The brush is left clear so that subclass painting on top of the fill draws no background.
void TQRBasePanel::PaintDesign(TPainterCanvas& Canvas)
{
    Canvas.Brush()->SetStyle(TBrush::bsSolid);
    Canvas.Brush()->SetColor(FControlEnabled ? FColor : clSilver);
    Canvas.FillRect(0, 0, Width(), Height());
    Canvas.Brush()->SetStyle(TBrush::bsClear);
}

void TQRBasePanel::DrawGrid(TCanvas& Canvas, TQRUnit Unit)
{
    const TQRDesignPalette& P = DesignPalette();
    Canvas.Font()->SetName(P.LabelFontName);
    Canvas.Font()->SetSize(P.LabelFontSize);
    Canvas.Font()->SetColor(P.LabelColor);
    Canvas.Pen()->SetColor(clSilver);
    Canvas.Pen()->SetWidth(1);
    Canvas.Brush()->SetStyle(TBrush::bsClear);
    const int W = Width(), H = Height();
    const long double Z = FPanelZoom;
    const long double Ppi = TQRUnitBase::ScreenPixelsPerInch();

    long double StepX = 0, StepY = 0;
    int MajorEvery = 1;
    bool Minor = true;
    bool Labels = GridLabels();
    bool CharGrid = false;
    switch (Unit) {
    case TQRUnit::MM:
        // Ppi / 5.08 pixels is 5 mm, and every second line is major, so labels count centimetres.
        // For example, at 96 ppi and zoom 100, the step is about 18.9 px, and line N = 4 is
        // labelled 2. Minor lines and labels appear only from zoom 60.
        StepX = StepY = Ppi / 5.08L * Z / 100;
        MajorEvery = 2;
        Minor = FPanelZoom >= 60;
        Labels = Labels && FPanelZoom >= 60;
        break;
    case TQRUnit::Inches:
        // Quarter-inch steps, with every fourth line major and labelled in whole inches (N / 4).
        // At 96 ppi and zoom 100, the step is 24 px. Minor lines are drawn only above zoom 49.
        StepX = StepY = Ppi / 4 * Z / 100;
        MajorEvery = 4;
        Minor = FPanelZoom > 49;
        break;
    case TQRUnit::Characters:
        // Character steps ignore the zoom. Vertical lines fall every ten characters and horizontal
        // lines every character line, all dotted in the major colour. Their labels give the column
        // (N * 10) and the line (N).
        StepX = 10 * CharacterWidthMM(FGridFontSize) * Ppi / 25.4L;
        StepY = CharacterHeightMM(FGridFontSize) * Ppi / 25.4L;
        CharGrid = true;
        break;
    default:
        // Units other than millimetres, inches and characters get no grid.
        return;
    }
    // When a step is under one pixel, no grid is drawn at all.
    if (StepX < 1 || StepY < 1)
        return;
    auto Line = [&](bool Vertical, int N, long double Pos) {
        const bool Major = CharGrid || N % MajorEvery == 0;
        if (!Major && !Minor)
            return;
        if (CharGrid) {
            Canvas.Pen()->SetStyle(TPen::psDot);
            Canvas.Pen()->SetColor(P.MajorGridColor);
        } else {
            Canvas.Pen()->SetStyle(Major ? P.MajorGridStyle : P.MinorGridStyle);
            Canvas.Pen()->SetColor(Major ? P.MajorGridColor : P.MinorGridColor);
        }
        const int X = TQRUnitBase::RoundToPixels(Pos);
        if (Vertical) {
            Canvas.MoveTo(X, 0);
            Canvas.LineTo(X, H);
        } else {
            Canvas.MoveTo(0, X);
            Canvas.LineTo(W, X);
        }
        // N starts at 1, so no line or label is drawn on the panel's own edge. Labels sit 2 px
        // past their line.
        if (Major && Labels && N > 0) {
            const int Label = CharGrid ? (Vertical ? N * 10 : N) : N / MajorEvery;
            if (Vertical)
                Canvas.TextOut(X + 2, 0, QString::number(Label));
            else
                Canvas.TextOut(0, X + 2, QString::number(Label));
        }
    };
    // Lines are drawn strictly inside the panel: a line falling exactly on the width or height is
    // left out.
    for (int N = 1; N * StepX < W; ++N)
        Line(true, N, N * StepX);
    for (int N = 1; N * StepY < H; ++N)
        Line(false, N, N * StepY);
    // Leaves the pen solid for whatever is drawn after the grid.
    Canvas.Pen()->SetStyle(TPen::psSolid);
}

} // namespace folio
