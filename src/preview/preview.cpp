/*
 * A scroll area that shows one page of an attached printer's output as an image widget moved
 * inside the viewport. LayoutImage sizes the image from the zoom and the printer's paper size,
 * centres it, updates the scroll bars and places it. The fit-page and fit-width modes are
 * recomputed on resize and on focus from another control. The printer reports pages and progress
 * through messages handled in event. Attaching makes this control the printer's status window, and
 * that link is cleared only while it still points here.
 */
#include "preview/preview.h"

#include "printer/messages.h"
#include "printer/printer.h"

#include <QFocusEvent>
#include <QScrollBar>
#include <cmath>

namespace folio {

namespace {
// Nearest integer, exact halves to the even neighbour.
int RoundEven(long double V)
{
    return static_cast<int>(std::nearbyintl(V));
}
} // namespace

TQRPreview::TQRPreview(QWidget* Parent) : QAbstractScrollArea(Parent)
{
    setObjectName(QStringLiteral("QRPreview"));
    FPageImage = new TQRPreviewImage(viewport());
    FPageImage->move(0, 0);
    resize(250, 250);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    horizontalScrollBar()->setSingleStep(FHorzIncrement);
    verticalScrollBar()->setSingleStep(FVertIncrement);
    setFocusPolicy(Qt::StrongFocus);
}

TQRPreview::~TQRPreview()
{
    if (FAttachedPrinter && FAttachedPrinter->StatusWindow() == this) {
        FAttachedPrinter->SetPreviewShowing(false);
        FAttachedPrinter->SetStatusWindow(nullptr);
    }
    FAttachedPrinter = nullptr;
}

void TQRPreview::SetZoom(int Value)
{
    // Zoom is a percentage. Values outside 2 to 2000 are ignored, leaving zoom and mode unchanged.
    if (Value < 2 || Value > 2000)
        return;
    // The Apply functions set their own mode again after calling this.
    FZoomMode = TQRZoomState::qrZoomOther;
    FZoom = Value;
    LayoutImage();
}

void TQRPreview::SetPageNumber(int Value)
{
    // Page numbers below 1 or beyond the pages produced so far are ignored, as is any call with no
    // printer or for the page already shown.
    if ((Value == FPageNumber && FPageImage->HasPage()) || Value <= 0 || !FAttachedPrinter ||
        Value > FAttachedPrinter->PagesProduced())
        return;
    FPageImage->ShowPage(Value);
    FPageNumber = Value;
    SetVertPosition(0);
    SetHorzPosition(0);
}

void TQRPreview::SetOutline(TQROutlineNodes* Value)
{
    FOutline = Value;
    if (FAttachedPrinter)
        FAttachedPrinter->SetOutlineView(Value);
}

void TQRPreview::AttachPrinter(TQRPrinter* Printer)
{
    if (FAttachedPrinter && FAttachedPrinter->StatusWindow() == this) {
        FAttachedPrinter->SetPreviewShowing(false);
        FAttachedPrinter->SetStatusWindow(nullptr);
    }
    FAttachedPrinter = Printer;
    FPageImage->SetAttachedPrinter(Printer);
    if (Printer) {
        Printer->SetStatusWindow(this);
        Printer->SetPreviewShowing(true);
    }
    SetPageNumber(1);
    // Called directly because SetPageNumber returns early with no printer, or when page 1 is
    // already current or not yet produced.
    FPageImage->ShowPage(1);
    viewport()->update();
    // Mouse actions on the page reach the control: the image passes on what it does not use.
    if (Printer)
        Printer->SetOutlineView(FOutline);
}

void TQRPreview::DetachPrinter(TQRPrinter* Printer)
{
    if (Printer && Printer == FAttachedPrinter)
        AttachPrinter(nullptr);
}

void TQRPreview::LayoutImage()
{
    FPageImage->SetZoom(FZoom);
    int W, H;
    if (FAttachedPrinter) {
        // The paper size scaled by the zoom percentage, in device pixels, plus 4.
        W = FAttachedPrinter->ToDeviceWidth(static_cast<long double>(FAttachedPrinter->LayoutPaperWidth()) /
                                            100 * FZoom) +
            4;
        H = FAttachedPrinter->ToDeviceHeight(static_cast<long double>(FAttachedPrinter->LayoutPaperLength()) /
                                             100 * FZoom) +
            4;
    } else {
        W = RoundEven(FallbackWidth / 100 * FZoom) + 4;
        H = RoundEven(FallbackLength / 100 * FZoom) + 4;
    }
    // Centred against the control's outer size, not its client area.
    const int Left = W < width() ? (width() - W) / 2 : 0;
    const int Top = H < height() ? (height() - H) / 2 : 0;
    FImageRect = QRect(Left, Top, W, H);
    FPageImage->resize(W, H);
    UpdateScrollBars();
    // Every layout, including each resize, returns the view to the top left.
    SetVertPosition(0);
    SetHorzPosition(0);
    PlaceImage();
}

void TQRPreview::ApplyZoomToFit()
{
    long double Pw = FallbackWidth, Ph = FallbackLength;
    if (FAttachedPrinter) {
        Pw = FAttachedPrinter->ToDeviceWidth(FAttachedPrinter->LayoutPaperWidth());
        Ph = FAttachedPrinter->ToDeviceHeight(FAttachedPrinter->LayoutPaperLength());
    }
    if (Pw > 0 && Ph > 0) {
        // Uses 95 percent of the control-to-paper ratio on the tighter axis. Example: a 400-pixel
        // height over 1100-pixel paper gives 34.5..., rounded to 35.
        const int A = RoundEven(width() / Pw * 95);
        const int B = RoundEven(height() / Ph * 95);
        SetZoom(A < B ? A : B);
    }
    LayoutImage();
    // Set last because SetZoom switched the mode to qrZoomOther.
    FZoomMode = TQRZoomState::qrZoomToFit;
}

void TQRPreview::ApplyZoomToWidth()
{
    if (FAttachedPrinter) {
        const long double Pw = FAttachedPrinter->ToDeviceWidth(FAttachedPrinter->LayoutPaperWidth());
        if (Pw > 0)
            SetZoom(RoundEven(width() / Pw * 90));
    } else
        SetZoom(RoundEven(width() / FallbackWidth * 95));
    LayoutImage();
    FZoomMode = TQRZoomState::qrZoomToWidth;
}

void TQRPreview::RefreshZoomMode()
{
    if (FZoomMode == TQRZoomState::qrZoomToFit)
        ApplyZoomToFit();
    else if (FZoomMode == TQRZoomState::qrZoomToWidth)
        ApplyZoomToWidth();
    LayoutImage();
}

void TQRPreview::RefreshAvailablePage()
{
    // Acts only while the image still lacks its page and that page has been announced.
    if (FPageImage->HasPage() || !FAttachedPrinter ||
        FPageImage->PageNumber() > FAttachedPrinter->AnnouncedPages())
        return;
    if (auto* Report = FAttachedPrinter->CreatorReport()
                           ? dynamic_cast<TQRCustomReport*>(FAttachedPrinter->CreatorReport())
                           : nullptr;
        Report && Report->PrevInitialZoom() == TQRZoomState::qrZoomToWidth)
        ApplyZoomToWidth();
    FPageImage->ShowPage(FPageImage->PageNumber());
}

bool TQRPreview::event(QEvent* Event)
{
    switch (TQRMessage::MessageOf(Event)) {
    case QRMessagePageAvailable: {
        // The low 16 bits of WParam carry the count. The message is consumed whether or not a
        // handler is set.
        const int Pages = static_cast<int>(static_cast<const TQRMessage*>(Event)->WParam() & 0xFFFF);
        if (Pages == FPageNumber)
            RefreshAvailablePage();
        if (OnPageAvailable)
            OnPageAvailable(this, Pages);
        return true;
    }
    case QRMessageProgress: {
        const int Percent = static_cast<int>(static_cast<const TQRMessage*>(Event)->WParam() & 0xFFFF);
        if (OnProgressUpdate)
            OnProgressUpdate(this, Percent);
        return true;
    }
    default:
        return QAbstractScrollArea::event(Event);
    }
}

void TQRPreview::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    RefreshZoomMode();
}

