#pragma once
// The canvas that records EMF records into a picture, with the 96 pixels-per-inch screen as reference.

#include "platform/core/visibility.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"

#include <QByteArray>

namespace folio {

// Records every canvas operation as EMF records. The picture receives the finished records (header,
// records, EOF) when the canvas is destroyed or Close() is called; the picture's Width and Height at
// construction give its frame. Pens, brushes and fonts are created as objects only when a drawing
// needs a changed one.
class FOLIO_EXPORT TMetafileCanvas : public TCanvas
{
public:
    explicit TMetafileCanvas(TMetafile* Picture);
    ~TMetafileCanvas() override;

    // Finishes the picture; later drawing is ignored.
    void Close();

protected:
    void DoLine(const QPoint& From, const QPoint& To) override;
    void DoPolyline(const QList<QPoint>& Points) override;
    void DoPolygon(const QList<QPoint>& Points) override;
    // Recorded in 1/FineUnits of a pixel under a scaling world transform, between SaveDC and RestoreDC,
    // as one POLYPOLYGON record.
    void DoFillPolygons(const QList<QPolygonF>& Polygons) override;
    void DoRectangle(const QRect& R, bool Fill) override;
    void DoEllipse(const QRect& R) override;
    void DoRoundRect(const QRect& R, int CornerW, int CornerH) override;
    void DoTextOut(int X, int Y, quint32 Options, const QRect* Rect, const QString& Text) override;
    void DoIntersectClip(const QRect& R) override;
    void DoRemoveClipping() override;
    void DoStretchDraw(const QRect& R, const QImage& Image) override;
    void DoStretchDraw(const QRect& R, const TMetafile& Picture) override;
    void DoStretchDrawEncoded(const QRect& R, const QByteArray& Bytes, bool Jpeg,
                              const QSize& PixelSize) override;
    void DoDrawVector(const QRect& Clip, const std::function<void(QPainter&)>& Paint) override;

private:
    enum TSelect { sPen = 1, sBrush = 2, sFont = 4, sText = 8 };
    void Realize(int What, bool NullPen = false, bool NullBrush = false);
    void SelectPen(bool Null);
    void SelectBrush(bool Null);
    void SelectFont();
    char* Begin(quint32 Type, quint32 Size); // appends a zeroed record and returns it
    void Put(char* P, quint32 Off, quint32 V);
    void Bound(qint64 L, qint64 T, qint64 R, qint64 B);
    void PolyRecord(quint32 Type16, quint32 Type32, const QList<QPoint>& Points);
    quint32 NewSlot(int Kind);

    TMetafile* FPicture;
    QByteArray FBody;
    QList<quint32> FOffsets;
    bool FClosed = false;
    // What the records select now, to write only changes.
    TPen FRecordedPen;
    bool FPenKnown = false, FPenNull = false;
    TBrush FRecordedBrush;
    bool FBrushKnown = false, FBrushNull = false;
    TFont FRecordedFont;
    bool FFontKnown = false;
    quint32 FRecordedTextColor = 0xFFFFFFFF;
    quint32 FRecordedBkColor = 0xFFFFFFFF;
    int FRecordedBkMode = -1;
    quint32 FRecordedAlign = 0xFFFFFFFF;
    quint32 FSlot[3] = {0, 0, 0}; // object index of the selected pen, brush, font
    QFont FQFont;                 // the Qt font of the recorded font, for spacing and bounds
    TFontMetricsCache::TEntry FMetrics;
    qint64 FBounds[4];
};

} // namespace folio
