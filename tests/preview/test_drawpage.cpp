// The page drawing of the preview and thumbnails: paper, border, two-pixel shadow, and the picture inside;
// and the direction of the toolbar's paging arrows.

#include "preview/drawpageimage.h"
#include "preview/previewicons.h"
#include "support_preview.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace folio;
using namespace folio::test;

namespace {
const QRgb Back = qRgb(0x80, 0x80, 0x80);
const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);

// Draws into a 120 x 80 grey image at Rect.
QImage Draw(const TMetafile* Picture, const QRect& Rect, bool Framed)
{
    QImage Img(120, 80, QImage::Format_RGB32);
    Img.fill(Back);
    QPainter P(&Img);
    DrawPageImage(Picture, P, Rect, Framed);
    P.end();
    return Img;
}
} // namespace

class TestDrawPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void FramedSheet_data();
    void FramedSheet();
    void NothingWithoutPictureOrFrame();
    void PictureIsPlayedInside();
    void PagingArrowsPointTheirWay_data();
    void PagingArrowsPointTheirWay();
};

void TestDrawPage::FramedSheet_data()
{
    // Rectangle (10, 5) 100 x 60: R = 110, B = 65; border through (10,5) and (107,62); shadows to (109,64).
    QTest::addColumn<QPoint>("At");
    QTest::addColumn<QRgb>("Colour");
    QTest::newRow("top-left corner of the border") << QPoint(10, 5) << Black;
    QTest::newRow("paper just inside the border") << QPoint(11, 6) << White;
    QTest::newRow("right border line") << QPoint(107, 30) << Black;
    QTest::newRow("bottom border line") << QPoint(50, 62) << Black;
    QTest::newRow("paper next to the right border") << QPoint(106, 61) << White;
    QTest::newRow("right shadow, first column") << QPoint(108, 30) << Black;
    QTest::newRow("right shadow, last column") << QPoint(109, 30) << Black;
    QTest::newRow("right shadow starts two pixels down") << QPoint(109, 7) << Black;
    QTest::newRow("above the right shadow") << QPoint(109, 6) << Back;
    QTest::newRow("left of the bottom shadow") << QPoint(11, 64) << Back;
    QTest::newRow("bottom shadow start") << QPoint(12, 64) << Black;
    QTest::newRow("bottom-right corner of the shadow") << QPoint(109, 64) << Black;
    QTest::newRow("outside the rectangle right") << QPoint(110, 30) << Back;
    QTest::newRow("outside the rectangle below") << QPoint(50, 65) << Back;
}

void TestDrawPage::FramedSheet()
{
    QFETCH(QPoint, At);
    QFETCH(QRgb, Colour);
    const QImage Img = Draw(nullptr, QRect(10, 5, 100, 60), true);
    QCOMPARE(QColor(Img.pixel(At)).name(), QColor(Colour).name());
}

void TestDrawPage::NothingWithoutPictureOrFrame()
{
    const QImage Img = Draw(nullptr, QRect(10, 5, 100, 60), false);
    QImage Expected(120, 80, QImage::Format_RGB32);
    Expected.fill(Back);
    QCOMPARE(Img, Expected);
}

void TestDrawPage::PictureIsPlayedInside()
{
    // A page of large text lines drawn small: dark ink inside the paper, the border and shadow unchanged.
    const auto Page = MakeTextPage({QStringLiteral("██████████"), QStringLiteral("██████████")}, 200, 120);
    const QImage Img = Draw(Page.get(), QRect(10, 5, 100, 60), false);
    int Ink = 0;
    for (int Y = 6; Y < 62; ++Y)
        for (int X = 11; X < 107; ++X)
            Ink += qGray(Img.pixel(X, Y)) < 128;
    QVERIFY2(Ink > 20, qPrintable(QString::number(Ink)));
    QCOMPARE(Img.pixel(10, 5), Black);
    QCOMPARE(Img.pixel(109, 64), Black);
    QCOMPARE(Img.pixel(109, 6), Back);
}

void TestDrawPage::PagingArrowsPointTheirWay_data()
{
    QTest::addColumn<int>("Index");
    QTest::addColumn<bool>("Left");
    QTest::newRow("first page") << 3 << true;
    QTest::newRow("previous page") << 4 << true;
    QTest::newRow("next page") << 5 << false;
    QTest::newRow("last page") << 6 << false;
}

// A triangle's point is its thinnest column: it lies on the side the arrow points to.
void TestDrawPage::PagingArrowsPointTheirWay()
{
    QFETCH(int, Index);
    QFETCH(bool, Left);
    const QImage Img = PreviewIcon(Index).pixmap(24, 24).toImage();
    // Ink per column between the page's bar (if any) and the point: opaque pixels from the middle row out.
    QList<int> Height(Img.width(), 0);
    for (int X = 0; X < Img.width(); ++X)
        for (int Y = 0; Y < Img.height(); ++Y)
            if (qAlpha(Img.pixel(X, Y)) > 128)
                ++Height[X];
    int First = -1, Last = -1;
    for (int X = 0; X < Img.width(); ++X)
        if (Height[X] > 0 && Height[X] < 12) {
            if (First < 0)
                First = X;
            Last = X;
        }
    QVERIFY(First >= 0);
    // The point is thinner than the base.
    const bool PointsLeft = Height[First] < Height[Last];
    QCOMPARE(PointsLeft, Left);
}

QTEST_MAIN(TestDrawPage)
#include "test_drawpage.moc"
