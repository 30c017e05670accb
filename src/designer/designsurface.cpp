// The design surface: painting the page, selection, dragging, keys and drops.
#include "designer/designsurface.h"

#include "designer/designactions.h"
#include "designer/designdocument.h"
#include "designer/paletteitems.h"
#include "designer/propertycommand.h"
#include "engine/band.h"
#include "engine/printable.h"
#include "engine/report.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace folio {

namespace {

// Drags are accepted only in these two formats. A field payload must be exactly two
// newline-separated strings, and a palette payload is a key that TPaletteItems::FromKey resolves.
const QString PaletteMime = QStringLiteral("application/x-folio-palette");
const QString FieldMime = QStringLiteral("application/x-folio-field");

} // namespace

// Changed only resizes and repaints. Reloaded also drops every gesture state. FStart and
// FSelectionAtPress hold raw pointers into the component tree, so they must not outlive a reload.
TDesignSurface::TDesignSurface(TDesignDocument* Document, TDesignActions* Actions, QWidget* Parent)
    : QWidget(Parent), FDocument(Document), FActions(Actions)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // paintEvent fills every exposed rectangle itself, so Qt can skip erasing the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(FDocument, &TDesignDocument::Changed, this, [this] {
        UpdateSize();
        update();
    });
    connect(FDocument, &TDesignDocument::Reloaded, this, [this] {
        // The tree was replaced: whatever the mouse held belongs to the old one.
        FMode = mdNone;
        FStart.clear();
        FSelectionAtPress.clear();
        UpdateSize();
        update();
    });
    connect(FDocument, &TDesignDocument::SelectionChanged, this, qOverload<>(&QWidget::update));
    UpdateSize();
}

// Values outside 10..400 are clamped first, so 450 becomes 400. If the clamped value equals the
// current zoom, the call returns without resizing, repainting or emitting ZoomChanged.
void TDesignSurface::SetViewZoom(int Percent)
{
    Percent = std::clamp(Percent, 10, 400);
    if (Percent == FViewZoom)
        return;
    FViewZoom = Percent;
    UpdateSize();
    update();
    Q_EMIT ZoomChanged(FViewZoom);
}

// Report pixels already include the report's stored zoom, so only the ratio of view zoom to report
// zoom remains. View 150 with report 100 gives 1.5, and with report 50 gives 3.0. With no report
// or a zoom of zero or less, the view zoom is taken against 100.
qreal TDesignSurface::Scale() const
{
    const TQRCustomReport* R = FDocument->Report();
    return R && R->Zoom() > 0 ? qreal(FViewZoom) / R->Zoom() : qreal(FViewZoom) / 100;
}

QPointF TDesignSurface::ToWidget(QPointF ReportPoint) const
{
    // At scale 1.5, the report point (100, 40) maps to (174, 84). ToReport applies the exact
    // inverse, first removing the Margin offset and then dividing.
    return ReportPoint * Scale() + QPointF(Margin, Margin);
}

QPointF TDesignSurface::ToReport(QPointF WidgetPoint) const
{
    return (WidgetPoint - QPointF(Margin, Margin)) / Scale();
}

// A control's bounds are relative to its band, so they are shifted by the band's top-left. A
// control without a parent band keeps its bounds as they are. Any other component gets a null
// rectangle, which WidgetRect and the painting code read as "not shown".
QRect TDesignSurface::ReportRect(TComponent* Component) const
{
    if (auto* P = qobject_cast<TQRPrintable*>(Component)) {
        QRect R = P->BoundsRect();
        if (TQRCustomBand* B = P->ParentBand())
            R.translate(B->BoundsRect().topLeft());
        return R;
    }
    if (auto* B = qobject_cast<TQRCustomBand*>(Component))
        return B->BoundsRect();
    if (auto* R = qobject_cast<TQRCustomReport*>(Component))
        return QRect(0, 0, R->Width(), R->Height());
    return QRect();
}

