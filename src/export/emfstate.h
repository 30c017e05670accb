#pragma once
// TEmfStateTracker: follows the device-context state of a picture's records for readers that do not paint.

#include "platform/graphics/emfplayer.h"

namespace folio {

// Applies the state records of a picture (mapping, world transform, objects, colours, alignment, saved
// states, clipping) to a playback state whose base maps reference-device pixels to page pixels at 96 per
// inch, so that a reader can place what the drawing records draw.
class TEmfStateTracker
{
public:
    explicit TEmfStateTracker(const TMetafile& Picture);

    TEmfPlaybackState& State() { return FState; }
    const TEmfPlaybackState& State() const { return FState; }
    const TEmfDcState& Dc() const { return FState.Dc; }
    // Logical coordinates to page pixels.
    QTransform ToPage() const { return FState.LogicalToTarget(); }

    // Applies R when it is a state record; returns false for any other record. ClipChanged is set when the
    // record changed the clipping.
    bool Apply(const emf::TRecordView& R, bool& ClipChanged);

private:
    TEmfPlaybackState FState;
};

} // namespace folio
