#pragma once
// TQRFrame: the four optional border lines of a report, band or printable.

#include "platform/core/visibility.h"
#include "platform/graphics/canvas.h"

#include <QObject>
#include <QRect>
#include <functional>

namespace folio {

// The border lines of a report, band or printable and their drawing. Lines are filled rectangles whose
// thickness is Width points converted with the canvas scales, so they look the same on every device.
class FOLIO_EXPORT TQRFrame : public TPersistent
{
    Q_OBJECT
    Q_CLASSINFO("idents:Color", "TColor")
    Q_CLASSINFO("default:Color", "clBlack")
    Q_CLASSINFO("default:DrawTop", "False")
    Q_CLASSINFO("default:DrawBottom", "False")
    Q_CLASSINFO("default:DrawLeft", "False")
    Q_CLASSINFO("default:DrawRight", "False")
    Q_CLASSINFO("default:Style", "psSolid")
    Q_CLASSINFO("default:Width", "1")
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(bool DrawTop READ DrawTop WRITE SetDrawTop)
    Q_PROPERTY(bool DrawBottom READ DrawBottom WRITE SetDrawBottom)
    Q_PROPERTY(bool DrawLeft READ DrawLeft WRITE SetDrawLeft)
    Q_PROPERTY(bool DrawRight READ DrawRight WRITE SetDrawRight)
    Q_PROPERTY(folio::TPen::TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    enum TSide { sdTop = 0, sdBottom = 1, sdLeft = 2, sdRight = 3 };

    explicit TQRFrame(QObject* Parent = nullptr) : TPersistent(Parent) {}

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool DrawTop() const { return FDraw[sdTop]; }
    void SetDrawTop(bool V) { SetLine(sdTop, V); }
    bool DrawBottom() const { return FDraw[sdBottom]; }
    void SetDrawBottom(bool V) { SetLine(sdBottom, V); }
    bool DrawLeft() const { return FDraw[sdLeft]; }
    void SetDrawLeft(bool V) { SetLine(sdLeft, V); }
    bool DrawRight() const { return FDraw[sdRight]; }
    void SetDrawRight(bool V) { SetLine(sdRight, V); }
    // The four line switches share this setter.
    void SetLine(int Side, bool Value);
    TPen::TPenStyle Style() const { return FStyle; }
    void SetStyle(TPen::TPenStyle Value);
    // Thickness in points (1/72 inch); -1 means one device pixel; 0 draws nothing visible.
    int Width() const { return FWidth; }
    void SetWidth(int Value);

    // Called after every change (the owning control repaints).
    void SetOnChange(std::function<void()> Handler) { FOnChange = std::move(Handler); }

    bool HasAnyLine() const { return FDraw[0] || FDraw[1] || FDraw[2] || FDraw[3]; }
    // Width 1, the frame's style and colour.
    void ApplyToPen(TPen& Pen) const;
    // Draws the enabled lines inside R (device pixels, right and bottom edges excluded) as filled strips;
    // ScaleX and ScaleY are device pixels per tenth of a millimetre. The brush is left clear.
    void DrawFrame(TCanvas& Canvas, const QRect& R, long double ScaleX, long double ScaleY) const;
    // Strip thickness in device pixels for a scale.
    int Thickness(long double Scale) const;

    void Assign(const TQRFrame& Source);

private:
    void Changed();

    TColor FColor = clBlack;
    bool FDraw[4] = {false, false, false, false};
    TPen::TPenStyle FStyle = TPen::psSolid;
    int FWidth = 1;
    std::function<void()> FOnChange;
};

} // namespace folio