QRect TDesignSurface::WidgetRect(TComponent* Component) const
{
    const QRect R = ReportRect(Component);
    if (R.isNull())
        return QRect();
    // toAlignedRect rounds outward, so the widget rectangle covers every partly touched pixel.
    return QRectF(ToWidget(R.topLeft()), QSizeF(R.size()) * Scale()).toAlignedRect();
}

QSize TDesignSurface::sizeHint() const
{
    const TQRCustomReport* R = FDocument->Report();
    if (!R)
        return QSize(400, 300);
    // A report 794 wide at scale 1.0 asks for 794 + 2*24 = 842 widget pixels.
    return QSize(std::lround(R->Width() * Scale()) + 2 * Margin,
                 std::lround(R->Height() * Scale()) + 2 * Margin);
}

void TDesignSurface::UpdateSize()
{
    const QSize S = sizeHint();
    if (size() != S)
        resize(S);
    // The minimum size is also set, so a layout or scroll area cannot shrink the widget below the
    // scaled page.
    setMinimumSize(S);
}

TComponent* TDesignSurface::ComponentAt(QPoint WidgetPoint) const
{
    TQRCustomReport* R = FDocument->Report();
    if (!R)
        return nullptr;
    // Hits are tested in report pixels. Controls placed directly on the report win over bands.
    // Within a band, its controls win over the band itself.
    const QPoint P = ToReport(WidgetPoint).toPoint();
    const auto Hit = [&P](const QList<TQRPrintable*>& Controls, QPoint Origin) -> TQRPrintable* {
        // The list is walked backwards, so where controls overlap, the one later in the list is
        // returned.
        for (auto It = Controls.rbegin(); It != Controls.rend(); ++It)
            if ((*It)->BoundsRect().translated(Origin).contains(P))
                return *It;
        return nullptr;
    };
    if (TQRPrintable* C = Hit(R->ChildPrintables(), QPoint()))
        return C;
    // The first band containing the point is taken. If the point lies on that band but on none of
    // its controls, the band itself is returned.
    for (TQRCustomBand* B : R->BandList())
        if (B->BoundsRect().contains(P)) {
            if (TQRPrintable* C = Hit(B->ChildPrintables(), B->BoundsRect().topLeft()))
                return C;
            return B;
        }
    return QRect(0, 0, R->Width(), R->Height()).contains(P) ? R : nullptr;
}

TQRCustomBand* TDesignSurface::BandAt(QPoint WidgetPoint) const
{
    TQRCustomReport* R = FDocument->Report();
    if (!R)
        return nullptr;
    const QPoint P = ToReport(WidgetPoint).toPoint();
    // Controls are ignored here, so a position over a control still yields its band. Drops use
    // this to find the target band.
    for (TQRCustomBand* B : R->BandList())
        if (B->BoundsRect().contains(P))
            return B;
    return nullptr;
}

QPointF TDesignSurface::NativeIn(TQRCustomBand* Band, QPoint WidgetPoint) const
{
    const TQRCustomReport* R = FDocument->Report();
    if (!R || !Band)
        return QPointF();
    // The report pixel is first made relative to the band's top-left. It is then converted with
    // the report's own zoom, not the view zoom.
    const long double PerPixel = TControlGeometry::NativePerPixel(R->Page()->ScreenResolution(), R->Zoom());
    const QPointF P = ToReport(WidgetPoint) - QPointF(Band->BoundsRect().topLeft());
    return QPointF(static_cast<qreal>(P.x() * PerPixel), static_cast<qreal>(P.y() * PerPixel));
}

long double TDesignSurface::NativePerWidgetPixel() const
{
    const TQRCustomReport* R = FDocument->Report();
    // The view zoom is used because a widget pixel already includes the view scaling. Without a
    // report, a resolution of 96 is assumed.
    return TControlGeometry::NativePerPixel(R ? R->Page()->ScreenResolution() : 96, FViewZoom);
}

