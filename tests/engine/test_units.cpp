// Measured values: conversions, paper rules, "Values" lists and keeping the owning controls in step.
#include "engine/units.h"
#include "platform/core/errors.h"

#include <QMetaEnum>
#include <QtTest>
#include <cmath>

using namespace folio;

namespace {
// Relative tolerance of 1e-9 times the expected value, but never tighter than 1e-9 absolute. For
// example, an expected 297 allows 2.97e-7, and an expected 0 allows 1e-9.
bool Near(long double Actual, long double Expected)
{
    return std::fabs(Actual - Expected) <= 1e-9L * std::max<long double>(1, std::fabs(Expected));
}
// Compares in long double through Near. On failure it prints both sides as doubles with 17
// significant digits, so the message shows the full difference.
#define QCOMPARE_NEAR(A, E)                                                                                  \
    QVERIFY2(                                                                                                \
        Near((A), (E)),                                                                                      \
        qPrintable(QStringLiteral("%1 is not %2").arg(double(A), 0, 'g', 17).arg(double(E), 0, 'g', 17)))

// A report control that records what the page asks of it.
struct TFakeReport : TQRReportHost
{
    // A 10-point default, which the Characters rows of Conversions rely on.
    long double FontSize = 10;
    // -1 means the page never set that size. The other fields count calls, so tests can check that
    // each change re-places, repaints or reselects exactly as often as expected.
    int Width = -1, Height = -1, Placed = 0, Repainted = 0, Reselected = 0;
    long double HostFontSize() const override { return FontSize; }
    void SetHostWidth(int P) override { Width = P; }
    void SetHostHeight(int P) override { Height = P; }
    void PlaceBands() override { ++Placed; }
    void RepaintHost() override { ++Repainted; }
    void ReselectUnits() override { ++Reselected; }
};

// A band or printable control.
struct TFakeControl : TQRSizeHost
{
    // An odd starting rectangle, so a test can see which edges a size host rewrote and which it
    // left alone.
    QRect Bounds{7, 9, 1, 1};
    // Returned as the panel zoom. PrintableFollowsItsPanelZoom sets it to 200.
    int Zoom = 0;
    QRect HostBounds() const override { return Bounds; }
    void SetHostBounds(int L, int T, int W, int H) override { Bounds = QRect(L, T, W, H); }
    int ParentPanelZoom() const override { return Zoom; }
};

// Builds the list-of-extended shape that a "Values" property reads, keeping the order given.
TDefValue Numbers(const QList<long double>& L)
{
    QList<TDefValue> Items;
    for (long double V : L)
        Items.append(TDefValue::FromExtended(V));
    return TDefValue::FromList(Items);
}

// Reads every item of the list back as an extended value, in order.
QList<long double> NumbersOf(const TDefValue& V)
{
    QList<long double> R;
    for (const TDefValue& I : V.List)
        R.append(I.AsExtended());
    return R;
}
} // namespace

// Lets TQRUnit be used as a data column and with QFETCH.
Q_DECLARE_METATYPE(folio::TQRUnit)

class TestUnits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // New pages and band sizes take their default unit and paper from this global. Resetting it
    // before and after every test keeps NewPageFollowsTheMeasurementSystem from leaking into the
    // rest.
    void init() { UsesImperialMeasure = false; }
    void cleanup() { UsesImperialMeasure = false; }
    void A4InEveryUnit_data();
    void A4InEveryUnit();
    void Conversions_data();
    void Conversions();
    void PixelsRoundTiesToEven();
    void NamedPaperInInches();
    void OrientationSwapsNamedPapersOnly();
    void PaperLengthsOnlyWritableWhenCustom();
    void ColumnsAndRuler();
    void NewPageFollowsTheMeasurementSystem_data();
    void NewPageFollowsTheMeasurementSystem();
    void StoredValuesSizeTheControls();
    void ValuesListsKeepFullPrecision();
    void BadValuesListsAreRefused_data();
    void BadValuesListsAreRefused();
    void PrintableFollowsItsPanelZoom();
    void UnitStashHoldsOneLevel();
    void ResizedCustomPageTakesTheNewSize();
    void PublishedNamesMatchTheStoredVocabulary();
};

