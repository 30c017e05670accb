#pragma once
// Plays the records of a checked enhanced-metafile picture onto a QPainter.

#include "platform/core/visibility.h"
#include "platform/graphics/emfplaybackstate.h"

namespace folio {

// Walks the records and hands each to its handler; unknown records are skipped.
class FOLIO_EXPORT TEmfPlayer
{
public:
    TEmfPlayer(QPainter& Painter, const TMetafile& Picture, const QRectF& Target);
    ~TEmfPlayer();
    void Play();

    TEmfPlaybackState& State() { return FState; }
    QPainter& Painter() { return FPainter; }
    // The GDI painter with the current DC state and transform applied, ready for a logical drawing.
    TGdiPainter& Gdi();
    void ApplyClip();

    static constexpr qint64 MaxClipCost = TEmfPlaybackState::MaxClipCost;
    static constexpr qint64 MaxBitmapPixels = TEmfPlaybackState::MaxBitmapPixels;
    // Decodes a bitmap within the picture's budget (see TEmfPlaybackState::DecodeBitmap).
    QImage DecodeBitmap(const emf::TRecordView& R, quint32 At, quint32 Usage)
    {
        return FState.DecodeBitmap(R, At, Usage);
    }
    const QStringList& Warnings() const { return FState.Warnings(); }

private:
    QPainter& FPainter;
    const TMetafile& FPicture;
    TEmfPlaybackState FState;
    TGdiPainter FGdi;
    bool FInitialClipping = false;
    QRegion FInitialClip;
};

} // namespace folio
