/*
 * Brush setters that emit Changed only when colour or style really change; colouring a clear brush
 * also turns it solid.
 */
#include "platform/graphics/brush.h"

namespace folio {

void TBrush::Assign(const TBrush& Source)
{
    if (*this == Source)
        return;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    Q_EMIT Changed();
}

void TBrush::SetColor(TColor Value)
{
    // On a clear brush this never returns early, because the style becomes solid even when the
    // colour is the same.
    if (FColor == Value && FStyle != bsClear)
        return;
    FColor = Value;
    if (FStyle == bsClear)
        FStyle = bsSolid;
    Q_EMIT Changed();
}

void TBrush::SetStyle(TBrushStyle Value)
{
    if (FStyle != Value) {
        FStyle = Value;
        Q_EMIT Changed();
    }
}

} // namespace folio
