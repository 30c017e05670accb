// Pictures we write are read by another program: emf2svg-conv turns a page into SVG, and every text
// must come out at the position we recorded.
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafilecanvas.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace folio;

namespace {

// One text element as read from the SVG. X and Y are the raw x and y attributes, so they stay in
// the coordinates of the enclosing group. Anchor is empty when the element has no text-anchor.
struct TSvgText
{
    QString Text;
    double X = 0, Y = 0;
    QString Anchor;
};

// The texts of an SVG in the coordinates of their group (the picture's logical coordinates); Shift
// receives the translation of the outermost group (where the picture's bounds start).
QList<TSvgText> SvgTexts(const QByteArray& Svg, QPointF& Shift)
{
    QList<TSvgText> Out;
    QXmlStreamReader R(Svg);
    // A stack of cumulative translations, seeded with a zero point so that Offsets.last() has a
    // value for the outermost group. Each opening g pushes its parent's offset plus its own
    // translate, and each closing g pops it.
    QList<QPointF> Offsets{QPointF()};
    // Matches a translate with two plain numbers separated by blanks or a comma. A translate with
    // one argument, or with exponents in its numbers, doesn't match, so that group adds no offset.
    static const QRegularExpression Translate(
        QStringLiteral("translate\\(\\s*([-0-9.]+)[ ,]+([-0-9.]+)\\s*\\)"));
    // An XML error also sets atEnd, so a malformed SVG returns the texts read so far, and the
    // count check in the test then fails.
    while (!R.atEnd()) {
        R.readNext();
        if (R.isStartElement() && R.name() == QLatin1String("g")) {
            QPointF O = Offsets.last();
            const auto M = Translate.match(R.attributes().value(QLatin1String("transform")).toString());
            if (M.hasMatch())
                O += QPointF(M.captured(1).toDouble(), M.captured(2).toDouble());
            // When only the seed entry is on the stack, this g is a top-level group. If several
            // top-level groups appear, Shift ends up with the last one's offset.
            if (Offsets.size() == 1)
                Shift = O;
            Offsets << O;
        } else if (R.isEndElement() && R.name() == QLatin1String("g")) {
            Offsets.removeLast();
        } else if (R.isStartElement() && R.name() == QLatin1String("text")) {
            TSvgText T;
            T.X = R.attributes().value(QLatin1String("x")).toDouble();
            T.Y = R.attributes().value(QLatin1String("y")).toDouble();
            T.Anchor = R.attributes().value(QLatin1String("text-anchor")).toString();
            // IncludeChildElements joins the text of nested elements and leaves the reader at the
            // end of the text element. Entities such as &lt; and &amp; come back decoded, so "Top
            // <&> aligned" compares equal to the drawn string.
            T.Text = R.readElementText(QXmlStreamReader::IncludeChildElements);
            Out << T;
        }
    }
    return Out;
}

} // namespace

class TEmfInteropTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emf2svgPlacesTextsAtTheirRecordedPositions();
};

void TEmfInteropTest::emf2svgPlacesTextsAtTheirRecordedPositions()
{
    // findExecutable searches PATH and returns an empty string when the tool isn't there, so the
    // test fails instead of skipping.
    const QString Tool = QStandardPaths::findExecutable(QStringLiteral("emf2svg-conv"));
    QVERIFY2(!Tool.isEmpty(), "emf2svg-conv is missing (package emf2svg, installed by scripts/setup.sh)");

    struct TCase
    {
        QString Text;
        int X, Y;
        quint32 Align;
        const char* Anchor;
    };
    // Texts are matched to SVG text elements by index. The order here must therefore be the
    // drawing order, and nothing else on the page may produce a text element.
    const QList<TCase> Cases = {
        {QStringLiteral("Left on the baseline"), 40, 50, TA_LEFT | TA_BASELINE, "start"},
        {QStringLiteral("Right 12,345.67"), 560, 80, TA_RIGHT | TA_BASELINE, "end"},
        {QStringLiteral("Centred"), 300, 110, TA_CENTER | TA_BASELINE, "middle"},
        {QStringLiteral("\u5831\u8868 CJK \u9801\u78BC"), 40, 140, TA_LEFT | TA_BASELINE, "start"},
        {QStringLiteral("Top <&> aligned"), 40, 170, TA_LEFT | TA_TOP, "start"},
    };
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    const QString Emf = Dir.filePath(QStringLiteral("page.emf")),
                  Svg = Dir.filePath(QStringLiteral("page.svg"));
    {
        TMetafile M;
        M.SetWidth(600);
        M.SetHeight(220);
        {
            TMetafileCanvas C(&M);
            C.Font()->SetName(QStringLiteral("Arial"));
            C.Font()->SetSize(10);
            C.SetBkMode(bmTransparent);
            C.Brush()->SetStyle(TBrush::bsClear);
            // The frame encloses every text point, so its corner at 10,10 is where the picture's
            // bounds start; the -10,-10 shift checked below relies on this.
            C.Rectangle(10, 10, 590, 210);
            for (const TCase& T : Cases) {
                C.SetTextAlign(T.Align);
                C.TextOut(T.X, T.Y, T.Text);
            }
        }
        // Saving happens after the canvas's scope has closed, so whatever the canvas does when
        // destroyed is done before the file is written.
        M.SaveToFile(Emf);
    }
    QProcess P;
    P.start(Tool, {QStringLiteral("-i"), Emf, QStringLiteral("-o"), Svg});
    // Waits at most 60000 ms; a false result also covers a process that never started.
    QVERIFY(P.waitForFinished(60000));
    QVERIFY2(P.exitCode() == 0, P.readAllStandardError().constData());
    QFile F(Svg);
    QVERIFY(F.open(QIODevice::ReadOnly));
    QPointF Shift;
    const QList<TSvgText> Texts = SvgTexts(F.readAll(), Shift);
    QCOMPARE(Shift, QPointF(-10, -10)); // the frame rectangle starts the recorded bounds
    QCOMPARE(Texts.size(), Cases.size());
    for (int I = 0; I < Cases.size(); ++I) {
        const TCase& C = Cases[I];
        const TSvgText& T = Texts[I];
        QCOMPARE(T.Text, C.Text);
        QCOMPARE(T.Anchor, QString::fromLatin1(C.Anchor));
        // X is compared exactly for every anchor. For example, "Right 12,345.67" must carry x=560
        // with anchor end, not an x moved left by the text's width.
        QCOMPARE(T.X, double(C.X));
        if (C.Align & TA_BASELINE)
            QCOMPARE(T.Y, double(C.Y));
        else // a top-aligned text has its baseline within one font height below the point
            QVERIFY2(T.Y > C.Y && T.Y <= C.Y + 13, qPrintable(QString::number(T.Y)));
    }
}

QTEST_MAIN(TEmfInteropTest)
#include "test_emfinterop.moc"