void TestUnits::A4InEveryUnit_data()
{
    QTest::addColumn<TQRUnit>("Unit");
    QTest::addColumn<double>("Width");
    QTest::addColumn<double>("Length");
    QTest::newRow("MM") << TQRUnit::MM << 210.0 << 297.0;
    QTest::newRow("Native") << TQRUnit::Native << 2100.0 << 2970.0;
    // 210 mm / 25.4 = 8.2677 in. At 96 pixels per inch that is 793.70 pixels, as in the next row.
    QTest::newRow("Inches") << TQRUnit::Inches << 8.26771653543307 << 11.6929133858268;
    QTest::newRow("Pixels at 96") << TQRUnit::Pixels << 793.700787401575 << 1122.51968503937;
}

void TestUnits::A4InEveryUnit()
{
    QFETCH(TQRUnit, Unit);
    QFETCH(double, Width);
    QFETCH(double, Length);
    // With no host and metric measure, a new page is A4.
    TQRPage Page(nullptr, 96);
    QCOMPARE(Page.PaperSize(), TQRPaperSize::A4);
    Page.SelectUnit(Unit);
    QVERIFY(std::fabs(Page.Width() - Width) < 1e-9);
    QVERIFY(std::fabs(Page.Length() - Length) < 1e-9);
}

void TestUnits::Conversions_data()
{
    QTest::addColumn<TQRUnit>("Unit");
    QTest::addColumn<bool>("Horizontal");
    QTest::addColumn<int>("Zoom");
    QTest::addColumn<double>("Native");
    QTest::addColumn<double>("InUnit");
    // 254 native is 25.4 mm, or one inch: 96 pixels at zoom 100 and 48 at zoom 50.
    QTest::newRow("pixels at zoom 50") << TQRUnit::Pixels << true << 50 << 254.0 << 48.0;
    // 40 pixels is 40 / 96 in = 10.5833 mm = 105.8333 native. Vertical and horizontal agree for
    // pixels.
    QTest::newRow("pixels at zoom 100, band of 40 pixels")
        << TQRUnit::Pixels << false << 100 << 105.833333333333333 << 40.0;
    // A 10-point font: 3.1496 mm per character across, 5.7205 mm per line down.
    QTest::newRow("characters across") << TQRUnit::Characters << true << 100 << 254.0 << 8.0645;
    // 25.4 mm / 5.7205 mm per line = 4.4402 lines.
    QTest::newRow("characters down") << TQRUnit::Characters << false << 100 << 254.0 << 4.440192704748796;
    // 127 native is 12.7 mm, or half an inch.
    QTest::newRow("inches") << TQRUnit::Inches << true << 100 << 127.0 << 0.5;
    QTest::newRow("millimetres") << TQRUnit::MM << false << 100 << 2970.0 << 297.0;
    // 9 is outside the enum. Both directions pass the native value through unchanged.
    QTest::newRow("unknown unit reads native") << static_cast<TQRUnit>(9) << true << 100 << 123.25 << 123.25;
}

// Each row is checked both ways, so it is also a round trip through the unit.
void TestUnits::Conversions()
{
    QFETCH(TQRUnit, Unit);
    QFETCH(bool, Horizontal);
    QFETCH(int, Zoom);
    QFETCH(double, Native);
    QFETCH(double, InUnit);
    TFakeReport Report;
    TQRBandSize Size(nullptr, 96);
    // The report supplies the font size that Characters conversions use.
    Size.SetHostReport(&Report);
    Size.SetZoomPercent(Zoom);
    QCOMPARE_NEAR(Size.NativeToUnit(Unit, Horizontal, Native), InUnit);
    QCOMPARE_NEAR(Size.UnitToNative(Unit, Horizontal, InUnit), Native);
}