void TQRPreview::focusInEvent(QFocusEvent* Event)
{
    QAbstractScrollArea::focusInEvent(Event);
    // Entering the control from another control, not getting the window back.
    if (Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason)
        RefreshZoomMode();
}

void TQRPreview::UpdateScrollBars()
{
    const QSize Vp = viewport()->size();
    QScrollBar* H = horizontalScrollBar();
    QScrollBar* V = verticalScrollBar();
    // The range is how far the content exceeds the viewport, never negative.
    H->setRange(0, qMax(0, HorzRange() - Vp.width()));
    H->setPageStep(qMax(1, Vp.width()));
    V->setRange(0, qMax(0, VertRange() - Vp.height()));
    V->setPageStep(qMax(1, Vp.height()));
}

void TQRPreview::PlaceImage()
{
    // The image widget itself is moved, so scrolling repaints nothing here.
    FPageImage->move(FImageRect.left() - horizontalScrollBar()->value(),
                     FImageRect.top() - verticalScrollBar()->value());
}

bool TQRPreview::viewportEvent(QEvent* Event)
{
    // The visible area changes when a scroll bar comes or goes: the ranges follow, the positions stay.
    if (Event->type() == QEvent::Resize) {
        UpdateScrollBars();
        PlaceImage();
    }
    return QAbstractScrollArea::viewportEvent(Event);
}

void TQRPreview::scrollContentsBy(int, int)
{
    PlaceImage();
}

int TQRPreview::VertPosition() const
{
    return verticalScrollBar()->value();
}

void TQRPreview::SetVertPosition(int Value)
{
    verticalScrollBar()->setValue(Value);
    // PlaceImage is called explicitly because setting the current value again does not reach
    // scrollContentsBy.
    PlaceImage();
}

int TQRPreview::HorzPosition() const
{
    return horizontalScrollBar()->value();
}

void TQRPreview::SetHorzPosition(int Value)
{
    horizontalScrollBar()->setValue(Value);
    PlaceImage();
}

void TQRPreview::SetVertIncrement(int Value)
{
    FVertIncrement = Value;
    verticalScrollBar()->setSingleStep(Value);
}

void TQRPreview::SetHorzIncrement(int Value)
{
    FHorzIncrement = Value;
    horizontalScrollBar()->setSingleStep(Value);
}

void TQRPreview::keyPressEvent(QKeyEvent* Event)
{
    // The window that holds the control decides what keys do.
    Event->ignore();
}

void TQRPreview::wheelEvent(QWheelEvent* Event)
{
    // The window turns the wheel into Up and Down keys.
    Event->ignore();
}

} // namespace folio
