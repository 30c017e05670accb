/*
 * Draws the preview toolbar's pictures with QPainter on a 24-unit grid, so one drawing serves any
 * pixel size. PreviewIcon renders an index at 24 and 48 pixels by scaling the painter, and adds a
 * faded copy of each size as the disabled picture. Draw picks the picture by index and builds it
 * from small helpers (Sheet, Arrow, Bar, Lens, Printer) that share three colours. The helpers set
 * pen and brush and leave them so, which is why each case sets its own before drawing more.
 */
#include "preview/previewicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace folio {

namespace {
// Strokes and outlines, the accent of arrows, bars and marks, and the fill of paper, shared by
// every helper below.
const QColor Ink(0x30, 0x30, 0x38);
const QColor Accent(0x1c, 0x5f, 0xb8);
const QColor Paper(0xff, 0xff, 0xff);

// A sheet of paper with a folded corner and a few text lines, in a 24-pixel box.
void Sheet(QPainter& P, const QRectF& R, bool Lines = true)
{
    QPainterPath Path;
    // The folded corner is 30 percent of the width: for an 11-wide sheet F is 3.3, so the top edge
    // stops 3.3 short of the right and the right edge starts 3.3 down.
    const qreal F = R.width() * 0.3;
    Path.moveTo(R.topLeft());
    Path.lineTo(R.right() - F, R.top());
    Path.lineTo(R.right(), R.top() + F);
    Path.lineTo(R.bottomRight());
    Path.lineTo(R.bottomLeft());
    Path.closeSubpath();
    P.setPen(QPen(Ink, 1.2));
    P.setBrush(Paper);
    P.drawPath(Path);
    // These two lines draw the crease, the inner corner of the cut-off triangle.
    P.drawLine(QPointF(R.right() - F, R.top()), QPointF(R.right() - F, R.top() + F));
    P.drawLine(QPointF(R.right() - F, R.top() + F), QPointF(R.right(), R.top() + F));
    if (Lines) {
        P.setPen(QPen(QColor(0x90, 0x90, 0x98), 1));
        // Text lines start 2.5 below the fold, run 2.5 apart and stop 1.5 above the bottom: a
        // sheet at top 3.5, height 15 (bottom 18.5), F 3.3 gets lines at 9.3, 11.8, 14.3 and 16.8.
        for (qreal Y = R.top() + F + 2.5; Y < R.bottom() - 1.5; Y += 2.5)
            P.drawLine(QPointF(R.left() + 2.5, Y), QPointF(R.right() - 2.5, Y));
    }
}

// A solid triangle pointing left (Dir -1) or right (Dir 1) centred at X.
void Arrow(QPainter& P, qreal X, int Dir)
{
    QPolygonF T;
    // The tip lies 4 past X in direction Dir and the base 4 behind it, spanning rows 6 to 18
    // around the middle row 12; Dir -1 mirrors the same points.
    T << QPointF(X + 4 * Dir, 12) << QPointF(X - 4 * Dir, 6) << QPointF(X - 4 * Dir, 18);
    P.setPen(Qt::NoPen);
    P.setBrush(Accent);
    P.drawPolygon(T);
}

void Bar(QPainter& P, qreal X)
{
    P.setPen(Qt::NoPen);
    P.setBrush(Accent);
    // Spans rows 6 to 18 like the arrows, so first and last page show a bar flush beside an arrow.
    P.drawRect(QRectF(X - 1, 6, 2.2, 12));
}

void Lens(QPainter& P, const QPointF& C, qreal Radius)
{
    P.setPen(QPen(Ink, 2, Qt::SolidLine, Qt::RoundCap));
    // The handle goes first, from 0.7 to 1.6 radii out along the diagonal, so the filled lens
    // painted next covers its inner end.
    P.drawLine(C + QPointF(Radius * 0.7, Radius * 0.7), C + QPointF(Radius * 1.6, Radius * 1.6));
    P.setPen(QPen(Ink, 1.6));
    P.setBrush(QColor(0xdd, 0xea, 0xfa));
    P.drawEllipse(C, Radius, Radius);
}

void Printer(QPainter& P)
{
    // A sheet without lines stands out of the top; the body drawn next covers its lower strip.
    Sheet(P, QRectF(7, 2.5, 10, 8), false);
    P.setPen(QPen(Ink, 1.2));
    P.setBrush(QColor(0xd8, 0xd8, 0xdc));
    P.drawRoundedRect(QRectF(3.5, 9.5, 17, 8), 1.5, 1.5);
    P.setBrush(Paper);
    // The output sheet overlaps the body's lower edge and hangs 4 below it.
    P.drawRect(QRectF(7, 14.5, 10, 7));
    P.setPen(QPen(QColor(0x90, 0x90, 0x98), 1));
    P.drawLine(QPointF(8.5, 17), QPointF(15.5, 17));
    P.drawLine(QPointF(8.5, 19), QPointF(15.5, 19));
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0x2e, 0xa0, 0x43));
    P.drawEllipse(QPointF(17.5, 11.8), 0.9, 0.9);
}