QRect TDesignSurface::HandleRect(TComponent* Component, int Handle) const
{
    const QRect R = WidgetRect(Component);
    const int H = HandleSize;
    // Handle must be 0..7, since it indexes these arrays directly. With HandleSize 6, each handle
    // is a 6x6 square whose top-left is 3 pixels up and left of its point.
    const int X[] = {R.left(),  R.center().x(), R.right(), R.right(),
                     R.right(), R.center().x(), R.left(),  R.left()};
    const int Y[] = {R.top(),    R.top(),    R.top(),    R.center().y(),
                     R.bottom(), R.bottom(), R.bottom(), R.center().y()};
    return QRect(X[Handle] - H / 2, Y[Handle] - H / 2, H, H);
}

// Only selected printable controls have handles. Each handle is hit-tested one pixel larger on
// every side, 8x8 in all. The first selected control with a matching handle wins. Owner is written
// only on a hit.
int TDesignSurface::HandleAt(QPoint WidgetPoint, TComponent** Owner) const
{
    for (TComponent* C : FDocument->Selection()) {
        if (!qobject_cast<TQRPrintable*>(C))
            continue;
        for (int H = 0; H < 8; ++H)
            if (HandleRect(C, H).adjusted(-1, -1, 1, 1).contains(WidgetPoint)) {
                *Owner = C;
                return H;
            }
    }
    return -1;
}

TQRCustomBand* TDesignSurface::BandEdgeAt(QPoint WidgetPoint) const
{
    TQRCustomReport* R = FDocument->Report();
    if (!R)
        return nullptr;
    for (TQRCustomBand* B : R->BandList()) {
        const QRect W = WidgetRect(B);
        // Hits lie within two pixels above or below the band's bottom row and within its
        // horizontal span.
        if (WidgetPoint.x() >= W.left() && WidgetPoint.x() <= W.right() &&
            std::abs(WidgetPoint.y() - W.bottom()) <= 2)
            return B;
    }
    return nullptr;
}

// Each box is grown by HandleSize on all sides so the handles and dotted outline are included. An
// empty selection gives a null rectangle.
QRect TDesignSurface::SelectionArea() const
{
    QRect Area;
    for (TComponent* C : FDocument->Selection())
        Area = Area.united(WidgetRect(C).adjusted(-HandleSize, -HandleSize, HandleSize, HandleSize));
    return Area;
}

// ---- Painting ----

void TDesignSurface::paintEvent(QPaintEvent* Event)
{
    QPainter P(this);
    P.fillRect(Event->rect(), palette().color(QPalette::Mid));
    TQRCustomReport* R = FDocument->Report();
    if (!R) {
        P.drawText(rect(), Qt::AlignCenter, tr("The definition holds no report."));
        return;
    }
    const QRect Page = WidgetRect(R);
    // A 3-pixel shadow is drawn under the page before the engine paints on top of it.
    P.fillRect(Page.translated(3, 3), palette().color(QPalette::Shadow));
    const qreal S = Scale();
    P.save();
    // From here the painter works in report pixels, so the engine paints at the view zoom without
    // knowing about it. The clip keeps its drawing inside the page.
    P.translate(Margin, Margin);
    P.scale(S, S);
    P.setClipRect(QRect(0, 0, R->Width(), R->Height()));
    // The exposed widget area is converted to report pixels and grown by 2. Rounding at the scaled
    // edges would otherwise leave slivers unpainted.
    const QRectF Exposed = QRectF(ToReport(Event->rect().topLeft()), QSizeF(Event->rect().size()) / S);
    try {
        R->PaintDesignSurface(P, Exposed.toAlignedRect().adjusted(-2, -2, 2, 2));
    } catch (const std::exception& E) {
        // The painter is restored first, so the white page and error text are drawn in widget
        // coordinates without the report clip.
        P.restore();
        P.fillRect(Page, Qt::white);
        P.drawText(Page, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(E.what()));
        return;
    }
    P.restore();

    // The selection: handles around controls (filled for the first, the reference of alignments), an
    // outline inside a selected band or report.
    const QColor Accent = palette().color(QPalette::Highlight);
    const QList<TComponent*> Selection = FDocument->Selection();
    for (int I = 0; I < Selection.size(); ++I) {
        // Selection marks are drawn after restore(), so handles keep their pixel size at any zoom.
        TComponent* C = Selection[I];
        if (qobject_cast<TQRPrintable*>(C)) {
            P.setPen(QPen(Accent, 1, Qt::DotLine));
            P.setBrush(Qt::NoBrush);
            P.drawRect(WidgetRect(C).adjusted(-1, -1, 0, 0));
            P.setPen(QPen(I == 0 ? Accent.darker(150) : Qt::darkGray, 1));
            P.setBrush(I == 0 ? Accent : QColor(Qt::white));
            for (int H = 0; H < 8; ++H)
                P.drawRect(HandleRect(C, H));
        } else if (!WidgetRect(C).isNull()) {
            P.setPen(QPen(Accent, 2));
            P.setBrush(Qt::NoBrush);
            P.drawRect(WidgetRect(C).adjusted(1, 1, -1, -1));
        }
    }
    if (FMode == mdRubberBand) {
        // Normalizing lets the rubber band be dragged in any direction from the press point.
        const QRect Band = QRect(FPressAt, FCurrentAt).normalized();
        QColor Fill = Accent;
        Fill.setAlpha(40);
        P.setPen(QPen(Accent, 1, Qt::DashLine));
        P.setBrush(Fill);
        P.drawRect(Band);
    }
}

