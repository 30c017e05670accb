// Where text controls put their text, as the pages and the design surface show it: inside their frame
// lines, mirrored for right-to-left reading, auto-sized right or centre aligned texts with their fill, the
// designed text on the design surface, and fonts set in a definition.
#include "controls/controlclasses.h"
#include "engine/engineclasses.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"
#include "platform/data/dataclasses.h"
#include "platform/graphics/gditext.h"
#include "platform/text/format.h"
#include "support_report.h"

#include <QtTest>

using namespace folio;
using namespace folio::test;

namespace {

// Height of a line of Arial at a pixel height, as the 96 pixels-per-inch pages measure it.
int ArialLine(int PixelHeight)
{
    // The height is set negated, as the definitions in fontSetInADefinition write it: Font.Height
    // = -32 there is matched with ArialLine(32).
    TFont F;
    F.SetName(QStringLiteral("Arial"));
    F.SetHeight(-PixelHeight);
    // The height of the one-character text "W" stands for a line's height, which
    // fontSetInADefinition compares with the distance between the caption's two printed lines.
    return TFontMetricsCache::TextHeight(F.ToQFont(), QStringLiteral("W"));
}

// The first text item of a page and the boxes drawn after it (a text control's frame lines).
struct TTextAndFrame
{
    // The first item of kind Text on the page; it stays default-constructed, with an empty String,
    // when the page has no text.
    TPageItem Text;
    // Boxes in page order that come after that first text; boxes before it, such as a fill, are
    // not collected.
    QList<TPageItem> After;
};

// Walks the items once: only the first text item is kept, later text items are skipped, and every
// box after the first text is added to After, even boxes that follow a later text. The tests using
// it place one text control on the page.
TTextAndFrame TextAndFrame(const QList<TPageItem>& Items)
{
    TTextAndFrame R;
    // Seen switches once, at the first text, and from then on only boxes are gathered.
    bool Seen = false;
    for (const TPageItem& I : Items) {
        if (!Seen && I.Kind == TPageItem::Text) {
            R.Text = I;
            Seen = true;
        } else if (Seen && I.Kind == TPageItem::Box) {
            R.After << I;
        }
    }
    return R;
}

// The bounding box of the dark pixels of an image inside a rectangle, leaving out its edge rows and
// columns (where the corner marks are).
QRect InkInside(const QImage& Image, const QRect& R)
{
    // Starts as a null rectangle; QRect::united with a null rectangle returns the other, so the
    // first dark pixel sets the box and each later one widens it.
    QRect Ink;
    // QRect::bottom() and right() are the last row and column inside the rectangle, so starting
    // one in and stopping before them leaves out all four edge lines. Example: a box with top 10
    // and height 5 scans rows 11 to 13.
    for (int Y = R.top() + 1; Y < R.bottom(); ++Y)
        for (int X = R.left() + 1; X < R.right(); ++X)
            if (qGray(Image.pixel(X, Y)) < 128)
                Ink = Ink.united(QRect(X, Y, 1, 1));
    // Null when no pixel is darker than grey 128; designSurfaceShowsTheText checks for that before
    // it compares widths.
    return Ink;
}

} // namespace

