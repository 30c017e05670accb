#pragma once
// TQRPreview: the scrolling preview control that shows one stored page at a zoom and follows a running build.

#include "engine/report.h"
#include "platform/core/visibility.h"
#include "preview/previewimage.h"
#include "printer/previewinterface.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>

namespace folio {

class TQRPrinter;
class TQROutlineNodes;

// Shows page PageNumber of the attached printer at Zoom percent, centred while it is smaller than the
// control. While attached it is the printer's status window: the printer's page-available and progress
// messages arrive here between the steps of a running build. Without a printer it shows nothing and
// takes a 215.9 by 279.4 page for its zoom computations.
class FOLIO_EXPORT TQRPreview : public QAbstractScrollArea, public TQRPrinterAttachment
{
    Q_OBJECT
    Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom)
    Q_PROPERTY(int PageNumber READ PageNumber WRITE SetPageNumber)
public:
    using TQRPageAvailableEvent = std::function<void(QObject* Sender, int PageNum)>;
    using TQRProgressUpdateEvent = std::function<void(QObject* Sender, int Progress)>;

    explicit TQRPreview(QWidget* Parent = nullptr);
    ~TQRPreview() override;

    TQRPageAvailableEvent OnPageAvailable;
    TQRProgressUpdateEvent OnProgressUpdate;
    // The page image's link notice.
    TQRPreviewHyperlinkEvent& OnHyperlink() { return FPageImage->OnHyperlink; }

    TQRPreviewImage* PageImage() const { return FPageImage; }
    TQRPrinter* AttachedPrinter() const { return FAttachedPrinter; }

    int Zoom() const { return FZoom; }
    // Accepts 2 to 2000 only; any other value changes nothing.
    void SetZoom(int Value);
    TQRZoomState ZoomMode() const { return FZoomMode; }
    int PageNumber() const { return FPageNumber; }
    // Shows page Value; ignored when it is not a stored page of the printer, or is already shown.
    void SetPageNumber(int Value);
    TQROutlineNodes* Outline() const { return FOutline; }
    void SetOutline(TQROutlineNodes* Value);

    // Becomes the printer's status window (none: detaches) and shows its page 1.
    void AttachPrinter(TQRPrinter* Printer);
    void DetachPrinter(TQRPrinter* Printer) override;

    void ApplyZoomToFit();
    void ApplyZoomToWidth();
    // Sizes and places the page image for the zoom and puts both scroll positions at 0.
    void LayoutImage();
    // Re-applies fit or width as the zoom mode says, then lays the image out.
    void RefreshZoomMode();
    // Shows the page the image waits for once the printer has announced it.
    void RefreshAvailablePage();

    // The scroll box's positions: Position within 0 .. Range minus the visible extent.
    int VertPosition() const;
    void SetVertPosition(int Value);
    int HorzPosition() const;
    void SetHorzPosition(int Value);
    // The extent of the content (the image's far edge).
    int VertRange() const { return FImageRect.bottom() + 1; }
    int HorzRange() const { return FImageRect.right() + 1; }
    int VertIncrement() const { return FVertIncrement; }
    void SetVertIncrement(int Value);
    int HorzIncrement() const { return FHorzIncrement; }
    void SetHorzIncrement(int Value);

    // The page size in pixels at 100 percent that the zoom rules use.
    static constexpr long double FallbackWidth = 215.9L;
    static constexpr long double FallbackLength = 279.4L;

protected:
    bool event(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    bool viewportEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    void UpdateScrollBars();
    void PlaceImage();

    TQRPreviewImage* FPageImage;
    int FPageNumber = 1;
    // Guarded: the report frees a closed preview's printer before the window's deferred deletion.
    QPointer<TQRPrinter> FAttachedPrinter;
    int FZoom = 100;
    TQRZoomState FZoomMode = TQRZoomState::qrZoomOther;
    TQROutlineNodes* FOutline = nullptr;
    QRect FImageRect{0, 0, 100, 50}; // the image in content coordinates
    int FVertIncrement = 8;
    int FHorzIncrement = 8;
};

} // namespace folio
