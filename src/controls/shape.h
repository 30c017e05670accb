#pragma once
// TQRShape: a printable rectangle, ellipse, rounded rectangle or one or two lines.

#include "engine/printable.h"
#include "platform/core/visibility.h"
#include "platform/graphics/canvas.h"

namespace folio {

// A simple figure drawn with its own pen and brush inside its box on the band. A vertical line shape
// tagged 1000 is also drawn by its band over the band's whole printed height.
class FOLIO_EXPORT TQRShape : public TQRPrintable
{
    Q_OBJECT
    Q_CLASSINFO("default:Height", "65")
    Q_CLASSINFO("default:Width", "65")
    Q_CLASSINFO("default:RoundFactor", "0")
    Q_CLASSINFO("default:VertAdjust", "0")
    Q_PROPERTY(folio::TBrush* Brush READ Brush)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(folio::TPen* Pen READ Pen)
    Q_PROPERTY(folio::TQRShape::TQRShapeType Shape READ Shape WRITE SetShape)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(float RoundFactor READ RoundFactor WRITE SetRoundFactor)
    Q_PROPERTY(int VertAdjust READ VertAdjust WRITE SetVertAdjust)
public:
    enum TQRShapeType {
        qrsRectangle,
        qrsCircle,
        qrsVertLine,
        qrsHorLine,
        qrsTopAndBottom,
        qrsRightAndLeft,
        qrsRoundRect
    };
    Q_ENUM(TQRShapeType)

    explicit TQRShape(TComponent* AOwner = nullptr);

    TQRShapeType Shape() const { return FShape; }
    void SetShape(TQRShapeType Value);
    TBrush* Brush() const { return FBrush; }
    void SetBrush(const TBrush& Value) { FBrush->Assign(Value); }
    TPen* Pen() const { return FPen; }
    void SetPen(const TPen& Value) { FPen->Assign(Value); }
    float RoundFactor() const { return FRoundFactor; }
    void SetRoundFactor(float Value);
    // Stored and read back; it does not change the drawing.
    int VertAdjust() const { return FVertAdjust; }
    void SetVertAdjust(int Value) { FVertAdjust = Value; }

    // Draws the figure with the shape's pen and brush; the shape's own frame is not printed.
    void PrintAt(int X, int Y) override;
    void PaintDesign(TPainterCanvas& Canvas) override;

private:
    void Draw(TCanvas& Canvas, int XL, int YT, int XR, int YB, int XMid, int YMid, int Corner);

    TQRShapeType FShape = qrsRectangle;
    TBrush* FBrush;
    TPen* FPen;
    float FRoundFactor = 0;
    int FVertAdjust = 0;
};

} // namespace folio