// ---- Mouse ----

void TDesignSurface::mousePressEvent(QMouseEvent* Event)
{
    // Focus is taken first so arrow, Delete and Escape keys reach the surface after any click.
    setFocus(Qt::MouseFocusReason);
    // A second press while a gesture is running is ignored. The gesture ends only on left-button
    // release.
    if (Event->button() != Qt::LeftButton || FMode != mdNone)
        return;
    FPressAt = FCurrentAt = Event->position().toPoint();
    FPressModifiers = Event->modifiers();
    // This is kept for a Shift- or Ctrl-rubber band, which adds to the selection as it was at the
    // press.
    FSelectionAtPress = FDocument->Selection();
    FGrabbed = nullptr;
    TComponent* Owner = nullptr;
    // The checks run in order: handles first, then a band's bottom edge unless a control covers
    // it, then a control, and otherwise a rubber band.
    if (const int H = HandleAt(FPressAt, &Owner); H >= 0) {
        FMode = mdResize;
        FHandle = H;
        FGrabbed = Owner;
        return;
    }
    if (TQRCustomBand* B = BandEdgeAt(FPressAt); B && !qobject_cast<TQRPrintable*>(ComponentAt(FPressAt))) {
        FMode = mdBandHeight;
        FBand = B;
        FBandStart = TControlGeometry::BandHeight(B);
        return;
    }
    TComponent* C = ComponentAt(FPressAt);
    // With Shift or Ctrl, a control click toggles it. removeOne fails for an unselected control,
    // which is then appended. No mode is entered, so the press cannot start a drag.
    const bool Adding = FPressModifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    if (auto* Control = qobject_cast<TQRPrintable*>(C)) {
        if (Adding) {
            QList<TComponent*> S = FDocument->Selection();
            if (!S.removeOne(Control))
                S << Control;
            FDocument->SetSelection(S);
            return;
        }
        // An already selected control keeps the whole selection, so dragging moves all of it.
        // Finish narrows the selection to this control if the press ends without a drag.
        if (!FDocument->IsSelected(Control))
            FDocument->Select(Control);
        FGrabbed = Control;
        FMode = mdPressed;
        return;
    }
    // For the rubber band, FGrabbed holds whatever lay under the press: a band, the report or
    // null. Finish selects it when the band turns out to be a click.
    FGrabbed = C;
    FMode = mdRubberBand;
}