void TestUnits::PixelsRoundTiesToEven()
{
    // At 254 pixels per inch one native unit is one pixel, so halves land exactly.
    TFakeControl Control;
    // At 254 pixels per inch, one native unit (0.1 mm) is exactly one pixel.
    TQRPrintableSize Size(&Control, 254);
    Size.SelectUnit(TQRUnit::Native);
    Size.SetLeft(2.5);
    Size.SetTop(3.5);
    Size.SetWidth(1122.52L);
    Size.SetHeight(-0.5);
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, -0.5 gives 0. 1122.52 is not a
    // tie and gives 1123.
    QCOMPARE(Control.Bounds, QRect(2, 4, 1123, 0));
    // 2970 native at 96 pixels per inch is 1122.52 pixels.
    TFakeReport Report;
    TQRPage Page(nullptr, 96);
    // The page was built without a host, so nothing reaches the report until ApplyToHost.
    Page.SetOwningReport(&Report);
    Page.ApplyToHost();
    QCOMPARE(Report.Height, 1123);
}

void TestUnits::NamedPaperInInches()
{
    TFakeReport Report;
    TQRPage Page(&Report, 96);
    Page.SelectUnit(TQRUnit::Inches);
    Page.SetPaperSize(TQRPaperSize::Letter);
    // Choosing a named paper keeps the selected unit.
    QCOMPARE(Page.CurrentUnit(), TQRUnit::Inches);
    QCOMPARE(Page.PaperSize(), TQRPaperSize::Letter);
    QCOMPARE_NEAR(Page.Width(), 8.5L);
    QCOMPARE_NEAR(Page.Length(), 11.0L);
    // 8.5 in × 96 = 816 pixels, and 11 in × 96 = 1056.
    QCOMPARE(Report.Width, 816);
    QCOMPARE(Report.Height, 1056);
    QVERIFY(Report.Placed > 0);
}

void TestUnits::OrientationSwapsNamedPapersOnly()
{
    TQRPage Page(nullptr, 96);
    Page.SelectUnit(TQRUnit::Native);
    // A4 in landscape swaps its stored 2100 × 2970 native.
    Page.SetOrientation(TPrinterOrientation::poLandscape);
    QCOMPARE_NEAR(Page.Width(), 2970.0L);
    QCOMPARE_NEAR(Page.Length(), 2100.0L);
    // Ledger is stored wider than long and is applied exactly as stored.
    Page.SetOrientation(TPrinterOrientation::poPortrait);
    Page.SetPaperSize(TQRPaperSize::Ledger);
    QCOMPARE_NEAR(Page.Width(), 4318.0L);
    QCOMPARE_NEAR(Page.Length(), 2794.0L);

    Page.SetPaperSize(TQRPaperSize::Custom);
    Page.SetWidth(1000);
    Page.SetLength(500);
    // A custom page records the orientation but keeps its width and length as written.
    Page.SetOrientation(TPrinterOrientation::poLandscape);
    QCOMPARE(Page.Orientation(), TPrinterOrientation::poLandscape);
    QCOMPARE_NEAR(Page.Width(), 1000.0L);
    QCOMPARE_NEAR(Page.Length(), 500.0L);
    // Switching to Default leaves the custom width in place.
    Page.SetPaperSize(TQRPaperSize::Default);
    QCOMPARE_NEAR(Page.Width(), 1000.0L);
}

void TestUnits::PaperLengthsOnlyWritableWhenCustom()
{
    TFakeReport Report;
    TQRPage Page(&Report, 96);
    // On a named paper the lengths are fixed. The test expects both writes to change nothing and
    // not re-place the bands.
    Page.SetWidth(100); // millimetres, ignored on A4
    Page.SetLength(100);
    QCOMPARE_NEAR(Page.Width(), 210.0L);
    QCOMPARE_NEAR(Page.Length(), 297.0L);
    QCOMPARE(Report.Placed, 0);
    Page.SetPaperSize(TQRPaperSize::Custom);
    Page.SetWidth(100);
    QCOMPARE_NEAR(Page.Width(), 100.0L);
    // 100 mm / 25.4 × 96 = 377.95, rounded to 378 pixels.
    QCOMPARE(Report.Width, 378);
    QCOMPARE(Report.Placed, 1);
    // Margins re-place the bands and repaint; the bottom margin re-sizes the control instead.
    Page.SetTopMargin(20);
    QCOMPARE(Report.Placed, 2);
    QCOMPARE(Report.Repainted, 1);
    QCOMPARE_NEAR(Page.TopMargin(), 20.0L);
}

