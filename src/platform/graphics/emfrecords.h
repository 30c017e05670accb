#pragma once
// What is known of each record type in one table: the least size the checker requires, the check of its
// own fields, and its handler: a state handler for records that change the playback state (shared by the
// player and every other reader), a player handler for records that draw.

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
struct TRecordKind
{
    quint32 MinSize = 8; // 8: no fixed part beyond type and size
    TRecordCheck Check = nullptr;
    TRecordPlay Play = nullptr;   // drawing records; null with State null: the player skips the record
    TRecordState State = nullptr; // state records
};

// The row of a record type; unknown types get a row with neither check nor handler.
const TRecordKind& RecordKind(quint32 Type);

// The record checks (emfchecker.cpp).
namespace check {
QString Points32(const TRecordView& R, quint32 Handles);
QString Points16(const TRecordView& R, quint32 Handles);
QString PolyPoints32(const TRecordView& R, quint32 Handles);
QString PolyPoints16(const TRecordView& R, quint32 Handles);
QString ObjectUse(const TRecordView& R, quint32 Handles);
QString Created(const TRecordView& R, quint32 Handles);
QString ExtCreatePen(const TRecordView& R, quint32 Handles);
QString PatternBrush(const TRecordView& R, quint32 Handles);
QString Text(const TRecordView& R, quint32 Handles);
QString SmallText(const TRecordView& R, quint32 Handles);
QString Comment(const TRecordView& R, quint32 Handles);
QString Region(const TRecordView& R, quint32 Handles);
QString Blt(const TRecordView& R, quint32 Handles);
QString DiBits(const TRecordView& R, quint32 Handles);
QString Eof(const TRecordView& R, quint32 Handles);
} // namespace check

// The state handlers (emfplaybackstate.cpp).
namespace state {
void OnSetWindowExt(TEmfPlaybackState& S, const TRecordView& R);
void OnSetWindowOrg(TEmfPlaybackState& S, const TRecordView& R);
void OnSetViewportExt(TEmfPlaybackState& S, const TRecordView& R);
void OnSetViewportOrg(TEmfPlaybackState& S, const TRecordView& R);
void OnScaleExt(TEmfPlaybackState& S, const TRecordView& R);
void OnSetMapMode(TEmfPlaybackState& S, const TRecordView& R);
void OnSetBkMode(TEmfPlaybackState& S, const TRecordView& R);
void OnSetPolyFillMode(TEmfPlaybackState& S, const TRecordView& R);
void OnSetTextAlign(TEmfPlaybackState& S, const TRecordView& R);
void OnSetTextColor(TEmfPlaybackState& S, const TRecordView& R);
void OnSetBkColor(TEmfPlaybackState& S, const TRecordView& R);
void OnMoveTo(TEmfPlaybackState& S, const TRecordView& R);
void OnExcludeClipRect(TEmfPlaybackState& S, const TRecordView& R);
void OnIntersectClipRect(TEmfPlaybackState& S, const TRecordView& R);
void OnSaveDc(TEmfPlaybackState& S, const TRecordView& R);
void OnRestoreDc(TEmfPlaybackState& S, const TRecordView& R);
void OnSetWorldTransform(TEmfPlaybackState& S, const TRecordView& R);
void OnModifyWorldTransform(TEmfPlaybackState& S, const TRecordView& R);
void OnSelectObject(TEmfPlaybackState& S, const TRecordView& R);
void OnCreatePen(TEmfPlaybackState& S, const TRecordView& R);
void OnCreateBrush(TEmfPlaybackState& S, const TRecordView& R);
void OnDeleteObject(TEmfPlaybackState& S, const TRecordView& R);
void OnBeginPath(TEmfPlaybackState& S, const TRecordView& R);
void OnEndPath(TEmfPlaybackState& S, const TRecordView& R);
void OnCloseFigure(TEmfPlaybackState& S, const TRecordView& R);
void OnSelectClipPath(TEmfPlaybackState& S, const TRecordView& R);
void OnAbortPath(TEmfPlaybackState& S, const TRecordView& R);
void OnExtSelectClipRgn(TEmfPlaybackState& S, const TRecordView& R);
void OnCreateFont(TEmfPlaybackState& S, const TRecordView& R);
void OnCreatePatternBrush(TEmfPlaybackState& S, const TRecordView& R);
void OnExtCreatePen(TEmfPlaybackState& S, const TRecordView& R);
} // namespace state

// The drawing handlers (emfplayer.cpp).
namespace play {
void OnPoly(TEmfPlayer& P, const TRecordView& R);
void OnPolyPoly(TEmfPlayer& P, const TRecordView& R);
void OnEllipse(TEmfPlayer& P, const TRecordView& R);
void OnRectangle(TEmfPlayer& P, const TRecordView& R);
void OnRoundRect(TEmfPlayer& P, const TRecordView& R);
void OnArc(TEmfPlayer& P, const TRecordView& R);
void OnLineTo(TEmfPlayer& P, const TRecordView& R);
void OnPathDraw(TEmfPlayer& P, const TRecordView& R);
void OnBitBlt(TEmfPlayer& P, const TRecordView& R);
void OnSetDiBitsToDevice(TEmfPlayer& P, const TRecordView& R);
void OnStretchDiBits(TEmfPlayer& P, const TRecordView& R);
void OnExtTextOut(TEmfPlayer& P, const TRecordView& R);
void OnSmallTextOut(TEmfPlayer& P, const TRecordView& R);
} // namespace play

} // namespace emf

} // namespace folio