void TDesignSurface::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    if (const TQRCustomReport* R = FDocument->Report()) {
        // Native units are divided by 10 and labelled mm. A native x of 254 shows as "25.4 mm".
        const QPointF Native =
            ToReport(At) *
            static_cast<qreal>(TControlGeometry::NativePerPixel(R->Page()->ScreenResolution(), R->Zoom()));
        Q_EMIT PositionChanged(
            tr("%1 mm, %2 mm").arg(Native.x() / 10, 0, 'f', 1).arg(Native.y() / 10, 0, 'f', 1));
    }
    FCurrentAt = At;
    // Holding Alt turns snapping off for this move.
    const bool Snap = FActions->Snapping() && !(Event->modifiers() & Qt::AltModifier);
    switch (FMode) {
    case mdNone: {
        TComponent* Owner = nullptr;
        const int H = HandleAt(At, &Owner);
        // The shapes are indexed by handle number: diagonal cursors at the corners, vertical or
        // horizontal at the edges.
        static const Qt::CursorShape Shapes[] = {
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        if (H >= 0)
            setCursor(Shapes[H]);
        else if (BandEdgeAt(At) && !qobject_cast<TQRPrintable*>(ComponentAt(At)))
            setCursor(Qt::SplitVCursor);
        else
            unsetCursor();
        return;
    }
    case mdPressed:
        // The threshold is measured from the press point. The fallthrough lets the move that
        // crosses it already drag.
        if ((At - FPressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        FMode = mdMove;
        [[fallthrough]];
    case mdMove:
    case mdResize:
    case mdBandHeight:
        DragTo(At, Snap);
        return;
    case mdRubberBand:
        update();
        return;
    }
}

void TDesignSurface::DragTo(QPoint WidgetPoint, bool Snap)
{
    // On the first drag step, the selected controls' start boxes are recorded (or only the band's
    // height). The watched properties are handed to the document's live edit. Later steps see
    // LiveEditing and skip this.
    if (!FDocument->LiveEditing()) {
        FStart.clear();
        QList<TDesignDocument::TWatch> Watch;
        if (FMode == mdBandHeight) {
            if (FBand)
                Watch << TDesignDocument::TWatch{FBand.data(), TPropertyCommand::BandHeightProperty};
        } else {
            for (TComponent* C : FDocument->Selection())
                if (auto* P = qobject_cast<TQRPrintable*>(C)) {
                    FStart.insert(P, TControlGeometry::Bounds(P));
                    Watch << TDesignDocument::TWatch{P, TPropertyCommand::BoundsProperty};
                }
        }
        FDocument->BeginLiveEdit(Watch);
        FLastArea = SelectionArea();
    }
    const long double PerPixel = NativePerWidgetPixel();
    // Deltas are always taken from the press point and applied to the start boxes, so rounding
    // never accumulates over many moves.
    const long double DX = (WidgetPoint.x() - FPressAt.x()) * PerPixel;
    const long double DY = (WidgetPoint.y() - FPressAt.y()) * PerPixel;
    // A step of 0 is passed when snapping is off or Alt is held.
    const long double Step = Snap ? FActions->SnapStep() : 0;
    if (FMode == mdBandHeight) {
        if (FBand)
            TControlGeometry::SetBandHeight(
                FBand, std::max<long double>(0, TControlGeometry::Snap(FBandStart + DY, Step)));
        // The widget is resized as well as fully repainted, because a band height change can alter
        // the page's size.
        UpdateSize();
        update();
        return;
    }
    auto* Grabbed = qobject_cast<TQRPrintable*>(FGrabbed.data());
    if (!Grabbed || !FStart.contains(Grabbed))
        return;
    const TNativeRect G = FStart.value(Grabbed);
    if (FMode == mdMove) {
        // The grabbed control lands on the grid; the others keep their places relative to it.
        const long double MX = TControlGeometry::Snap(G.Left + DX, Step) - G.Left;
        const long double MY = TControlGeometry::Snap(G.Top + DY, Step) - G.Top;
        for (auto It = FStart.cbegin(); It != FStart.cend(); ++It) {
            TNativeRect R = It.value();
            R.Left += MX;
            R.Top += MY;
            TControlGeometry::SetBounds(It.key(), R);
        }
    } else {
        // Only the grabbed control is resized, even when more controls are selected.
        TNativeRect R = G;
        const long double Min = TControlGeometry::MinimumLength;
        // Handles 0, 6 and 7 move the left edge while the right edge stays fixed. Starting at left
        // 100, width 200 and dragging 250 right, left stops at 300 - Min and width becomes Min.
        if (FHandle == 0 || FHandle == 6 || FHandle == 7) {
            R.Left = std::min(TControlGeometry::Snap(G.Left + DX, Step), G.Right() - Min);
            R.Width = G.Right() - R.Left;
        }
        // Handles 2, 3 and 4 move the right edge. Width never drops below Min, and left stays put.
        if (FHandle == 2 || FHandle == 3 || FHandle == 4)
            R.Width = std::max(TControlGeometry::Snap(G.Right() + DX, Step) - G.Left, Min);
        if (FHandle == 0 || FHandle == 1 || FHandle == 2) {
            R.Top = std::min(TControlGeometry::Snap(G.Top + DY, Step), G.Bottom() - Min);
            R.Height = G.Bottom() - R.Top;
        }
        if (FHandle == 4 || FHandle == 5 || FHandle == 6)
            R.Height = std::max(TControlGeometry::Snap(G.Bottom() + DY, Step) - G.Top, Min);
        TControlGeometry::SetBounds(Grabbed, R);
    }
    // Only what the selection covered before and covers now is painted again.
    const QRect Area = SelectionArea();
    update(Area.united(FLastArea));
    FLastArea = Area;
}

void TDesignSurface::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    // The release position is stored because the rubber band and MoveToOtherBand read FCurrentAt.
    FCurrentAt = Event->position().toPoint();
    Finish();
}

void TDesignSurface::Finish()
{
    // The mode is cleared before acting, so the surface is idle whichever branch runs.
    const TMode Mode = FMode;
    FMode = mdNone;
    const bool Adding = FPressModifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    switch (Mode) {
    case mdPressed:
        // A click on one control of a selection selects that control alone.
        if (FGrabbed && FDocument->Selection().size() > 1)
            FDocument->Select(FGrabbed);
        break;
    case mdMove:
        // When the controls were carried onto another band, MoveToOtherBand has already cancelled
        // the live edit and made its own. Only otherwise is the drag committed as "Move".
        if (!MoveToOtherBand())
            FDocument->FinishLiveEdit(tr("Move"));
        break;
    case mdResize:
        FDocument->FinishLiveEdit(tr("Resize"));
        break;
    case mdBandHeight:
        FDocument->FinishLiveEdit(tr("Band Height"));
        break;
    case mdRubberBand: {
        const QRect Band = QRect(FPressAt, FCurrentAt).normalized();
        // A rubber band under the drag distance on both sides counts as a click on what lay under
        // the press. With Shift or Ctrl, such a click leaves the selection as it is.
        if (Band.width() < QApplication::startDragDistance() &&
            Band.height() < QApplication::startDragDistance()) {
            if (!Adding)
                FDocument->Select(FGrabbed);
            break;
        }
        // An additive rubber band starts from the selection at the press, not the current one.
        // Controls on the report and in every band are tested, and each is added once.
        QList<TComponent*> Hit = Adding ? FSelectionAtPress : QList<TComponent*>();
        if (TQRCustomReport* R = FDocument->Report()) {
            QList<TQRPrintable*> Controls = R->ChildPrintables();
            for (TQRCustomBand* B : R->BandList())
                Controls += B->ChildPrintables();
            for (TQRPrintable* P : Controls)
                if (Band.intersects(WidgetRect(P)) && !Hit.contains(P))
                    Hit << P;
        }
        FDocument->SetSelection(Hit);
        break;
    }
    case mdNone:
        break;
    }
    // Start boxes are cleared on every ending, since they only belong to one drag.
    FStart.clear();
    update();
}

bool TDesignSurface::MoveToOtherBand()
{
    // The band under the pointer is where the grabbed control was carried.
    auto* Grabbed = qobject_cast<TQRPrintable*>(FGrabbed.data());
    TQRCustomBand* Target = BandAt(FCurrentAt);
    const TQRCustomReport* R = FDocument->Report();
    // The method returns false, leaving Finish to commit an ordinary move, when any of these
    // holds: there is no grabbed control, the pointer is off every band, the control sits directly
    // on the report, it is still over its own band, or it has no start box.
    if (!R || !Grabbed || !Target || !Grabbed->ParentBand() || Grabbed->ParentBand() == Target ||
        !FStart.contains(Grabbed))
        return false;
    const long double PerPixel = TControlGeometry::NativePerPixel(R->Page()->ScreenResolution(), R->Zoom());
    // Each box as it lies on the page, then relative to the target band; the grabbed control lands on the
    // grid of its new band and the others keep their places relative to it.
    const auto OnTarget = [&](TQRPrintable* P) {
        TNativeRect Box = TControlGeometry::Bounds(P);
        // For example, with the old band's top at 200 and the target's at 350, the box moves -150
        // report pixels times PerPixel in native units.
        const QPoint Shift = P->ParentBand()->BoundsRect().topLeft() - Target->BoundsRect().topLeft();
        Box.Left += Shift.x() * PerPixel;
        Box.Top += Shift.y() * PerPixel;
        return Box;
    };
    // Alt is read from the current keyboard state because no event is at hand at release.
    const long double Step = FActions->Snapping() && !(QApplication::keyboardModifiers() & Qt::AltModifier)
                                 ? FActions->SnapStep()
                                 : 0;
    const TNativeRect G = OnTarget(Grabbed);
    const long double DX = TControlGeometry::Snap(G.Left, Step) - G.Left;
    const long double DY = TControlGeometry::Snap(G.Top, Step) - G.Top;
    QList<QPair<QString, TNativeRect>> Named;
    for (TComponent* C : FDocument->Selection())
        if (auto* P = qobject_cast<TQRPrintable*>(C); P && FStart.contains(P) && P->ParentBand()) {
            TNativeRect Box = OnTarget(P);
            Box.Left += DX;
            Box.Top += DY;
            Named << qMakePair(P->Name(), Box);
        }
    const QString TargetName = Target->Name();
    // The drag's steps are put back first (which may read the tree afresh: the components are found again
    // by name); the move to the other band is one edit of its own.
    FDocument->CancelLiveEdit();
    // A name that no longer resolves after the cancel is skipped.
    QList<QPair<TQRPrintable*, TNativeRect>> Boxes;
    for (const auto& [Name, Box] : Named)
        if (auto* P = qobject_cast<TQRPrintable*>(FDocument->FindByName(Name)))
            Boxes << qMakePair(P, Box);
    FActions->MoveToBand(Boxes, qobject_cast<TQRCustomBand*>(FDocument->FindByName(TargetName)));
    // True tells Finish that the live edit is already over and must not be committed.
    return true;
}

void TDesignSurface::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The second click of a double-click starts a gesture like any press. There is no separate
    // double-click action.
    mousePressEvent(Event);
}