void TestUnits::ColumnsAndRuler()
{
    TFakeReport Report;
    TQRPage Page(&Report, 96);
    // Zero, a negative count and the current count all leave Columns at 1 and never re-place the
    // bands.
    Page.SetColumns(0);
    Page.SetColumns(-3);
    Page.SetColumns(1);
    QCOMPARE(Page.Columns(), 1);
    QCOMPARE(Report.Placed, 0);
    Page.SetColumns(2);
    QCOMPARE(Page.Columns(), 2);
    QCOMPARE(Report.Placed, 1);
    // The ruler is already on, so only turning it off reselects the units.
    Page.SetRuler(true);
    QCOMPARE(Report.Reselected, 0);
    Page.SetRuler(false);
    QCOMPARE(Report.Reselected, 1);
    QVERIFY(!Page.Ruler());
}

void TestUnits::NewPageFollowsTheMeasurementSystem_data()
{
    QTest::addColumn<bool>("Imperial");
    QTest::addColumn<TQRUnit>("Unit");
    QTest::addColumn<TQRPaperSize>("Paper");
    QTest::addColumn<double>("Margin");
    // 100 native margins are 10 mm.
    QTest::newRow("metric") << false << TQRUnit::MM << TQRPaperSize::A4 << 100.0;
    // 127 native margins are 12.7 mm, half an inch.
    QTest::newRow("US") << true << TQRUnit::Inches << TQRPaperSize::Letter << 127.0;
}

void TestUnits::NewPageFollowsTheMeasurementSystem()
{
    QFETCH(bool, Imperial);
    QFETCH(TQRUnit, Unit);
    QFETCH(TQRPaperSize, Paper);
    QFETCH(double, Margin);
    // Set before construction, because the page and band size read it when built.
    UsesImperialMeasure = Imperial;
    TQRPage Page(nullptr, 96);
    QCOMPARE(Page.CurrentUnit(), Unit);
    QCOMPARE(TQRBandSize(nullptr, 96).CurrentUnit(), Unit);
    QCOMPARE(Page.PaperSize(), Paper);
    QCOMPARE(Page.Columns(), 1);
    QVERIFY(Page.Ruler());
    QCOMPARE(Page.Orientation(), TPrinterOrientation::poPortrait);
    QCOMPARE(Page.ZoomPercent(), 100);
    // Margins are compared in native units, so both rows share one scale.
    Page.SelectUnit(TQRUnit::Native);
    for (long double M : {Page.TopMargin(), Page.BottomMargin(), Page.LeftMargin(), Page.RightMargin()})
        QCOMPARE_NEAR(M, Margin);
    QCOMPARE_NEAR(Page.ColumnSpace(), 0.0L);
    // Only the US locale measures in inches here. The UK and Germany do not.
    QVERIFY(MeasuresInInches(QLocale(QLocale::English, QLocale::UnitedStates)));
    QVERIFY(!MeasuresInInches(QLocale(QLocale::English, QLocale::UnitedKingdom)));
    QVERIFY(!MeasuresInInches(QLocale(QLocale::German, QLocale::Germany)));
}

