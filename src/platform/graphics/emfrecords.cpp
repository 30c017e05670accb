/*
 * Maps each record type to what the checker and the player need to know about it. A fixed list of
 * rows gives the minimum size, field check, drawing handler and state handler for each type it
 * names. On its first call, RecordKind turns the list into an array indexed by type and answers
 * from that array afterwards. Any type outside the list gets a default row, so callers can pass
 * any number and then test the handler pointers for null.
 */
#include "platform/graphics/emfrecords.h"

#include <array>
#include <initializer_list>

namespace folio::emf {

namespace {

// One entry of the list. Members left out of a row keep their TRecordKind defaults, so {12,
// nullptr, nullptr} has a minimum size of 12 and neither a check nor a handler.
struct TRow
{
    // Every Type must be at most U_EMR_MAX, because it indexes the table directly.
    quint32 Type;
    // The row's members are minimum size, check, drawing handler and state handler, in that order.
    // State records such as SETWINDOWEXTEX leave Play null, and the player tries State before
    // Play.
    TRecordKind Kind;
};

using namespace check;
using namespace play;
using namespace state;

// Every record type the checker looks into or the player handles. Types not listed need only the
// common size rules and are skipped in playback.
const TRow Rows[] = {
    {U_EMR_POLYBEZIER, {28, Points32, OnPoly}},
    {U_EMR_POLYGON, {28, Points32, OnPoly}},
    {U_EMR_POLYLINE, {28, Points32, OnPoly}},
    {U_EMR_POLYBEZIERTO, {28, Points32, OnPoly}},
    {U_EMR_POLYLINETO, {28, Points32, OnPoly}},
    {U_EMR_POLYPOLYLINE, {32, PolyPoints32, OnPolyPoly}},
    {U_EMR_POLYPOLYGON, {32, PolyPoints32, OnPolyPoly}},
    {U_EMR_SETWINDOWEXTEX, {16, nullptr, nullptr, OnSetWindowExt}},
    {U_EMR_SETWINDOWORGEX, {16, nullptr, nullptr, OnSetWindowOrg}},
    {U_EMR_SETVIEWPORTEXTEX, {16, nullptr, nullptr, OnSetViewportExt}},
    {U_EMR_SETVIEWPORTORGEX, {16, nullptr, nullptr, OnSetViewportOrg}},
    {U_EMR_SETBRUSHORGEX, {16, nullptr, nullptr}},
    {U_EMR_EOF, {20, Eof, nullptr}},
    {U_EMR_SETMAPMODE, {12, nullptr, nullptr, OnSetMapMode}},
    {U_EMR_SETBKMODE, {12, nullptr, nullptr, OnSetBkMode}},
    {U_EMR_SETPOLYFILLMODE, {12, nullptr, nullptr, OnSetPolyFillMode}},
    {U_EMR_SETROP2, {12, nullptr, nullptr}},
    {U_EMR_SETSTRETCHBLTMODE, {12, nullptr, nullptr}},
    {U_EMR_SETTEXTALIGN, {12, nullptr, nullptr, OnSetTextAlign}},
    {U_EMR_SETTEXTCOLOR, {12, nullptr, nullptr, OnSetTextColor}},
    {U_EMR_SETBKCOLOR, {12, nullptr, nullptr, OnSetBkColor}},
    {U_EMR_OFFSETCLIPRGN, {16, nullptr, nullptr}},
    {U_EMR_MOVETOEX, {16, nullptr, nullptr, OnMoveTo}},
    {U_EMR_EXCLUDECLIPRECT, {24, nullptr, nullptr, OnExcludeClipRect}},
    {U_EMR_INTERSECTCLIPRECT, {24, nullptr, nullptr, OnIntersectClipRect}},
    {U_EMR_SCALEVIEWPORTEXTEX, {24, nullptr, nullptr, OnScaleExt}},
    {U_EMR_SCALEWINDOWEXTEX, {24, nullptr, nullptr, OnScaleExt}},
    {U_EMR_SAVEDC, {8, nullptr, nullptr, OnSaveDc}},
    {U_EMR_RESTOREDC, {12, nullptr, nullptr, OnRestoreDc}},
    {U_EMR_SETWORLDTRANSFORM, {32, nullptr, nullptr, OnSetWorldTransform}},
    {U_EMR_MODIFYWORLDTRANSFORM, {36, nullptr, nullptr, OnModifyWorldTransform}},
    {U_EMR_SELECTOBJECT, {12, ObjectUse, nullptr, OnSelectObject}},
    {U_EMR_CREATEPEN, {28, Created, nullptr, OnCreatePen}},
    {U_EMR_CREATEBRUSHINDIRECT, {24, Created, nullptr, OnCreateBrush}},
    {U_EMR_DELETEOBJECT, {12, ObjectUse, nullptr, OnDeleteObject}},
    {U_EMR_ELLIPSE, {24, nullptr, OnEllipse}},
    {U_EMR_RECTANGLE, {24, nullptr, OnRectangle}},
    {U_EMR_ROUNDRECT, {32, nullptr, OnRoundRect}},
    {U_EMR_ARC, {40, nullptr, OnArc}},
    {U_EMR_CHORD, {40, nullptr, OnArc}},
    {U_EMR_PIE, {40, nullptr, OnArc}},
    {U_EMR_LINETO, {16, nullptr, OnLineTo}},
    {U_EMR_ARCTO, {40, nullptr, nullptr}},
    {U_EMR_SETARCDIRECTION, {12, nullptr, nullptr}},
    {U_EMR_BEGINPATH, {8, nullptr, nullptr, OnBeginPath}},
    {U_EMR_ENDPATH, {8, nullptr, nullptr, OnEndPath}},
    {U_EMR_CLOSEFIGURE, {8, nullptr, nullptr, OnCloseFigure}},
    {U_EMR_FILLPATH, {24, nullptr, OnPathDraw}},
    {U_EMR_STROKEANDFILLPATH, {24, nullptr, OnPathDraw}},
    {U_EMR_STROKEPATH, {24, nullptr, OnPathDraw}},
    {U_EMR_SELECTCLIPPATH, {12, nullptr, nullptr, OnSelectClipPath}},
    {U_EMR_ABORTPATH, {8, nullptr, nullptr, OnAbortPath}},
    {U_EMR_COMMENT, {12, Comment, nullptr}},
    {U_EMR_EXTSELECTCLIPRGN, {16, Region, nullptr, OnExtSelectClipRgn}},
    {U_EMR_BITBLT, {100, Blt, OnBitBlt}},
    {U_EMR_STRETCHBLT, {108, Blt, OnBitBlt}},
    {U_EMR_SETDIBITSTODEVICE, {76, DiBits, OnSetDiBitsToDevice}},
    {U_EMR_STRETCHDIBITS, {80, DiBits, OnStretchDiBits}},
    {U_EMR_EXTCREATEFONTINDIRECTW, {104, Created, nullptr, OnCreateFont}},
    {U_EMR_EXTTEXTOUTA, {76, Text, OnExtTextOut}},
    {U_EMR_EXTTEXTOUTW, {76, Text, OnExtTextOut}},
    {U_EMR_POLYBEZIER16, {28, Points16, OnPoly}},
    {U_EMR_POLYGON16, {28, Points16, OnPoly}},
    {U_EMR_POLYLINE16, {28, Points16, OnPoly}},
    {U_EMR_POLYBEZIERTO16, {28, Points16, OnPoly}},
    {U_EMR_POLYLINETO16, {28, Points16, OnPoly}},
    {U_EMR_POLYPOLYLINE16, {32, PolyPoints16, OnPolyPoly}},
    {U_EMR_POLYPOLYGON16, {32, PolyPoints16, OnPolyPoly}},
    {U_EMR_CREATEMONOBRUSH, {32, PatternBrush, nullptr, OnCreatePatternBrush}},
    {U_EMR_CREATEDIBPATTERNBRUSHPT, {32, PatternBrush, nullptr, OnCreatePatternBrush}},
    {U_EMR_EXTCREATEPEN, {52, ExtCreatePen, nullptr, OnExtCreatePen}},
    {U_EMR_SMALLTEXTOUT, {36, SmallText, OnSmallTextOut}},
};

} // namespace

const TRecordKind& RecordKind(quint32 Type)
{
    // The table is built once, on the first call, as a function-local static. Each slot starts as
    // a default row with minimum size 8 and no check or handler.
    static const std::array<TRecordKind, U_EMR_MAX + 1> Table = [] {
        std::array<TRecordKind, U_EMR_MAX + 1> T{};
        for (const TRow& Row : Rows)
            T[Row.Type] = Row.Kind;
        return T;
    }();
    // This row is returned for numbers past the end of the table; it has minimum size 8 and
    // nothing to call.
    static const TRecordKind Unknown;
    return Type <= U_EMR_MAX ? Table[Type] : Unknown;
}

} // namespace folio::emf