// ---- Keys ----

void TDesignSurface::keyPressEvent(QKeyEvent* Event)
{
    const int Key = Event->key();
    if (Key == Qt::Key_Escape) {
        // During a drag, Escape puts the boxes back and ends the gesture. When idle, it clears the
        // selection. During a plain press or rubber band, it does nothing.
        if (FDocument->LiveEditing()) {
            FMode = mdNone;
            FDocument->CancelLiveEdit();
        } else if (FMode == mdNone) {
            FDocument->SetSelection({});
        }
        return;
    }
    if (Key == Qt::Key_Delete || Key == Qt::Key_Backspace) {
        FActions->DeleteSelection();
        return;
    }
    long double DX = 0, DY = 0;
    switch (Key) {
    case Qt::Key_Left:
        DX = -1;
        break;
    case Qt::Key_Right:
        DX = 1;
        break;
    case Qt::Key_Up:
        DY = -1;
        break;
    case Qt::Key_Down:
        DY = 1;
        break;
    default:
        // Other keys go to the base class so they are not swallowed here.
        QWidget::keyPressEvent(Event);
        return;
    }
    // Arrow keys are ignored while a mouse gesture is running, so the two cannot edit at once.
    if (FMode != mdNone)
        return;
    // A grid step when the report snaps, else one screen pixel; Ctrl always one pixel.
    const long double Step = FActions->Snapping() && !(Event->modifiers() & Qt::ControlModifier)
                                 ? FActions->SnapStep()
                                 : NativePerWidgetPixel();
    // Shift resizes by the same step. For example, Shift+Left with a snap step S shrinks the width
    // by S.
    if (Event->modifiers() & Qt::ShiftModifier)
        FActions->ResizeBy(DX * Step, DY * Step, true);
    else
        FActions->MoveBy(DX * Step, DY * Step, true);
}