void TestUnits::StoredValuesSizeTheControls()
{
    TFakeReport Report;
    TQRPage Page(&Report, 96);
    // A page exposes exactly one defined property, "Values", holding seven numbers.
    const QList<TDefinedProperty> Props = DefinedProperties(Page);
    QCOMPARE(Props.size(), 1);
    QCOMPARE(Props[0].Name, QStringLiteral("Values"));
    QVERIFY(Props[0].HasData);
    // Index 1 is the length (2970) and index 3 the width (2100). 2100 native is 793.7 pixels,
    // rounding to 794.
    Props[0].Read(Numbers({100, 2970, 100, 2100, 100, 100, 0}));
    // The page applies its values at once.
    QCOMPARE(Report.Width, 794);
    QCOMPARE(Report.Height, 1123);

    TFakeControl Band;
    TQRBandSize BandSize(&Band, 96);
    // Height then width in native units. 105.83 gives 40 pixels, and 1899.71 native (7.479 in)
    // gives 718.
    DefinedProperties(BandSize)[0].Read(Numbers({105.833333333333L, 1899.70833333333L}));
    QCOMPARE(Band.Bounds, QRect(7, 9, 1, 1)); // bands wait for the end of loading
    BandSize.FinishLoading();
    QCOMPARE(Band.Bounds, QRect(7, 9, 718, 40));

    TFakeControl Control;
    TQRPrintableSize Size(&Control, 96);
    DefinedProperties(Size)[0].Read(
        Numbers({44.9791666666667L, 740.833333333333L, 21.1666666666667L, 105.833333333333L}));
    Size.FinishLoading();
    QCOMPARE(Control.Bounds, QRect(280, 8, 40, 17));
}

void TestUnits::ValuesListsKeepFullPrecision()
{
    TFakeControl Band;
    TQRBandSize BandSize(&Band, 96);
    BandSize.UsePixelsTemporarily();
    BandSize.SetHeight(40);
    // RevertUnit returns to the unit in use before the pixel stash, while the value keeps the
    // exact native height.
    BandSize.RevertUnit();
    const QList<long double> Saved = NumbersOf(BandSize.SaveValuesList());
    QCOMPARE(Saved.size(), 2);
    QCOMPARE(Saved[0], 40 * (254.0L / 96) / 100 * 100); // no rounding to the screen on the way
    QCOMPARE(Saved[1], 40.0L);

    TQRPage Page(nullptr, 96);
    // The default unit is millimetres, so 12.345 is stored as 123.45 native at index 4.
    Page.SetLeftMargin(12.345L);
    const TDefinedProperty PageValuesProperty = DefinedProperties(Page)[0];
    const QList<long double> PageValues = NumbersOf(PageValuesProperty.Write());
    QCOMPARE(PageValues.size(), 7);
    QCOMPARE(PageValues[4], 12.345L * 10);
    QCOMPARE(PageValues[1], 2970.0L);
    QCOMPARE(PageValues[3], 2100.0L);
    // Loading the written list into a fresh page and saving it again must give the same seven
    // numbers.
    TQRPage Copy(nullptr, 96);
    Copy.LoadValuesList(PageValuesProperty.Write());
    QCOMPARE(NumbersOf(Copy.SaveValuesList()), PageValues);

    // A new control's size: at its parent's origin, 10 x 10 pixels (height, left, top, width).
    TQRPrintableSize Size(nullptr, 96);
    const long double TenPixels = 10 * (254.0L / 96) / 100 * 100;
    QCOMPARE(NumbersOf(Size.SaveValuesList()), (QList<long double>{TenPixels, 0, 0, TenPixels}));
}

void TestUnits::BadValuesListsAreRefused_data()
{
    QTest::addColumn<TDefValue>("Values");
    // A printable size needs exactly four numbers. Each row breaks that: three, five, a lone
    // number, or a text in fourth place.
    QTest::newRow("too few") << Numbers({1, 2, 3});
    QTest::newRow("too many") << Numbers({1, 2, 3, 4, 5});
    QTest::newRow("not a list") << TDefValue::FromExtended(4);
    TDefValue WithText = Numbers({1, 2, 3});
    WithText.List.append(TDefValue::FromString(QStringLiteral("x")));
    QTest::newRow("a text among the numbers") << WithText;
}

void TestUnits::BadValuesListsAreRefused()
{
    QFETCH(TDefValue, Values);
    TQRPrintableSize Size(nullptr, 96);
    try {
        Size.LoadValuesList(Values);
        QFAIL("a bad list should be refused");
    } catch (const EPlatformError& E) {
        QVERIFY2(E.Reason().contains(QLatin1String("TQRPrintableSize needs a list of 4 numbers")),
                 qPrintable(E.Reason()));
    }
    // After the refusal the size still holds a new control's defaults, so no part of the bad list
    // was applied.
    const long double TenPixels = 10 * (254.0L / 96) / 100 * 100;
    QCOMPARE(NumbersOf(Size.SaveValuesList()), (QList<long double>{TenPixels, 0, 0, TenPixels}));
}

