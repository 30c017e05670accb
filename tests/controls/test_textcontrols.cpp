// Text controls as the built pages show them: AutoSize widths, line breaking, OnPrint, stretching across
// pages, data fields under masks, memo fields, and expression totals.
#include "expr/environment.h"
#include "platform/data/fields.h"
#include "platform/text/format.h"
#include "support_report.h"

#include <QScopeGuard>
#include <QtTest>

using namespace folio;
using namespace folio::test;

namespace {

// Line height of a text control's font on the page, in page pixels.
int LinePixels(TQRCustomLabel& Label)
{
    TFont F;
    F.Assign(*Label.Font());
    return TFontMetricsCache::TextHeight(F.ToQFont(), QStringLiteral("W"));
}

// The y of each text on the given page.
QList<int> Ys(TQRPrinter& P, int Page = 1)
{
    QList<int> Result;
    for (const QString& L : Texts(P))
        if (L.section(QLatin1Char(':'), 0, 0).toInt() == Page)
            Result << L.section(QLatin1Char(' '), 2, 2).toInt();
    return Result;
}

// A report of Records detail rows over one string column "S" and one float column "F".
struct TDetailReport
{
    std::unique_ptr<TQRReport> R = MakeReport();
    TQRBand* Detail = AddBand(*R, rbDetail, 100);
    std::unique_ptr<TRowsDataSet> Data;

    explicit TDetailReport(const QList<QList<QVariant>>& Rows,
                           const QList<TRowsDataSet::TColumn>& Columns = {{QStringLiteral("S"), ftString},
                                                                          {QStringLiteral("F"), ftFloat}})
        : Data(std::make_unique<TRowsDataSet>(Columns, Rows))
    {
        Data->Open();
        R->SetDataSet(Data.get());
    }
};

} // namespace

class TestTextControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        InitializeEvaluator();
        SetFormatSettings(TFormatSettings());
    }

    // With AutoSize the control takes the measured width of its text, the device's extra pixel included,
    // and prints its caption at its place on the band.
    void autoSizeTakesTheMeasuredWidth()
    {
        auto R = MakeReport();
        TQRBand* Header = AddBand(*R, rbTitle, 105.83L);
        auto* L = AddText<TQRLabel>(*Header, 740.83L, 21.17L, 105.83L, 44.98L);
        L->SetCaption(QStringLiteral("TEST1"));
        const auto P = Build(*R);
        QCOMPARE(L->Width(), R->MeasureTextWidth(*L->Font(), QStringLiteral("TEST1")));
        QCOMPARE(Texts(*P), QStringList{T(1, Px(100 + 740.83L), Px(100 + 21.17L), QStringLiteral("TEST1"))});
    }

    // Right-justified and centred auto-sized controls keep their right edge or their centre.
    void autoSizeKeepsTheAlignedEdge_data()
    {
        QTest::addColumn<int>("Alignment");
        QTest::newRow("right edge stays") << int(TQRPrintable::taRightJustify);
        QTest::newRow("centre stays") << int(TQRPrintable::taCenter);
    }

    void autoSizeKeepsTheAlignedEdge()
    {
        QFETCH(int, Alignment);
        auto R = MakeReport();
        TQRBand* Header = AddBand(*R, rbTitle, 100);
        auto* L = AddText<TQRLabel>(*Header, 0, 0, 100, 40);
        L->SetBounds(100, 0, 200, L->Height());
        L->SetAlignment(TQRPrintable::TAlignment(Alignment));
        L->SetCaption(QStringLiteral("abc"));
        const int W = L->Width();
        QCOMPARE(W, L->TextPixelWidth(QStringLiteral("abc")));
        if (Alignment == TQRPrintable::taRightJustify)
            QCOMPARE(L->Left() + W, 300);
        else
            QCOMPARE(L->Left(), 100 + (200 - W) / 2);
    }

    // The lines of a caption as printed: line breaks, wrapping after blanks and hyphens, cut words,
    // WordWrap off. Fit names the text the box is just wide enough for.
    void captionLines_data()
    {
        QTest::addColumn<QString>("Caption");
        QTest::addColumn<bool>("AutoSize");
        QTest::addColumn<bool>("WordWrap");
        QTest::addColumn<QString>("Fit");
        QTest::addColumn<QStringList>("Printed");
        QTest::newRow("CR LF starts a new line")
            << "TEST1\r\nnext" << true << true << "" << QStringList{"TEST1", "next"};
        QTest::newRow("trailing CR LF prints one line") << "TEST1\r\n"
                                                        << true << true << "" << QStringList{"TEST1"};
        QTest::newRow("hyphen wrap") << "one-two" << false << true << "one-" << QStringList{"one-", "two"};
        QTest::newRow("blank wrap keeps the blank")
            << "aaa bbb ccc" << false << true << "aaa bbb " << QStringList{"aaa bbb ", "ccc"};
        QTest::newRow("word wider than the box is cut")
            << "abcdefghij" << false << true << "abcd" << QStringList{"abc"};
        QTest::newRow("word wrap off drops the rest")
            << "aaa bbb ccc" << false << false << "aaa bbb " << QStringList{"aaa bbb "};
    }

    void captionLines()
    {
        QFETCH(QString, Caption);
        QFETCH(bool, AutoSize);
        QFETCH(bool, WordWrap);
        QFETCH(QString, Fit);
        QFETCH(QStringList, Printed);
        auto R = MakeReport();
        TQRBand* Header = AddBand(*R, rbTitle, 400);
        auto* L = AddText<TQRLabel>(*Header, 0, 0, 100, 300);
        L->SetAutoSize(AutoSize);
        L->SetWordWrap(WordWrap);
        if (!Fit.isEmpty())
            L->SetBounds(L->Left(), L->Top(), L->TextPixelWidth(Fit), L->Height());
        L->SetCaption(Caption);
        const auto P = Build(*R);
        QCOMPARE(TextsOnly(*P), Printed);
        // Lines stand one line height apart, from the top of the box.
        const QList<int> Y = Ys(*P);
        for (int I = 0; I < Y.size(); ++I)
            QVERIFY2(qAbs(Y[I] - (Px(100) + I * LinePixels(*L))) <= 1,
                     qPrintable(Texts(*P).join(QLatin1Char('|'))));
    }

    // Lines below the box are not printed without AutoStretch.
    void linesBelowTheBoxAreDropped()
    {
        auto R = MakeReport();
        TQRBand* Header = AddBand(*R, rbTitle, 400);
        auto* L = AddText<TQRLabel>(*Header, 0, 0, 500, 50);
        L->SetAutoSize(false);
        L->SetCaption(QStringLiteral("one\rtwo\rthree"));
        const auto P = Build(*R);
        QCOMPARE(TextsOnly(*P), QStringList{"one"});
    }

    // An OnPrint handler changes the text of one print; the next print starts again from the text of its
    // record (or the caption).
    void onPrintChangesOnePrint()
    {
        TDetailReport F({{"a", 1.0}, {"b", 2.0}, {"c", 3.0}});
        auto* Field = AddText<TQRDBText>(*F.Detail, 0, 0, 300, 40);
        Field->SetDataSet(F.Data.get());
        Field->SetDataField(QStringLiteral("S"));
        Field->SetOnPrint([](QObject*, QString& Value) {
            if (Value == QLatin1String("b"))
                Value = QStringLiteral("B!");
        });
        auto* Label = AddText<TQRLabel>(*F.Detail, 500, 0, 300, 40);
        Label->SetCaption(QStringLiteral("X"));
        Label->SetOnPrint([](QObject* Sender, QString& Value) {
            QVERIFY(qobject_cast<TQRLabel*>(Sender));
            Value += QLatin1Char('*');
        });
        const auto P = Build(*F.R);
        QCOMPARE(TextsOnly(*P), (QStringList{"a", "X*", "B!", "X*", "c", "X*"}));
    }

    // A stretching label whose lines do not fit the page prints what fits, continues on the next page at
    // its own top within the band, and finishes there; every line prints once.
    void stretchedLabelContinuesOnTheNextPage()
    {
        auto R = MakeReport();
        AddBand(*R, rbTitle, 2500);
        TQRBand* Detail = AddBand(*R, rbDetail, 100);
        auto* L = AddText<TQRLabel>(*Detail, 50, 30, 1000, 40);
        L->SetAutoSize(false);
        L->SetAutoStretch(true);
        QStringList Lines;
        for (int I = 1; I <= 20; ++I)
            Lines << QStringLiteral("L%1").arg(I);
        L->SetCaption(Lines.join(QLatin1Char('\r')));
        const auto P = Build(*R);
        QCOMPARE(P->PagesProduced(), 2);
        QCOMPARE(TextsOnly(*P), Lines);
        const QList<int> Page1 = Ys(*P, 1);
        const QList<int> Page2 = Ys(*P, 2);
        QVERIFY(!Page1.isEmpty() && !Page2.isEmpty());
        // Page 1 starts at the control's top below the title and stays above the bottom margin.
        QCOMPARE(Page1.first(), Px(100 + 2500 + 30));
        QVERIFY(Page1.last() + LinePixels(*L) <= Px(2970 - 100) + 1);
        // Page 2 continues at the control's top within the band, at the top margin.
        QCOMPARE(Page2.first(), Px(100 + 30));
    }

    // Data fields print through their masks: numbers and dates formatted, strings unchanged.
    void fieldMasks_data()
    {
        QTest::addColumn<QString>("Field");
        QTest::addColumn<QString>("Mask");
        QTest::addColumn<QString>("Printed");
        QTest::newRow("0.00 on a float field") << "F"
                                               << "0.00"
                                               << "3.14";
        QTest::newRow("0.00 on a string field") << "S"
                                                << "0.00"
                                                << "3.14159";
        QTest::newRow("no mask on a float field") << "F"
                                                  << ""
                                                  << "3.14159";
        QTest::newRow("a field the dataset lacks prints nothing") << "NONE"
                                                                  << ""
                                                                  << "";
    }

    void fieldMasks()
    {
        QFETCH(QString, Field);
        QFETCH(QString, Mask);
        QFETCH(QString, Printed);
        TDetailReport F({{"3.14159", 3.14159}});
        auto* Text = AddText<TQRDBText>(*F.Detail, 0, 0, 300, 40);
        Text->SetDataSet(F.Data.get());
        Text->SetDataField(Field);
        Text->SetMask(Mask);
        const auto P = Build(*F.R);
        QCOMPARE(TextsOnly(*P), Printed.isEmpty() ? QStringList() : QStringList{Printed});
        // After the build the control shows its field name again.
        QCOMPARE(Text->Caption(), Field);
    }

    // A money field prints as money in the locale's currency format, as "%m" formats it, unless a mask
    // says otherwise; an empty value prints nothing, whatever the mask.
    void moneyAndEmptyFields_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("Field");
        QTest::addColumn<QString>("Mask");
        QTest::addColumn<QString>("Printed");
        QTest::newRow("money, en_US") << "en_US"
                                      << "C"
                                      << ""
                                      << "$1,234.35";
        QTest::newRow("money, de_DE") << "de_DE"
                                      << "C"
                                      << ""
                                      << "1.234,35 \u20ac";
        QTest::newRow("money through a mask") << "en_US"
                                              << "C"
                                              << "0.000"
                                              << "1234.346";
        QTest::newRow("empty date with a mask") << "en_US"
                                                << "D"
                                                << "dd/mm/yyyy"
                                                << "";
        QTest::newRow("empty money") << "en_US"
                                     << "E"
                                     << ""
                                     << "";
        QTest::newRow("empty money with a mask") << "en_US"
                                                 << "E"
                                                 << "0.00"
                                                 << "";
    }

    void moneyAndEmptyFields()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, Field);
        QFETCH(QString, Mask);
        QFETCH(QString, Printed);
        const TFormatSettings Settings = TFormatSettings::FromLocale(QLocale(Locale));
        SetFormatSettings(Settings);
        auto Restore = qScopeGuard([] { SetFormatSettings(TFormatSettings()); });
        const QString Expected = Printed;
        if (Field == QLatin1String("C") && Mask.isEmpty())
            QCOMPARE(Expected, Format(QStringLiteral("%m"), 1234.3456L));
        TDetailReport F({{1234.3456, QVariant(), QVariant()}}, {{QStringLiteral("C"), ftCurrency},
                                                                {QStringLiteral("D"), ftDate},
                                                                {QStringLiteral("E"), ftCurrency}});
        auto* Text = AddText<TQRDBText>(*F.Detail, 0, 0, 600, 40);
        Text->SetDataSet(F.Data.get());
        Text->SetDataField(Field);
        Text->SetMask(Mask);
        const auto P = Build(*F.R);
        QCOMPARE(TextsOnly(*P), Expected.isEmpty() ? QStringList() : QStringList{Expected});
    }

    // A memo field prints line by line; with AutoStretch its 100 lines run from the detail band onto the
    // next page, continuing at the control's top within the band.
    void memoFieldContinuesOnTheNextPage()
    {
        QStringList Lines;
        for (int I = 1; I <= 100; ++I)
            Lines << QStringLiteral("memo line %1").arg(I);
        TDetailReport F({{Lines.join(QStringLiteral("\r\n"))}}, {{QStringLiteral("M"), ftMemo}});
        auto* Text = AddText<TQRDBText>(*F.Detail, 20, 20, 1500, 40);
        Text->SetDataSet(F.Data.get());
        Text->SetDataField(QStringLiteral("M"));
        Text->SetAutoStretch(true);
        const auto P = Build(*F.R);
        QVERIFY(P->PagesProduced() >= 2);
        QCOMPARE(TextsOnly(*P), Lines);
        // (Auto-sizing moved the control to whole pixels: its top is where it now stands.)
        const long double Top = Text->Size()->Top();
        QVERIFY(qAbs(Top - 20) < 1.5L);
        QCOMPARE(Ys(*P, 1).first(), Px(100 + Top));
        QCOMPARE(Ys(*P, 2).first(), Px(100 + Top));
    }

    // A sum without master accumulates once per detail record of the report's loop.
    void sumInTheSummary()
    {
        TDetailReport F({{"a", 1.5}, {"b", 2.0}, {"c", 4.0}});
        TQRBand* Summary = AddBand(*F.R, rbSummary, 100);
        auto* Total = AddText<TQRExpr>(*Summary, 0, 0, 300, 40);
        Total->SetExpression(QStringLiteral("SUM(F)"));
        Total->SetMask(QStringLiteral("0.00"));
        const auto P = Build(*F.R);
        QCOMPARE(TextsOnly(*P), QStringList{"7.50"});
    }

    // Expression values through masks: %m is the money format.
    void expressionMasks_data()
    {
        QTest::addColumn<QString>("Expression");
        QTest::addColumn<QString>("Mask");
        QTest::addColumn<QString>("Printed");
        QTest::newRow("float in money format") << "1234.5"
                                               << "%m"
                                               << "$1,234.50";
        QTest::newRow("integer through a mask") << "7"
                                                << "000"
                                                << "007";
        QTest::newRow("boolean") << "1 < 2"
                                 << ""
                                 << "True";
        QTest::newRow("error prints its message") << "1 / 0"
                                                  << ""
                                                  << "Cannot divide by 0";
    }

    void expressionMasks()
    {
        QFETCH(QString, Expression);
        QFETCH(QString, Mask);
        QFETCH(QString, Printed);
        auto R = MakeReport();
        TQRBand* Header = AddBand(*R, rbTitle, 100);
        auto* E = AddText<TQRExpr>(*Header, 0, 0, 300, 40);
        E->SetExpression(Expression);
        E->SetMask(Mask);
        const auto P = Build(*R);
        QCOMPARE(TextsOnly(*P), QStringList{Printed});
    }

    void emptyExpressionShowsNone()
    {
        auto R = MakeReport();
        TQRBand* Header = AddBand(*R, rbTitle, 100);
        auto* E = AddText<TQRExpr>(*Header, 0, 0, 300, 40);
        QCOMPARE(E->Caption(), QStringLiteral("(none)"));
        E->SetExpression(QStringLiteral("1+1"));
        QCOMPARE(E->Caption(), QStringLiteral("1+1"));
    }

    // The stored "FontSize" is written from the font and sets the font size when read back.
    void fontSizeIsStored()
    {
        auto R = MakeReport();
        TQRBand* Header = AddBand(*R, rbTitle, 100);
        auto* L = AddText<TQRLabel>(*Header, 0, 0, 300, 40);
        L->Font()->SetSize(14);
        QVERIFY(!L->ParentFont());
        struct TCollect : TFiler
        {
            QHash<QString, std::function<TDefValue()>> Write;
            QHash<QString, std::function<void(const TDefValue&)>> Read;
            void DefineProperty(const QString& Name, const std::function<void(const TDefValue&)>& R,
                                const std::function<TDefValue()>& W, bool HasData) override
            {
                QVERIFY(HasData);
                Read.insert(Name, R);
                Write.insert(Name, W);
            }
        } Filer;
        L->DefineProperties(Filer);
        QVERIFY(Filer.Write.contains(QStringLiteral("FontSize")));
        QCOMPARE(Filer.Write[QStringLiteral("FontSize")]().Integer, 14);
        Filer.Read[QStringLiteral("FontSize")](TDefValue::FromInteger(9));
        QCOMPARE(L->StoredFontSize(), 9);
    }
};

QTEST_MAIN(TestTextControls)
#include "test_textcontrols.moc"
