/*
 * Declares the persistent pen whose colour, style and width are Qt properties for stored
 * definitions; each change made through a setter or Assign raises Changed.
 */
#pragma once
// A pen as the canvas and stored definitions know it.

#include "platform/core/component.h"
#include "platform/core/visibility.h"
#include "platform/graphics/color.h"

namespace folio {

// A pen: colour, width in pixels and line style.
class FOLIO_EXPORT TPen : public TPersistent
{
    Q_OBJECT
    Q_CLASSINFO("idents:Color", "TColor")
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
    // Q_ENUM registers these enumerators with the meta-object system, so the Style property can be
    // read and written by enumerator name.
    Q_ENUM(TPenStyle)

    explicit TPen(QObject* Parent = nullptr) : TPersistent(Parent) {}
    void Assign(const TPen& Source);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);

    // Equality compares only the three stored fields and ignores the QObject parent; Assign uses
    // it to skip both the copy and the signal for an identical pen.
    bool operator==(const TPen& Other) const
    {
        return FColor == Other.FColor && FStyle == Other.FStyle && FWidth == Other.FWidth;
    }

Q_SIGNALS:
    // Emitted after the fields are updated, never when a setter or Assign is given the current
    // value.
    void Changed();

private:
    TColor FColor = clBlack;
    TPenStyle FStyle = psSolid;
    int FWidth = 1;
};

} // namespace folio