void TestUnits::PrintableFollowsItsPanelZoom()
{
    TFakeControl Control;
    Control.Zoom = 200;
    TQRPrintableSize Size(&Control, 96);
    Size.SelectUnit(TQRUnit::Pixels);
    Size.SetWidth(40); // writing ignores the panel's zoom
    QCOMPARE_NEAR(NumbersOf(Size.SaveValuesList())[3], 105.833333333333333L);
    QCOMPARE_NEAR(Size.Width(), 80.0L); // reading follows it
    // The explicit zoom takes effect on ReapplyZoom: 40 pixels at zoom 100 (105.83 native) becomes
    // 20 at 50.
    Size.SetZoomPercent(50);
    Size.ReapplyZoom();
    QCOMPARE(Control.Bounds.width(), 20);
    Size.SelectUnit(TQRUnit::Native);
    QCOMPARE_NEAR(Size.Width(), 105.833333333333333L); // native values never change with zoom
}

void TestUnits::UnitStashHoldsOneLevel()
{
    TQRBandSize Size(nullptr, 96);
    Size.SelectUnit(TQRUnit::Inches);
    Size.UsePixelsTemporarily();
    QCOMPARE(Size.CurrentUnit(), TQRUnit::Pixels);
    Size.UsePixelsTemporarily(); // the second stash overwrites the first
    // Revert goes back to what the second stash saved, which was Pixels, so Inches is lost.
    Size.RevertUnit();
    QCOMPARE(Size.CurrentUnit(), TQRUnit::Pixels);
}

void TestUnits::ResizedCustomPageTakesTheNewSize()
{
    TFakeReport Report;
    TQRPage Page(&Report, 96);
    // A named paper refuses a host resize and reports false.
    QVERIFY(!Page.HostResized(500, 600)); // A4 keeps its size
    Page.SetPaperSize(TQRPaperSize::Custom);
    QVERIFY(Page.HostResized(378, 756));
    QCOMPARE(Page.CurrentUnit(), TQRUnit::MM);
    // 378 pixels is 100.0125 mm, and 756 is 200.025 mm. The page keeps its unit, MM.
    QCOMPARE_NEAR(Page.Width(), 378 * 25.4L / 96);
    QCOMPARE_NEAR(Page.Length(), 756 * 25.4L / 96);
    // The page must not be left flagged as updating its host after taking the new size.
    QVERIFY(!Page.UpdatingHost());
}

void TestUnits::PublishedNamesMatchTheStoredVocabulary()
{
    const QMetaObject& M = TQRPage::staticMetaObject;
    // The published names are checked through Qt's meta-object, by property name.
    const QMetaProperty Paper = M.property(M.indexOfProperty("PaperSize"));
    QVERIFY(Paper.isEnumType());
    QCOMPARE(Paper.enumerator().valueToKey(int(TQRPaperSize::A4)), "A4");
    // 70 paper keys, with Custom as the last value, 69.
    QCOMPARE(Paper.enumerator().keyCount(), 70);
    QCOMPARE(Paper.enumerator().valueToKey(69), "Custom");
    const QMetaProperty Orientation = M.property(M.indexOfProperty("Orientation"));
    QCOMPARE(Orientation.enumerator().valueToKey(1), "poLandscape");
    // Width is not stored on its own. The page's sizes are saved through the "Values" list, while
    // Columns is stored directly.
    QVERIFY(!M.property(M.indexOfProperty("Width")).isStored());
    QVERIFY(M.property(M.indexOfProperty("Columns")).isStored());
    QCOMPARE(QMetaEnum::fromType<TQRUnit>().valueToKey(4), "Native");
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT test class is defined
// in this .cpp.
QTEST_MAIN(TestUnits)
#include "test_units.moc"
