#pragma once
// What is known of each record type in one table: the least size the checker requires, the check of its
// own fields, and its handler: a state handler for records that change the playback state (shared by the
// player and every other reader), a player handler for records that draw.

#include "platform/core/visibility.h"
#include "platform/graphics/emfformat.h"

#include <QString>

namespace folio {

class TEmfPlayer;
class TEmfPlaybackState;

namespace emf {

// Checks a record's own fields once its size is known to be at least the minimum; Handles is the
// header's handle count. Returns the reason it is unusable, empty when fine.
using TRecordCheck = QString (*)(const TRecordView& R, quint32 Handles);
// Plays one checked drawing record.
using TRecordPlay = void (*)(TEmfPlayer& Player, const TRecordView& R);
// Applies one checked state record.
using TRecordState = void (*)(TEmfPlaybackState& State, const TRecordView& R);

// One row of the record table.
struct FOLIO_EXPORT TRecordKind
{
    quint32 MinSize = 8; // 8: no fixed part beyond type and size
    TRecordCheck Check = nullptr;
    TRecordPlay Play = nullptr;   // drawing records; null with State null: the player skips the record
    TRecordState State = nullptr; // state records
};

// The row of a record type; unknown types get a row with neither check nor handler.
FOLIO_EXPORT const TRecordKind& RecordKind(quint32 Type);

// The record checks (emfchecker.cpp).
namespace check {
FOLIO_EXPORT QString Points32(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString Points16(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString PolyPoints32(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString PolyPoints16(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString ObjectUse(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString Created(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString ExtCreatePen(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString PatternBrush(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString Text(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString SmallText(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString Comment(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString Region(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString Blt(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString DiBits(const TRecordView& R, quint32 Handles);
FOLIO_EXPORT QString Eof(const TRecordView& R, quint32 Handles);
} // namespace check

// The state handlers (emfplaybackstate.cpp).
namespace state {
FOLIO_EXPORT void OnSetWindowExt(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSetWindowOrg(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSetViewportExt(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSetViewportOrg(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnScaleExt(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSetMapMode(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSetBkMode(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSetPolyFillMode(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSetTextAlign(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSetTextColor(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSetBkColor(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnMoveTo(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnExcludeClipRect(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnIntersectClipRect(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSaveDc(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnRestoreDc(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSetWorldTransform(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnModifyWorldTransform(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSelectObject(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnCreatePen(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnCreateBrush(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnDeleteObject(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnBeginPath(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnEndPath(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnCloseFigure(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnSelectClipPath(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnAbortPath(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnExtSelectClipRgn(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnCreateFont(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnCreatePatternBrush(TEmfPlaybackState& S, const TRecordView& R);
FOLIO_EXPORT void OnExtCreatePen(TEmfPlaybackState& S, const TRecordView& R);
} // namespace state

// The drawing handlers (emfplayer.cpp).
namespace play {
FOLIO_EXPORT void OnPoly(TEmfPlayer& P, const TRecordView& R);
FOLIO_EXPORT void OnPolyPoly(TEmfPlayer& P, const TRecordView& R);
FOLIO_EXPORT void OnEllipse(TEmfPlayer& P, const TRecordView& R);
FOLIO_EXPORT void OnRectangle(TEmfPlayer& P, const TRecordView& R);
FOLIO_EXPORT void OnRoundRect(TEmfPlayer& P, const TRecordView& R);
FOLIO_EXPORT void OnArc(TEmfPlayer& P, const TRecordView& R);
FOLIO_EXPORT void OnLineTo(TEmfPlayer& P, const TRecordView& R);
FOLIO_EXPORT void OnPathDraw(TEmfPlayer& P, const TRecordView& R);
FOLIO_EXPORT void OnBitBlt(TEmfPlayer& P, const TRecordView& R);
FOLIO_EXPORT void OnSetDiBitsToDevice(TEmfPlayer& P, const TRecordView& R);
FOLIO_EXPORT void OnStretchDiBits(TEmfPlayer& P, const TRecordView& R);
FOLIO_EXPORT void OnExtTextOut(TEmfPlayer& P, const TRecordView& R);
FOLIO_EXPORT void OnSmallTextOut(TEmfPlayer& P, const TRecordView& R);
} // namespace play

} // namespace emf

} // namespace folio