// Each private slot is a Qt Test function; a slot with a _data partner runs once per row that the
// partner adds.
class TestTextLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before the first test: the evaluator is set up, format settings are reset to
        // default-constructed ones, and the data, engine and control classes are registered.
        InitializeEvaluator();
        SetFormatSettings(TFormatSettings());
        RegisterDataClasses();
        RegisterEngineClasses();
        RegisterControlClasses();
    }

    // Frame lines keep the text inside them: left-aligned text starts after the left line, right-aligned
    // text ends before the right line, centred text stands between the two, and the first line starts
    // below the top line, whatever the width of the lines (-1 is one device pixel). The control's box is
    // native (300, 150) to (900, 250) on the page.
    void framesKeepTheTextInside_data()
    {
        QTest::addColumn<int>("Alignment");
        QTest::addColumn<QString>("Sides");
        QTest::addColumn<int>("Width");
        // Alignments travel through the data table as ints and are cast back with
        // TQRPrintable::TAlignment in the test.
        const int L = TQRPrintable::taLeftJustify, R = TQRPrintable::taRightJustify,
                  C = TQRPrintable::taCenter;
        // Sides lists the lines to draw in the order top, bottom, left, right; the test matches
        // each drawn box to one letter by position, so every string keeps that order.
        QTest::newRow("right-aligned, right line of 1 point") << R << "R" << 1;
        QTest::newRow("right-aligned, left and right lines of 1 point") << R << "LR" << 1;
        QTest::newRow("right-aligned, all lines of 3 points") << R << "TBLR" << 3;
        QTest::newRow("centred, all lines of 3 points") << C << "TBLR" << 3;
        QTest::newRow("left-aligned, left and top lines of 3 points") << L << "TL" << 3;
        // A width of -1 asks for one device pixel, so the inner edges then sit one pixel inside
        // the box.
        QTest::newRow("left-aligned, one-pixel lines") << L << "TBLR" << -1;
        QTest::newRow("right-aligned, one-pixel lines") << R << "TBLR" << -1;
        // An empty Sides draws no line; the width of 1 is then never used, and the text is centred
        // between the box's own edges.
        QTest::newRow("centred, no lines") << C << "" << 1;
    }
    void framesKeepTheTextInside()
    {
        QFETCH(int, Alignment);
        QFETCH(QString, Sides);
        QFETCH(int, Width);
        auto Report = MakeReport();
        // The band's third argument is its height: 300 native here. The page adds 100 native on
        // each axis, so the label at (200, 50), 600 by 100, covers native (300, 150) to (900,
        // 250).
        TQRBand* Band = AddBand(*Report, rbTitle, 300);
        auto* Label = AddText<TQRLabel>(*Band, 200, 50, 600, 100);
        // AutoSize is turned off so the label keeps its 600-wide box; an auto-sized label would
        // take the width of its text and leave no room for the alignment checks.
        Label->SetAutoSize(false);
        Label->SetAlignment(TQRPrintable::TAlignment(Alignment));
        Label->Frame()->SetWidth(Width);
        Label->Frame()->SetDrawTop(Sides.contains(QLatin1Char('T')));
        Label->Frame()->SetDrawBottom(Sides.contains(QLatin1Char('B')));
        Label->Frame()->SetDrawLeft(Sides.contains(QLatin1Char('L')));
        Label->Frame()->SetDrawRight(Sides.contains(QLatin1Char('R')));
        Label->SetCaption(QStringLiteral("ABC"));
        const auto P = Build(*Report);
        const TTextAndFrame Drawn = TextAndFrame(PageItems(*P));
        QCOMPARE(Drawn.Text.String, QStringLiteral("ABC"));
        // The lines are drawn in the order top, bottom, left, right.
        QCOMPARE(Drawn.After.size(), Sides.size());
        // Starts from the box's own edges, converted to device pixels by Px, and moves each edge
        // to the inner side of its line: the top line's bottom, the left line's right edge, the
        // right line's left edge. The bottom line moves nothing, since only the top of the text is
        // checked.
        int InnerLeft = Px(300), InnerRight = Px(900), InnerTop = Px(150);
        for (int I = 0; I < Sides.size(); ++I) {
            const TPageItem& Line = Drawn.After[I];
            switch (Sides[I].unicode()) {
            case 'T':
                InnerTop = Line.Bottom;
                break;
            case 'L':
                InnerLeft = Line.Right;
                break;
            case 'R':
                InnerRight = Line.Left;
                break;
            default:
                break;
            }
        }
        // The message gives the text's anchor and the inner limits, so a failing row shows where
        // the text landed.
        const QString Where = QStringLiteral("text at %1,%2; inside %3..%4 below %5")
                                  .arg(Drawn.Text.At.x())
                                  .arg(Drawn.Text.At.y())
                                  .arg(InnerLeft)
                                  .arg(InnerRight)
                                  .arg(InnerTop);
        // At.x is the anchor on the aligned side: the left end of left-aligned text, the right end
        // of right-aligned text, the middle of centred text. Left and right allow 2 pixels of
        // slack; centred compares 2X with the sum of the edges. Example: with no lines the edges
        // are Px(300) and Px(900), so X must be within 1.5 pixels of Px(600).
        const int X = Drawn.Text.At.x();
        if (Alignment == TQRPrintable::taLeftJustify)
            QVERIFY2(X >= InnerLeft && X <= InnerLeft + 2, qPrintable(Where));
        else if (Alignment == TQRPrintable::taRightJustify)
            QVERIFY2(X <= InnerRight && X >= InnerRight - 2, qPrintable(Where));
        else
            QVERIFY2(qAbs(2 * X - (InnerLeft + InnerRight)) <= 3, qPrintable(Where));
        // Only the top is checked; the text's anchor y must be at or below the inner top edge.
        QVERIFY2(Drawn.Text.At.y() >= InnerTop, qPrintable(Where));
    }

    // Right-to-left reading mirrors the alignment of labels and of text-like fields (numbers keep
    // theirs) and marks the text for right-to-left reading. The box is native 300 to 900 across.
    void rightToLeftText_data()
    {
        QTest::addColumn<QString>("Source");
        QTest::addColumn<int>("BiDi");
        QTest::addColumn<int>("Alignment");
        QTest::addColumn<QChar>("Anchor");
        QTest::addColumn<bool>("Reading");
        // The three reading modes as ints, so they can travel through the data table.
        const int LTR = int(TBiDiMode::bdLeftToRight), RTL = int(TBiDiMode::bdRightToLeft),
                  ReadingOnly = int(TBiDiMode::bdRightToLeftReadingOnly);
        const int L = TQRPrintable::taLeftJustify, R = TQRPrintable::taRightJustify,
                  C = TQRPrintable::taCenter;
        // Anchor gives the edge where At.x must land (L at native 300, R at 900, C at 600).
        // Reading gives whether the text item carries ETO_RTLREADING.
        QTest::newRow("left to right: a left label stays left") << "label" << LTR << L << QChar('L') << false;
        QTest::newRow("right to left: a left label prints right")
            << "label" << RTL << L << QChar('R') << true;
        QTest::newRow("right to left: a right label prints left")
            << "label" << RTL << R << QChar('L') << true;
        QTest::newRow("right to left: a centred label stays centred")
            << "label" << RTL << C << QChar('C') << true;
        // Reading order alone keeps a left label on the left but still sets the right-to-left
        // reading flag.
        QTest::newRow("reading order only: alignment kept")
            << "label" << ReadingOnly << L << QChar('L') << true;
        QTest::newRow("right to left: a string field mirrors") << "S" << RTL << L << QChar('R') << true;
        // The float field stays on the left under right-to-left while the string field mirrors, so
        // mirroring depends on the field's type and not only on the mode.
        QTest::newRow("right to left: a float field keeps its alignment")
            << "F" << RTL << L << QChar('L') << true;
    }
    void rightToLeftText()
    {
        QFETCH(QString, Source);
        QFETCH(int, BiDi);
        QFETCH(int, Alignment);
        QFETCH(QChar, Anchor);
        QFETCH(bool, Reading);
        auto Report = MakeReport();
        // One record, with S = "abc" and F = 1.5, so each row prints one text whichever field it
        // reads.
        TRowsDataSet Data({{QStringLiteral("S"), ftString}, {QStringLiteral("F"), ftFloat}}, {{"abc", 1.5}});
        Data.Open();
        Report->SetDataSet(&Data);
        TQRBand* Band = AddBand(*Report, rbDetail, 300);
        // Both kinds are handled through their TQRCustomLabel base, so alignment and reading mode
        // are set the same way for each.
        TQRCustomLabel* Control = nullptr;
        if (Source == QLatin1String("label")) {
            auto* L = AddText<TQRLabel>(*Band, 200, 50, 600, 100);
            L->SetAutoSize(false);
            L->SetCaption(QStringLiteral("abc"));
            Control = L;
        } else {
            auto* F = AddText<TQRDBText>(*Band, 200, 50, 600, 100);
            F->SetAutoSize(false);
            F->SetDataSet(&Data);
            F->SetDataField(Source);
            Control = F;
        }
        Control->SetAlignment(TQRPrintable::TAlignment(Alignment));
        Control->SetBiDiMode(TBiDiMode(BiDi));
        const auto P = Build(*Report);
        const TPageItem Text = TextAndFrame(PageItems(*P)).Text;
        // A non-empty String shows that a text item was found; without one, TextAndFrame returns
        // an empty default item.
        QVERIFY(!Text.String.isEmpty());
        // Maps the anchor to the box's left edge, right edge or middle: native 300, 900 or 600
        // plus nothing, because the page offset is already in these numbers.
        const int Expected = Anchor == QLatin1Char('L')   ? Px(300)
                             : Anchor == QLatin1Char('R') ? Px(900)
                                                          : Px(600);
        QCOMPARE(Text.At.x(), Expected);
        // ETO_RTLREADING is the right-to-left reading bit of the text item's Options, the flag
        // from the GDI text header.
        QCOMPARE(bool(Text.Options & ETO_RTLREADING), Reading);
    }

    // An auto-sized data field aligned right or centred takes the width of each record's text and keeps
    // its right edge (native 1100) or its centre (native 800): the fill spans the text's width there and
    // the text stands at the fill's right edge or centre.
    void autoSizedTextAndItsFill_data()
    {
        QTest::addColumn<int>("Alignment");
        QTest::newRow("right-aligned") << int(TQRPrintable::taRightJustify);
        QTest::newRow("centred") << int(TQRPrintable::taCenter);
    }
    void autoSizedTextAndItsFill()
    {
        QFETCH(int, Alignment);
        // Lengths of 1, 12 and 3 characters, so from one record to the next the auto-sized width
        // both grows and shrinks.
        const QStringList Values = {QStringLiteral("a"), QStringLiteral("abcdefghijkl"),
                                    QStringLiteral("abc")};
        QList<QList<QVariant>> Rows;
        for (const QString& V : Values)
            Rows << QList<QVariant>{V};
        auto Report = MakeReport();
        TRowsDataSet Data({{QStringLiteral("S"), ftString}}, Rows);
        Data.Open();
        Report->SetDataSet(&Data);
        // The detail band is 100 native high, so the band of record Row starts at native 100 + 100
        // * Row.
        TQRBand* Band = AddBand(*Report, rbDetail, 100);
        // Right edge 500 + 600 = 1100 and centre 500 + 300 = 800 native. AutoSize is not set here;
        // the checks expect the field to take its text's width.
        auto* Field = AddText<TQRDBText>(*Band, 500, 10, 600, 60);
        Field->SetAlignment(TQRPrintable::TAlignment(Alignment));
        Field->SetDataSet(&Data);
        Field->SetDataField(QStringLiteral("S"));
        const auto P = Build(*Report);
        const QList<TPageItem> Items = PageItems(*P);
        int Row = 0;
        // Starts at 1 because each text is paired with the item just before it, its fill; boxes
        // are skipped by the Kind check.
        for (int I = 1; I < Items.size(); ++I) {
            if (Items[I].Kind != TPageItem::Text)
                continue;
            const TPageItem& Fill = Items[I - 1];
            const TPageItem& Text = Items[I];
            // Texts arrive in record order, so Row indexes the value each one should show.
            QCOMPARE(Text.String, Values[Row]);
            QCOMPARE(Fill.Kind, TPageItem::Box);
            const QString Seen = QStringLiteral("%1: fill %2..%3, text at %4")
                                     .arg(Text.String)
                                     .arg(Fill.Left)
                                     .arg(Fill.Right)
                                     .arg(Text.At.x());
            // The fill must be as wide as the text measured in the field's font, within one pixel.
            const int TextWidth = Field->TextPixelWidth(Text.String);
            QVERIFY2(qAbs(Fill.Right - Fill.Left - TextWidth) <= 1, qPrintable(Seen));
            // Page offset 100, band Row * 100 and field top 10: for the third record (Row 2) the
            // fill's top is Px(310).
            QVERIFY2(qAbs(Fill.Top - Px(100 + 100 * Row + 10)) <= 1, qPrintable(Seen));
            if (Alignment == TQRPrintable::taRightJustify) {
                // Right-aligned: the fill ends at Px(1200) whatever the text's width, and the text
                // is anchored at that right edge.
                QVERIFY2(qAbs(Fill.Right - Px(100 + 1100)) <= 1, qPrintable(Seen));
                QVERIFY2(qAbs(Text.At.x() - Fill.Right) <= 1, qPrintable(Seen));
            } else {
                // Centred: Left + Right must equal 2 * Px(900), so the fill's middle stays at
                // native 900 for every record, and the text's anchor sits at that middle.
                QVERIFY2(qAbs(Fill.Left + Fill.Right - 2 * Px(100 + 800)) <= 2, qPrintable(Seen));
                QVERIFY2(qAbs(2 * Text.At.x() - (Fill.Left + Fill.Right)) <= 2, qPrintable(Seen));
            }
            ++Row;
        }
        // Every record's text was found, none skipped and none added.
        QCOMPARE(Row, Values.size());
    }

    // On the design surface a text control shows its designed text in its font at the zoom: a label its
    // caption, a data field its field name, an expression its expression ("(none)" when empty), aligned
    // in its box.
    void designSurfaceShowsTheText_data()
    {
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<int>("Alignment");
        QTest::addColumn<int>("Zoom");
        const int L = TQRPrintable::taLeftJustify, R = TQRPrintable::taRightJustify,
                  C = TQRPrintable::taCenter;
        // Shown equals Text for labels and fields; only the empty expression row expects "(none)".
        QTest::newRow("label caption") << "label"
                                       << "TEST1" << L << 100;
        QTest::newRow("data field name") << "field"
                                         << "MARK" << L << 100;
        QTest::newRow("expression text") << "expr"
                                         << "PAGENUMBER + 1" << L << 100;
        QTest::newRow("empty expression") << "expr"
                                          << "" << L << 100;
        // For right-aligned and centred rows the box is narrowed to 300 native later in the test,
        // still wider than the text.
        QTest::newRow("right-aligned label in a wide box") << "label"
                                                           << "TEST1" << R << 100;
        QTest::newRow("centred label in a wide box") << "label"
                                                     << "TEST1" << C << 100;
        QTest::newRow("label at zoom 200") << "label"
                                           << "TEST1" << L << 200;
    }
    void designSurfaceShowsTheText()
    {
        QFETCH(QString, Kind);
        QFETCH(QString, Text);
        QFETCH(int, Alignment);
        QFETCH(int, Zoom);
        auto Report = MakeReport();
        Report->Page()->SetRuler(false);
        TQRBand* Band = AddBand(*Report, rbTitle, 200);
        TQRCustomLabel* Control = nullptr;
        // Shown is what the surface is expected to draw; its measured width is compared with the
        // ink.
        QString Shown = Text;
        if (Kind == QLatin1String("label")) {
            // Each kind gets the same box: (100, 50) in the band, 1000 wide and 60 high.
            auto* L = AddText<TQRLabel>(*Band, 100, 50, 1000, 60);
            L->SetCaption(Text);
            Control = L;
        } else if (Kind == QLatin1String("field")) {
            auto* F = AddText<TQRDBText>(*Band, 100, 50, 1000, 60);
            F->SetDataField(Text);
            Control = F;
        } else {
            auto* E = AddText<TQRExpr>(*Band, 100, 50, 1000, 60);
            E->SetExpression(Text);
            if (Text.isEmpty())
                Shown = QStringLiteral("(none)");
            Control = E;
        }
        // Left-aligned rows keep the 1000-wide box. The others turn AutoSize off and set a 300
        // width, keeping left, top and height, so the text has a fixed box to align in.
        if (Alignment != TQRPrintable::taLeftJustify) {
            Control->SetAutoSize(false);
            Control->SetBounds(Control->Left(), Control->Top(), 300, Control->Height());
        }
        Control->SetAlignment(TQRPrintable::TAlignment(Alignment));
        Report->SetZoom(Zoom);
        const QImage Image = Report->PaintDesignImage();
        // Control bounds are relative to the band, so they are moved by the band's top-left into
        // the painted image's coordinates.
        const QRect Box = Control->BoundsRect().translated(Band->BoundsRect().topLeft());
        const QRect Ink = InkInside(Image, Box);
        TFont F;
        // A copy of the control's font is scaled by the zoom with integer arithmetic: a size of 10
        // at zoom 200 becomes 20, and at zoom 100 the size is unchanged.
        F.Assign(*Control->Font());
        F.SetSize(Control->Font()->Size() * Zoom / 100);
        const int Width = TFontMetricsCache::TextWidth(F.ToQFont(), Shown);
        const QString Seen = QStringLiteral("ink %1..%2 in box %3..%4, text %5 wide")
                                 .arg(Ink.left())
                                 .arg(Ink.right())
                                 .arg(Box.left())
                                 .arg(Box.right())
                                 .arg(Width);
        QVERIFY2(!Ink.isEmpty(), qPrintable(Seen));
        // The ink may be up to 4 pixels narrower than the measured width, as glyphs need not be
        // dark out to the ends of their advance, and at most 1 pixel wider.
        QVERIFY2(Ink.width() >= Width - 4 && Ink.width() <= Width + 1, qPrintable(Seen));
        // Slack per alignment: ink starts within 3 pixels of the box's left, ends within 4 of its
        // right, or has its middle within 3 of the box's middle.
        if (Alignment == TQRPrintable::taLeftJustify)
            QVERIFY2(Ink.left() - Box.left() <= 3, qPrintable(Seen));
        else if (Alignment == TQRPrintable::taRightJustify)
            QVERIFY2(Box.right() - Ink.right() <= 4, qPrintable(Seen));
        else
            QVERIFY2(qAbs(Ink.center().x() - Box.center().x()) <= 3, qPrintable(Seen));
    }

    // A font written into a definition is the control's own, with or without "ParentFont = False"; a
    // later "ParentFont = True" takes the band's font again. The two lines of the caption print one line
    // of that font apart, and a saved copy keeps the font.
    void fontSetInADefinition_data()
    {
        QTest::addColumn<QString>("Settings");
        QTest::addColumn<bool>("Own");
        // Settings are indented six spaces so they fall inside the QRLabel1 object of the
        // definition below.
        QTest::newRow("Font.* alone") << "      Font.Height = -32\n      Font.Name = 'Arial'\n" << true;
        QTest::newRow("ParentFont = False, then Font.*")
            << "      ParentFont = False\n      Font.Height = -32\n"
            << true;
        // ParentFont = True after the font line takes the inherited font back, so the -32 height
        // is read but not kept.
        QTest::newRow("Font.*, then ParentFont = True")
            << "      Font.Height = -32\n      ParentFont = True\n"
            << false;
        QTest::newRow("no font settings") << "" << false;
    }
    void fontSetInADefinition()
    {
        QFETCH(QString, Settings);
        QFETCH(bool, Own);
        // The report's own font is Arial at -13, which the label inherits unless it keeps its own.
        // The caption 'A'#13'B' puts a carriage return between A and B, giving two printed lines.
        const QString Text = QStringLiteral("object Report1: TQRReport\n"
                                            "  Font.Height = -13\n"
                                            "  Font.Name = 'Arial'\n"
                                            "  Page.PaperSize = A4\n"
                                            "  Page.Values = (100 2970 100 2100 100 100 0)\n"
                                            "  Units = Native\n"
                                            "  object TitleBand1: TQRBand\n"
                                            "    Size.Values = (500 1900)\n"
                                            "    BandType = rbTitle\n"
                                            "    object QRLabel1: TQRLabel\n"
                                            "      Size.Values = (300 0 0 1000)\n"
                                            "      AutoSize = False\n"
                                            "      Caption = 'A'#13'B'\n") +
                             Settings + QStringLiteral("    end\n  end\nend\n");
        // The reader builds the component tree from the text; unique_ptr owns its root, and so the
        // whole tree, for the rest of the test.
        std::unique_ptr<TComponent> Root(TReader(QStringLiteral("font.qrd")).Read(Text));
        auto* Report = qobject_cast<TQRReport*>(Root.get());
        QVERIFY(Report);
        auto* Label = Report->findChild<TQRLabel*>(QStringLiteral("QRLabel1"));
        QVERIFY(Label);
        // ParentFont reads back as the opposite of Own in every row, including "Font.* alone",
        // where no ParentFont line is written.
        QCOMPARE(Label->ParentFont(), !Own);
        const auto P = Build(*Report);
        const QList<TPageItem> Items = PageItems(*P);
        QList<int> Ys;
        for (const TPageItem& I : Items)
            if (I.Kind == TPageItem::Text)
                Ys << I.At.y();
        // Exactly two texts, one per caption line. Their vertical distance must be one Arial line
        // of 32 pixels for an own font, or 13 for the inherited one.
        QCOMPARE(Ys.size(), 2);
        QCOMPARE(Ys[1] - Ys[0], ArialLine(Own ? 32 : 13));

        // The written definition holds "ParentFont = False" and the -32 height only when the label
        // keeps its own font; when it inherits, neither appears, even where -32 was read.
        const QString Saved = TWriter().Write(Report);
        QCOMPARE(Saved.contains(QLatin1String("ParentFont = False")), Own);
        QCOMPARE(Saved.contains(QLatin1String("Font.Height = -32")), Own);
    }
};

// QTEST_MAIN supplies main() and runs the slots; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestTextLayout)
#include "test_textlayout.moc"
