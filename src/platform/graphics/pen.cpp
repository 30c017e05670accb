/*
 * Each setter changes its field and emits Changed only when the value differs, so listeners see
 * one signal per real change; Assign copies all three fields and then emits Changed once.
 */
#include "platform/graphics/pen.h"

namespace folio {

void TPen::Assign(const TPen& Source)
{
    if (*this == Source)
        return;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    FWidth = Source.FWidth;
    Q_EMIT Changed();
}

void TPen::SetColor(TColor Value)
{
    if (FColor != Value) {
        FColor = Value;
        Q_EMIT Changed();
    }
}

void TPen::SetStyle(TPenStyle Value)
{
    if (FStyle != Value) {
        FStyle = Value;
        Q_EMIT Changed();
    }
}

void TPen::SetWidth(int Value)
{
    if (FWidth != Value) {
        FWidth = Value;
        Q_EMIT Changed();
    }
}

} // namespace folio