void Draw(QPainter& P, int Index)
{
    // An index outside 0 to 12, including 13, draws nothing and leaves a transparent picture.
    switch (Index) {
    case 0: // zoom to fit: a whole page with corner marks
        Sheet(P, QRectF(6.5, 3.5, 11, 15));
        P.setPen(QPen(Accent, 1.6));
        for (int Sx : {-1, 1})
            for (int Sy : {-1, 1}) {
                // Each corner sits 9 left or right of column 12 and 9.5 above or below row 11,
                // with two 3.5 strokes pointing back inward: Sx 1, Sy -1 gives corner (21, 1.5)
                // and strokes to (17.5, 1.5) and (21, 5).
                const QPointF C(12 + Sx * 9, 11 + Sy * 9.5);
                P.drawLine(C, C - QPointF(Sx * 3.5, 0));
                P.drawLine(C, C - QPointF(0, Sy * 3.5));
            }
        break;
    case 1: // 100 %
        Lens(P, QPointF(10, 10), 6.5);
        P.setPen(Ink);
        {
            // The 7-pixel size is in grid units and scales with the rest; the font change stays
            // with this painter, which is new for each pixmap.
            QFont F = P.font();
            F.setPixelSize(7);
            F.setBold(true);
            P.setFont(F);
            P.drawText(QRectF(3.5, 6, 13, 8), Qt::AlignCenter, QStringLiteral("1:1"));
        }
        break;
    case 2: // zoom to width: a page with a double arrow across
        Sheet(P, QRectF(5.5, 3.5, 13, 17));
        P.setPen(QPen(Accent, 1.8));
        P.drawLine(QPointF(2, 12), QPointF(22, 12));
        P.setPen(Qt::NoPen);
        P.setBrush(Accent);
        P.drawPolygon(QPolygonF{QPointF(1, 12), QPointF(5, 9), QPointF(5, 15)});
        P.drawPolygon(QPolygonF{QPointF(23, 12), QPointF(19, 9), QPointF(19, 15)});
        break;
    case 3: // first page
        Bar(P, 7);
        Arrow(P, 13, -1);
        break;
    case 4: // previous page
        Arrow(P, 12, -1);
        break;
    case 5: // next page
        Arrow(P, 12, 1);
        break;
    case 6: // last page
        Arrow(P, 11, 1);
        Bar(P, 17);
        break;
    case 7: // printer setup: a printer and a spanner-like gear mark
        Printer(P);
        P.setPen(QPen(Accent, 1.6));
        P.setBrush(Paper);
        P.drawEllipse(QPointF(19, 5.5), 3, 3);
        P.drawLine(QPointF(19, 1), QPointF(19, 2.5));
        P.drawLine(QPointF(23.5, 5.5), QPointF(22, 5.5));
        break;
    case 8: // print
        Printer(P);
        break;
    case 9: { // load: an open folder
        P.setPen(QPen(Ink, 1.2));
        P.setBrush(QColor(0xf2, 0xc2, 0x4e));
        // The folder back is an open path; its fill still closes it, and the front panel drawn
        // next covers its lower part.
        QPainterPath Back;
        Back.moveTo(3, 19);
        Back.lineTo(3, 6);
        Back.lineTo(9, 6);
        Back.lineTo(11, 8);
        Back.lineTo(18, 8);
        Back.lineTo(18, 11);
        P.drawPath(Back);
        P.setBrush(QColor(0xf7, 0xd6, 0x80));
        P.drawPolygon(QPolygonF{QPointF(3, 19), QPointF(6.5, 11), QPointF(21.5, 11), QPointF(18, 19)});
        break;
    }
    case 10: // save: a disk
        P.setPen(QPen(Ink, 1.2));
        P.setBrush(Accent);
        P.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 1.5, 1.5);
        P.setBrush(Paper);
        P.drawRect(QRectF(6.5, 3.5, 11, 6.5));
        P.setBrush(QColor(0xd8, 0xd8, 0xdc));
        P.drawRect(QRectF(7, 13.5, 10, 7));
        break;
    case 11: // search
        Sheet(P, QRectF(3.5, 2.5, 12, 16));
        // The lens overlaps the sheet's lower right corner.
        Lens(P, QPointF(14, 13), 4.5);
        break;
    case 12: // go to page: a page with an arrow into it
        Sheet(P, QRectF(8.5, 3.5, 12, 17));
        P.setPen(QPen(Accent, 2, Qt::SolidLine, Qt::RoundCap));
        P.drawLine(QPointF(2.5, 12), QPointF(12, 12));
        P.setPen(Qt::NoPen);
        P.setBrush(Accent);
        P.drawPolygon(QPolygonF{QPointF(15.5, 12), QPointF(11, 8), QPointF(11, 16)});
        break;
    default: // blank
        break;
    }
}
} // namespace

QIcon PreviewIcon(int Index)
{
    QIcon Icon;
    // The painter scale maps the 24-unit drawing onto each size: at 48 pixels every coordinate
    // doubles.
    for (int Size : {24, 48}) {
        QPixmap Pix(Size, Size);
        // Filled first because a new QPixmap's contents are undefined and the pictures leave most
        // of the box empty.
        Pix.fill(Qt::transparent);
        QPainter P(&Pix);
        P.setRenderHint(QPainter::Antialiasing, true);
        P.scale(Size / 24.0, Size / 24.0);
        Draw(P, Index);
        // The painter must end before the pixmap is added to the icon and drawn into the faded
        // copy.
        P.end();
        Icon.addPixmap(Pix);
        // A disabled button shows a faded picture.
        QPixmap Faded(Size, Size);
        Faded.fill(Qt::transparent);
        QPainter F(&Faded);
        F.setOpacity(0.35);
        F.drawPixmap(0, 0, Pix);
        F.end();
        Icon.addPixmap(Faded, QIcon::Disabled);
    }
    return Icon;
}

} // namespace folio
