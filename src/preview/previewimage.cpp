/*
 * Implements the page widget: ShowPage swaps in the printer's stored picture for a page and
 * repaints, and paintEvent stretches that picture over the widget's whole rectangle. Mouse moves
 * and presses map the pointer back to 100 percent through the zoom and test it against LinkAreas;
 * moves send over and away notices only when the state changes, and a click sends heGoto, after
 * which the printer follows the link unless the handler set Handled.
 */
#include "preview/previewimage.h"

#include "preview/drawpageimage.h"
#include "printer/printer.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace folio {

TQRPreviewImage::TQRPreviewImage(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("PageImage"));
    resize(100, 50);
    // Painted over the scroll box's background: nothing is filled where no page is shown.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
}

TQRPreviewImage::~TQRPreviewImage() = default;

void TQRPreviewImage::ShowPage(int N)
{
    FPageNumber = N;
    // Cleared first, so an unstored page or a missing printer leaves the image empty rather than
    // showing the previous page.
    FPagePicture.reset();
    if (FAttachedPrinter)
        FPagePicture = FAttachedPrinter->StoredPage(N);
    repaint();
}

void TQRPreviewImage::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    DrawPageImage(FPagePicture.get(), P, QRect(0, 0, width(), height()), false);
}

QString TQRPreviewImage::LinkAt(const QPoint& Pos) const
{
    if (LinkAreas.isEmpty() || FZoom <= 0)
        return QString();
    // At zoom 200 a point at (150, 81) maps back to (75, 40.5), rounded to (75, 40).
    const double Scale = FZoom / 100.0;
    const QPoint At(static_cast<int>(std::nearbyint(Pos.x() / Scale)),
                    static_cast<int>(std::nearbyint(Pos.y() / Scale)));
    for (const TQRLinkArea& A : LinkAreas)
        if (A.Area.contains(At))
            return A.Link;
    return QString();
}

void TQRPreviewImage::mouseMoveEvent(QMouseEvent* Event)
{
    const QString Link = LinkAt(Event->position().toPoint());
    const bool Over = !Link.isEmpty();
    setCursor(Over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Notices go out only when the pointer enters or leaves a link, not on every move within one.
    if (Over != FOverLink) {
        FOverLink = Over;
        if (Over)
            FLastLink = Link;
        bool Handled = false;
        if (OnHyperlink)
            OnHyperlink(FAttachedPrinter,
                        Over ? TQRHyperlinkEventType::heCursorMoveOver
                             : TQRHyperlinkEventType::heCursorMoveAway,
                        Over ? FLastLink : QString(), Handled);
    }
    QWidget::mouseMoveEvent(Event);
}

void TQRPreviewImage::mousePressEvent(QMouseEvent* Event)
{
    const QString Link = LinkAt(Event->position().toPoint());
    if (!Link.isEmpty()) {
        FLastLink = Link;
        bool Handled = false;
        if (OnHyperlink)
            OnHyperlink(FAttachedPrinter, TQRHyperlinkEventType::heGoto, FLastLink, Handled);
        if (!Handled && FAttachedPrinter)
            FAttachedPrinter->FollowLink(FLastLink);
        return;
    }
    // Other presses reach the preview control's own handlers.
    QWidget::mousePressEvent(Event);
}

} // namespace folio
