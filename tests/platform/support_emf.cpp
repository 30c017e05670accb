/*
 * Draws one fixed sample page through any TCanvas, covering aligned, bold, right-to-left and
 * other-script text, outlined and filled shapes, pen widths, clipping, a frame built from filled
 * strips, and opaque text background. RecordSamplePage sets a metafile to the page size and then
 * replays the same drawing through a metafile canvas. EmfData builds paths inside the emf folder
 * of the test data.
 */
#include "support_emf.h"

#include "platform/graphics/metafilecanvas.h"

namespace folio::test {

// Font, pen, brush, alignment and background settings persist on the canvas from one call to the
// next, so each change holds until it is set again, as with the bold style cleared after the
// baseline text.
void DrawSamplePage(TCanvas& C)
{
    C.Font()->SetName(QStringLiteral("Arial"));
    C.Font()->SetSize(10);
    C.Font()->SetColor(clBlack);
    C.SetBkMode(bmTransparent);

    C.SetTextAlign(TA_LEFT | TA_TOP);
    C.TextOut(20, 20, QStringLiteral("Left aligned TEST1"));
    // With TA_RIGHT, x is the right edge, so the text ends at 580 and lines up with the line at
    // 246.
    C.SetTextAlign(TA_RIGHT | TA_TOP);
    C.TextOut(580, 20, QStringLiteral("Right aligned 12,345.67"));
    C.SetTextAlign(TA_CENTER | TA_TOP);
    C.TextOut(300, 45, QStringLiteral("Centred heading"));
    C.SetTextAlign(TA_LEFT | TA_BASELINE);
    C.Font()->SetStyle(TFont::fsBold);
    C.Font()->SetColor(clNavy);
    C.TextOut(20, 90, QStringLiteral("Bold on the baseline"));
    C.Font()->SetStyle({});
    C.Font()->SetColor(clBlack);
    C.SetTextAlign(TA_RIGHT | TA_TOP | TA_RTLREADING);
    C.TextOut(580, 100, QStringLiteral("\u05E9\u05DC\u05D5\u05DD 123"));
    C.SetTextAlign(TA_LEFT | TA_TOP);
    C.Font()->SetSize(12);
    C.TextOut(20, 120, QStringLiteral("\u5831\u8868\u4E2D\u6587 Report \u9801\u78BC"));
    C.Font()->SetSize(10);

    C.Pen()->SetColor(clBlack);
    C.Pen()->SetWidth(1);
    C.Brush()->SetStyle(TBrush::bsClear);
    C.Rectangle(20, 160, 180, 220);
    C.Brush()->SetColor(clYellow);
    C.Rectangle(200, 160, 360, 220);
    C.Brush()->SetColor(clSilver);
    // FillRect takes x, y, width and height, whereas Rectangle takes corners. This box therefore
    // spans 380..460 by 160..220, the same height as the two rectangles before it.
    C.FillRect(QRect(380, 160, 80, 60));
    C.Pen()->SetColor(clRed);
    C.Pen()->SetWidth(3);
    C.MoveTo(20, 240);
    C.LineTo(580, 240);
    C.Pen()->SetWidth(1);
    C.Pen()->SetColor(clBlue);
    C.MoveTo(470, 160);
    C.LineTo(470, 220);
    C.Brush()->SetColor(clAqua);
    C.Ellipse(20, 260, 140, 330);
    C.Brush()->SetStyle(TBrush::bsClear);
    C.Pen()->SetColor(clGreen);
    C.RoundRect(160, 260, 300, 330, 20, 20);
    C.Pen()->SetColor(clBlack);
    C.Polyline({QPoint(320, 330), QPoint(360, 260), QPoint(400, 330)});

    // Clipped: only the inside of (420, 260)-(560, 320) is painted.
    C.IntersectClipRect(420, 260, 560, 320);
    C.Brush()->SetColor(clLime);
    // The fill covers 400..600 by 250..350, well past the clip box, so only the clipped part
    // should appear.
    C.FillRect(QRect(400, 250, 200, 100));
    C.SetTextAlign(TA_LEFT | TA_TOP);
    C.TextOut(400, 280, QStringLiteral("clipped text runs past the box"));
    C.RemoveClipping();

    // A frame as filled strips, the way report frames are drawn.
    C.Brush()->SetColor(clBlack);
    // The strips enclose 10..590 by 350..410: the bottom strip starts at 408 and the right strip
    // at 588, each 2 thick, so they end exactly on those edges.
    C.FillRect(QRect(10, 350, 580, 2));
    C.FillRect(QRect(10, 408, 580, 2));
    C.FillRect(QRect(10, 350, 2, 60));
    C.FillRect(QRect(588, 350, 2, 60));
    C.Brush()->SetStyle(TBrush::bsClear);
    // Opaque mode paints the yellow background colour behind the glyphs, unlike the transparent
    // mode set at the start.
    C.SetBkMode(bmOpaque);
    C.SetBkColor(clYellow);
    C.TextOut(30, 370, QStringLiteral("Opaque background"));
}

void RecordSamplePage(TMetafile& Picture)
{
    Picture.SetWidth(PageWidth);
    Picture.SetHeight(PageHeight);
    // The size is set before the canvas is made over the picture.
    TMetafileCanvas Canvas(&Picture);
    DrawSamplePage(Canvas);
}

QString EmfData(const QString& Name)
{
    // FOLIO_TEST_DATA is pasted in as a string literal, so the folder prefix is fixed at build
    // time.
    return QStringLiteral(FOLIO_TEST_DATA "/emf/") + Name;
}

} // namespace folio::test
