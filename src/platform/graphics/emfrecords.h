#pragma once
// What is known of each record type in one table: the least size the checker requires, the check of its
// own fields, and the player's handler.

#include "platform/graphics/emfformat.h"

#include <QString>

namespace folio {

class TEmfPlayer;

namespace emf {

// Checks a record's own fields once its size is known to be at least the minimum; Handles is the
// header's handle count. Returns the reason it is unusable, empty when fine.
using TRecordCheck = QString (*)(const TRecordView& R, quint32 Handles);
// Plays one checked record.
using TRecordPlay = void (*)(TEmfPlayer& Player, const TRecordView& R);

// One row of the record table.
struct TRecordKind
{
    quint32 MinSize = 8; // 8: no fixed part beyond type and size
    TRecordCheck Check = nullptr;
    TRecordPlay Play = nullptr; // null: the player skips the record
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

// The record handlers (emfplayer.cpp).
namespace play {
void OnPoly(TEmfPlayer& P, const TRecordView& R);
void OnPolyPoly(TEmfPlayer& P, const TRecordView& R);
void OnSetWindowExt(TEmfPlayer& P, const TRecordView& R);
void OnSetWindowOrg(TEmfPlayer& P, const TRecordView& R);
void OnSetViewportExt(TEmfPlayer& P, const TRecordView& R);
void OnSetViewportOrg(TEmfPlayer& P, const TRecordView& R);
void OnScaleExt(TEmfPlayer& P, const TRecordView& R);
void OnSetMapMode(TEmfPlayer& P, const TRecordView& R);
void OnSetBkMode(TEmfPlayer& P, const TRecordView& R);
void OnSetPolyFillMode(TEmfPlayer& P, const TRecordView& R);
void OnSetTextAlign(TEmfPlayer& P, const TRecordView& R);
void OnSetTextColor(TEmfPlayer& P, const TRecordView& R);
void OnSetBkColor(TEmfPlayer& P, const TRecordView& R);
void OnMoveTo(TEmfPlayer& P, const TRecordView& R);
void OnExcludeClipRect(TEmfPlayer& P, const TRecordView& R);
void OnIntersectClipRect(TEmfPlayer& P, const TRecordView& R);
void OnSaveDc(TEmfPlayer& P, const TRecordView& R);
void OnRestoreDc(TEmfPlayer& P, const TRecordView& R);
void OnSetWorldTransform(TEmfPlayer& P, const TRecordView& R);
void OnModifyWorldTransform(TEmfPlayer& P, const TRecordView& R);
void OnSelectObject(TEmfPlayer& P, const TRecordView& R);
void OnCreatePen(TEmfPlayer& P, const TRecordView& R);
void OnCreateBrush(TEmfPlayer& P, const TRecordView& R);
void OnDeleteObject(TEmfPlayer& P, const TRecordView& R);
void OnEllipse(TEmfPlayer& P, const TRecordView& R);
void OnRectangle(TEmfPlayer& P, const TRecordView& R);
void OnRoundRect(TEmfPlayer& P, const TRecordView& R);
void OnArc(TEmfPlayer& P, const TRecordView& R);
void OnLineTo(TEmfPlayer& P, const TRecordView& R);
void OnBeginPath(TEmfPlayer& P, const TRecordView& R);
void OnEndPath(TEmfPlayer& P, const TRecordView& R);
void OnCloseFigure(TEmfPlayer& P, const TRecordView& R);
void OnPathDraw(TEmfPlayer& P, const TRecordView& R);
void OnSelectClipPath(TEmfPlayer& P, const TRecordView& R);
void OnAbortPath(TEmfPlayer& P, const TRecordView& R);
void OnExtSelectClipRgn(TEmfPlayer& P, const TRecordView& R);
void OnBitBlt(TEmfPlayer& P, const TRecordView& R);
void OnSetDiBitsToDevice(TEmfPlayer& P, const TRecordView& R);
void OnStretchDiBits(TEmfPlayer& P, const TRecordView& R);
void OnCreateFont(TEmfPlayer& P, const TRecordView& R);
void OnExtTextOut(TEmfPlayer& P, const TRecordView& R);
void OnCreatePatternBrush(TEmfPlayer& P, const TRecordView& R);
void OnExtCreatePen(TEmfPlayer& P, const TRecordView& R);
void OnSmallTextOut(TEmfPlayer& P, const TRecordView& R);
} // namespace play

} // namespace emf

} // namespace folio
