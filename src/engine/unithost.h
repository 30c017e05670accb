#pragma once
// The controls a measured value keeps in step: the report (page, font) and a band or printable (bounds).

#include "platform/core/visibility.h"
#include <QRect>

namespace folio {

// What a measured value needs from its report: the font size behind the Characters unit and, for the
// page, the report control's size, band placement and repainting. The report implements it.
class FOLIO_EXPORT TQRReportHost
{
public:
    virtual ~TQRReportHost() = default;
    // Size of the report's font in points (its sign is ignored).
    virtual long double HostFontSize() const = 0;
    virtual void SetHostWidth(int Pixels) = 0;
    virtual void SetHostHeight(int Pixels) = 0;
    // Re-places the bands after the page changed.
    virtual void PlaceBands() = 0;
    virtual void RepaintHost() = 0;
    // Selects the report's Units again (repaints every ruler).
    virtual void ReselectUnits() = 0;
};

// What a band size or printable size needs from its control. Bands and printables implement it.
class FOLIO_EXPORT TQRSizeHost
{
public:
    virtual ~TQRSizeHost() = default;
    // The control's current bounds in screen pixels.
    virtual QRect HostBounds() const = 0;
    virtual void SetHostBounds(int Left, int Top, int Width, int Height) = 0;
    // Zoom in percent of the parent when the parent is a report or band panel; 0 otherwise.
    virtual int ParentPanelZoom() const { return 0; }
};

} // namespace folio
