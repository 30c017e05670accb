#pragma once
// A brush as the canvas and stored definitions know it.

#include "platform/core/component.h"
#include "platform/core/visibility.h"
#include "platform/graphics/color.h"

namespace folio {

// A brush: fill colour and pattern; bsClear fills nothing.
class FOLIO_EXPORT TBrush : public TPersistent
{
    Q_OBJECT
    Q_CLASSINFO("idents:Color", "TColor")
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TBrushStyle Style READ Style WRITE SetStyle)
public:
    enum TBrushStyle {
        bsSolid,
        bsClear,
        bsHorizontal,
        bsVertical,
        bsFDiagonal,
        bsBDiagonal,
        bsCross,
        bsDiagCross
    };
    Q_ENUM(TBrushStyle)

    explicit TBrush(QObject* Parent = nullptr) : TPersistent(Parent) {}
    void Assign(const TBrush& Source);

    TColor Color() const { return FColor; }
    // Setting a colour on a clear brush makes it solid, as the platform brush does.
    void SetColor(TColor Value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);

    bool operator==(const TBrush& Other) const { return FColor == Other.FColor && FStyle == Other.FStyle; }

Q_SIGNALS:
    void Changed();

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

} // namespace folio