void TDesignSurface::wheelEvent(QWheelEvent* Event)
{
    // Without Ctrl, the event is ignored so an enclosing scroll area can scroll.
    if (!(Event->modifiers() & Qt::ControlModifier)) {
        Event->ignore();
        return;
    }
    // Each wheel event changes the zoom by 10 points whatever its delta size. SetViewZoom applies
    // the 10..400 limits.
    SetViewZoom(FViewZoom + (Event->angleDelta().y() > 0 ? 10 : -10));
}

// ---- Drops from the palette and the data list ----

void TDesignSurface::dragEnterEvent(QDragEnterEvent* Event)
{
    if (Event->mimeData()->hasFormat(PaletteMime) || Event->mimeData()->hasFormat(FieldMime))
        Event->acceptProposedAction();
}

void TDesignSurface::dragMoveEvent(QDragMoveEvent* Event)
{
    // Field drags carry no palette data, so FromKey gets an empty key. NeedsBand then rests on the
    // field format alone.
    const TPaletteItem Item = TPaletteItems::FromKey(QString::fromUtf8(Event->mimeData()->data(PaletteMime)));
    const bool NeedsBand = Event->mimeData()->hasFormat(FieldMime) || Item.Kind == TPaletteItem::ikControl;
    // Controls and fields can only be dropped over a band. Other palette kinds are accepted
    // anywhere on the surface.
    if (!NeedsBand || BandAt(Event->position().toPoint()))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TDesignSurface::dropEvent(QDropEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    TQRCustomBand* Band = BandAt(At);
    const QMimeData* Data = Event->mimeData();
    if (Data->hasFormat(FieldMime)) {
        const QStringList Parts = QString::fromUtf8(Data->data(FieldMime)).split(QLatin1Char('\n'));
        // The field payload must split into exactly two parts. Both go to AddDataField unchanged,
        // positioned in the band's native units.
        if (Parts.size() == 2 && Band)
            FActions->AddDataField(Band, NativeIn(Band, At), Parts[0], Parts[1]);
    } else if (Data->hasFormat(PaletteMime)) {
        const TPaletteItem Item = TPaletteItems::FromKey(QString::fromUtf8(Data->data(PaletteMime)));
        // An unknown key yields an empty class name, and the drop is left unaccepted.
        if (Item.ClassName.isEmpty())
            return;
        if (Item.Kind == TPaletteItem::ikControl) {
            if (!Band)
                return;
            FActions->Add(Item, Band, NativeIn(Band, At));
        } else {
            FActions->Add(Item);
        }
    }
    Event->acceptProposedAction();
    // Focus returns to the surface so arrow keys act on the new selection right away.
    setFocus();
}

} // namespace folio
