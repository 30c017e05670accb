#pragma once
// TQRPreviewImage: the page of the preview, one stored page picture painted with paper, border and shadow.

#include "platform/core/visibility.h"
#include "platform/graphics/metafile.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace folio {

class TQRPrinter;

// What a link notice reports: the mouse came over a link, left it, or a link was clicked.
enum class TQRHyperlinkEventType { heCursorMoveOver, heCursorMoveAway, heGoto };
using TQRPreviewHyperlinkEvent =
    std::function<void(QObject* Sender, TQRHyperlinkEventType EventType, const QString& Link, bool& Handled)>;

// An area of the page (pixels at 100 percent, edges inclusive) that carries a link.
struct FOLIO_EXPORT TQRLinkArea
{
    QRect Area;
    QString Link;
};

// Paints one stored page of its printer, stretched over its own size. It holds exactly one page picture
// (the one shown) and fetches it anew from the printer's page store when told to show a page.
class FOLIO_EXPORT TQRPreviewImage : public QWidget
{
    Q_OBJECT
public:
    explicit TQRPreviewImage(QWidget* Parent = nullptr);
    ~TQRPreviewImage() override;

    TQRPrinter* AttachedPrinter() const { return FAttachedPrinter; }
    void SetAttachedPrinter(TQRPrinter* Printer) { FAttachedPrinter = Printer; }
    int PageNumber() const { return FPageNumber; }
    int Zoom() const { return FZoom; }
    void SetZoom(int Value) { FZoom = Value; }
    const TMetafile* PagePicture() const { return FPagePicture.get(); }

    // Shows page N: drops the current picture, fetches page N from the printer (none while it is not
    // stored) and repaints at once.
    void ShowPage(int N);
    bool HasPage() const { return FPagePicture != nullptr; }

    // Link areas of the page; nothing in this system makes any, so the list stays empty.
    QList<TQRLinkArea> LinkAreas;
    TQRPreviewHyperlinkEvent OnHyperlink;
    bool OverLink() const { return FOverLink; }
    QString LastLink() const { return FLastLink; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    // The link under a point of the image, scaled back to 100 percent; empty when none.
    QString LinkAt(const QPoint& Pos) const;

    QPointer<TQRPrinter> FAttachedPrinter; // the printer may go before the image
    int FPageNumber = 1;
    std::unique_ptr<TMetafile> FPagePicture;
    int FZoom = 100;
    bool FOverLink = false;
    QString FLastLink;
};

} // namespace folio
