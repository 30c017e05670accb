// Definition text: reading into components, writing back, and the faults a reader must name.
#include "platform/core/classregistry.h"
#include "platform/core/errors.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <random>

namespace folio {

// A border with a declared default, reached as "Frame.Xxx".
class TTestFrame : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(bool DrawTop READ DrawTop WRITE SetDrawTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_CLASSINFO("default:Color", "0")
    Q_CLASSINFO("default:Width", "1")
public:
    using TPersistent::TPersistent;
    int Color() const { return FColor; }
    void SetColor(int V) { FColor = V; }
    bool DrawTop() const { return FDrawTop; }
    void SetDrawTop(bool V) { FDrawTop = V; }
    int Width() const { return FWidth; }
    void SetWidth(int V) { FWidth = V; }

private:
    // These initial values equal the declared defaults for Color and Width; DrawTop has no
    // declared default, so "Frame.DrawTop = False" is written for every item in the expected
    // texts.
    int FColor = 0;
    bool FDrawTop = false;
    int FWidth = 1;
};

// A measured value: no published numbers, only the defined list "Values".
class TTestSize : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(long double Height READ Height WRITE SetHeight STORED false)
public:
    using TPersistent::TPersistent;
    // Height is the first of Values, 0 when the list is empty; since it is STORED false it never
    // appears in the text, and Values carries the data instead.
    long double Height() const { return Values.value(0); }
    void SetHeight(long double V)
    {
        // Setting a height on an empty list creates its first entry.
        if (Values.isEmpty())
            Values.append(0);
        Values[0] = V;
    }
    QList<long double> Values;

    void DefineProperties(TFiler& Filer) override
    {
        // The first lambda takes a value parsed from text, the second builds the value to write,
        // and the last argument decides whether it is written at all, here only for a non-empty
        // list.
        Filer.DefineProperty(
            QStringLiteral("Values"),
            [this](const TDefValue& V) {
                if (V.Kind != TDefValue::vaList)
                    throw EPlatformError(QString(), QStringLiteral("expected a list of numbers"));
                // Clearing first makes a read replace the list rather than extend it.
                Values.clear();
                for (const TDefValue& I : V.List) {
                    if (!I.IsNumber())
                        throw EPlatformError(QString(), QStringLiteral("expected a list of numbers"));
                    // Each number is kept as long double, so the full extended precision survives
                    // a round trip.
                    Values.append(I.AsExtended());
                }
            },
            [this]() {
                QList<TDefValue> L;
                for (long double X : Values)
                    L.append(TDefValue::FromExtended(X));
                return TDefValue::FromList(L);
            },
            !Values.isEmpty());
    }
};

// Global log of Loaded calls, one entry per item; loadedAfterReferences clears it before it reads.
QStringList LoadedOrder;

// A component with one property of every kind the text form knows.
class TTestItem : public TComponent
{
    Q_OBJECT
public:
    enum TKind { kdFirst, kdSecond, kdThird };
    Q_ENUM(TKind)
    enum TOption { FirstPageHeader = 1, LastPageFooter = 2, Compression = 4 };
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

private:
    // Small, Big, Enabled and Kind declare defaults and are left out of the text when they equal
    // them; Left and Options declare none and are written even as 0 and []. ident:OnPrint makes
    // OnPrint read and write as a bare identifier, not a quoted string. Hidden is never written.
    // The expected texts list properties in this declaration order.
    Q_PROPERTY(QString Caption MEMBER FCaption)
    Q_PROPERTY(int Left MEMBER FLeft)
    Q_PROPERTY(short Small MEMBER FSmall)
    Q_PROPERTY(qint64 Big MEMBER FBig)
    Q_PROPERTY(bool Enabled MEMBER FEnabled)
    Q_PROPERTY(long double Extent MEMBER FExtent)
    Q_PROPERTY(double Ratio MEMBER FRatio)
    Q_PROPERTY(TKind Kind MEMBER FKind)
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(QStringList Lines MEMBER FLines)
    Q_PROPERTY(QByteArray Data MEMBER FData)
    Q_PROPERTY(folio::TTestFrame* Frame READ Frame)
    Q_PROPERTY(folio::TTestSize* Size READ Size)
    Q_PROPERTY(folio::TComponent* Link READ Link WRITE SetLink)
    Q_PROPERTY(folio::TTestItem* Peer READ Peer WRITE SetPeer)
    Q_PROPERTY(QString OnPrint MEMBER FOnPrint)
    Q_PROPERTY(int Hidden MEMBER FHidden STORED false)
    Q_CLASSINFO("default:Small", "0")
    Q_CLASSINFO("default:Big", "0")
    Q_CLASSINFO("default:Enabled", "True")
    Q_CLASSINFO("default:Kind", "kdFirst")
    Q_CLASSINFO("ident:OnPrint", "true")

public:
    explicit TTestItem(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    ~TTestItem() override { BeginDestroy(); }

    TTestFrame* Frame() const { return FFrame; }
    TTestSize* Size() const { return FSize; }
    TOptions Options() const { return FOptions; }
    void SetOptions(TOptions V) { FOptions = V; }
    TComponent* Link() const { return FLink; }
    // The free notification moves from the old target to the new one, so deleting the target
    // reaches Notification and clears FLink; passing nullptr only drops the old one.
    void SetLink(TComponent* V)
    {
        if (FLink)
            RemoveFreeNotification(FLink);
        FLink = V;
        if (V)
            FreeNotification(V);
    }
    TTestItem* Peer() const { return FPeer; }
    // Peer registers no notification, so nothing clears it when its target goes away.
    void SetPeer(TTestItem* V) { FPeer = V; }

    void DefineProperties(TFiler& Filer) override
    {
        // FontSize has no published property and is stored only through DefineProperty: it is
        // written when nonzero, as "FontSize = 10" in the integer row, and reading anything but an
        // integer raises.
        Filer.DefineProperty(
            QStringLiteral("FontSize"),
            [this](const TDefValue& V) {
                if (V.Kind != TDefValue::vaInteger)
                    throw EPlatformError(QString(), QStringLiteral("expected an integer"));
                FontSize = static_cast<int>(V.Integer);
            },
            [this]() { return TDefValue::FromInteger(FontSize); }, FontSize != 0);
    }
    void Loaded() override
    {
        // Logs the name, then "->" and Link's name when set, then " loading" if the item is still
        // loading; the expected log has no " loading", so Loaded must run after that state ends.
        LoadedOrder.append(Name() + (FLink ? QStringLiteral("->") + FLink->Name() : QString()) +
                           (Loading() ? QStringLiteral(" loading") : QString()));
    }

    // These fields are public and are set or read directly by the tests, such as FExtent and
    // FCaption.
    QString FCaption;
    int FLeft = 0;
    short FSmall = 0;
    qint64 FBig = 0;
    bool FEnabled = true;
    long double FExtent = 0;
    double FRatio = 0;
    TKind FKind = kdFirst;
    TOptions FOptions;
    QStringList FLines;
    QByteArray FData;
    QString FOnPrint;
    int FHidden = 0;
    int FontSize = 0;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        // Only the removal of the current Link target clears it; other removals are ignored.
        if (Operation == TOperation::opRemove && AComponent == FLink)
            FLink = nullptr;
    }

private:
    // Each item gets its own Frame and Size at construction, so dotted names like "Frame.Color"
    // and "Size.Values" always find an object.
    TTestFrame* FFrame = new TTestFrame(this);
    TTestSize* FSize = new TTestSize(this);
    TComponent* FLink = nullptr;
    TTestItem* FPeer = nullptr;
};

// A root window with a caption.
class TTestForm : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER FCaption)
public:
    explicit TTestForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    QString FCaption;
};

class TestDefinition : public QObject
{
    Q_OBJECT

    static QString Lines(std::initializer_list<const char*> L)
    {
        QString S;
        // Every line, the last included, ends in '\n', matching the writer's output.
        for (const char* Line : L)
            S += QString::fromUtf8(Line) + QLatin1Char('\n');
        return S;
    }

    static QString ReadWrite(const QString& Text, const QList<TComponent*>& Roots = {})
    {
        // "t.qrd" is the file name that every error message begins with.
        TReader R(QStringLiteral("t.qrd"));
        // Roots are other top-level components that references such as "Other.Thing" may name.
        R.SetRoots(Roots);
        // Read returns a new root, which the caller owns.
        std::unique_ptr<TComponent> Root(R.Read(Text));
        return TWriter().Write(Root.get());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Registration lets the reader build objects from the class names in the text; an
        // unregistered name is reported as an unknown class.
        RegisterClass<TTestForm>(QStringLiteral("TTestForm"));
        RegisterClass<TTestItem>(QStringLiteral("TTestItem"));
    }

    // Text written by the writer reads back into the same tree and writes again unchanged.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("Text");
        // The writer spells an apostrophe as #39 between quoted parts, and each character outside
        // ASCII as a decimal code per UTF-16 unit, so the emoji becomes the pair #55357#56832;
        // tab, CR and LF become #9, #13 and #10. The long caption is split into 64-character
        // pieces joined by '+', starting on the line after "Caption = ".
        QTest::newRow("strings: quotes, wide characters, control characters, long text") << Lines({
            "object Form2: TTestForm",
            "  Caption = 'Don'#39't stop '#39#39' now'",
            "  object Button1: TTestItem",
            "    Caption = #21628#21483#34920#19968",
            "    Left = 0",
            "    Options = []",
            "    Lines.Strings = (",
            "      'first line'",
            "      ''",
            "      'tab'#9'and'#13#10'break'",
            "      #55357#56832' beyond the basic plane')",
            "    Frame.DrawTop = False",
            "  end",
            "  object Label1: TTestItem",
            "    Caption = ",
            "      'The quick brown fox jumps over the lazy dog and keeps running al' +",
            "      'ong the river bank until it reaches the old mill where it rests ' +",
            "      'until dawn'",
            "    Left = 0",
            "    Options = []",
            "    Frame.DrawTop = False",
            "  end",
            "end",
        });
        // Extent and each Size.Values entry get 18 decimals, while very small or very large
        // magnitudes switch to exponent form such as 1.5E-30; Ratio, a double, is written the same
        // way.
        QTest::newRow("extended floats keep all digits") << Lines({
            "object Form2: TTestForm",
            "  object Report1: TTestItem",
            "    Left = 0",
            "    Extent = 105.833333333333333336",
            "    Ratio = 0.100000000000000000",
            "    Options = []",
            "    Frame.DrawTop = False",
            "    Size.Values = (",
            "      100.000000000000000000",
            "      2970.000000000000000000",
            "      105.833333333333300000",
            "      1899.708333333333000000",
            "      -44.979166666666670000",
            "      0.000000000000000001",
            "      1.5E-30",
            "      1.234567890123456789E+25",
            "      0.000000000000000000)",
            "  end",
            "end",
        });
        // Small holds the top of the short range and Big both ends of qint64, with decimal
        // -9223372036854775808 accepted. Report2 leaves Small, Enabled and Kind at their defaults,
        // so they are absent from its text.
        QTest::newRow("integers, booleans, enumerations, sets") << Lines({
            "object Form2: TTestForm",
            "  object Report1: TTestItem",
            "    Left = -11",
            "    Small = 32767",
            "    Big = 9223372036854775807",
            "    Enabled = False",
            "    Kind = kdThird",
            "    Options = [FirstPageHeader, LastPageFooter]",
            "    Frame.Color = -2147483633",
            "    Frame.DrawTop = True",
            "    Frame.Width = 2",
            "    FontSize = 10",
            "  end",
            "  object Report2: TTestItem",
            "    Left = 0",
            "    Big = -9223372036854775808",
            "    Options = []",
            "    Frame.DrawTop = False",
            "  end",
            "end",
        });
        // Binary data is written 32 bytes (64 hex digits) per line, with the closing brace after
        // the last digits; OnPrint is written as a bare identifier.
        QTest::newRow("lists, binary data and identifiers") << Lines({
            "object Form2: TTestForm",
            "  object Report1: TTestItem",
            "    Left = 0",
            "    Options = []",
            "    Lines.Strings = (",
            "      'PAGENUMBER'",
            "      'COLUMNNUMBER'",
            "      'REPORTTITLE')",
            "    Data = {",
            "      000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
            "      FFFE}",
            "    Frame.DrawTop = False",
            "    OnPrint = Report1Print",
            "  end",
            "end",
        });
        // References may point forward (Report1 to Table1, declared later), to the root (Form2),
        // into another root (Other.Thing, passed through Roots), up to an ancestor (Peer =
        // Report1), and to a component nested elsewhere by its plain name (Table1 to QRLabel1).
        QTest::newRow("nested objects and references, forward and across roots") << Lines({
            "object Form2: TTestForm",
            "  Caption = 'Form2'",
            "  object Report1: TTestItem",
            "    Left = 8",
            "    Options = [FirstPageHeader, LastPageFooter]",
            "    Frame.DrawTop = False",
            "    Link = Table1",
            "    object PageHeaderBand1: TTestItem",
            "      Left = 38",
            "      Options = []",
            "      Frame.DrawTop = False",
            "      Link = Form2",
            "      object QRLabel1: TTestItem",
            "        Caption = 'TEST1'",
            "        Left = 280",
            "        Options = []",
            "        Frame.DrawTop = False",
            "        Link = Other.Thing",
            "        Peer = Report1",
            "      end",
            "    end",
            "  end",
            "  object Table1: TTestItem",
            "    Left = 0",
            "    Options = []",
            "    Frame.DrawTop = False",
            "    Link = QRLabel1",
            "  end",
            "end",
        });
    }
    void roundTrip()
    {
        QFETCH(QString, Text);
        // Other is a second root on the stack that owns Thing; its name must match the one used in
        // the reference.
        TTestForm Other;
        Other.SetName(QStringLiteral("Other"));
        auto* Thing = new TTestItem(&Other);
        Thing->SetName(QStringLiteral("Thing"));
        // The writer must reproduce the input text exactly.
        QCOMPARE(ReadWrite(Text, {&Other}), Text);
    }

    // The reader takes every spelling the text form allows; the writer gives the one spelling.
    void normalised_data()
    {
        QTest::addColumn<QString>("Input");
        QTest::addColumn<QString>("Output");
        // Keywords and property, class, enum and set names are matched in any case and written in
        // their declared spelling, while the object name keeps its given spelling (form2). $10 is
        // hex 16; #$41 and #66 are character codes. Enabled = true equals the default and drops
        // out. Properties come out in declaration order and set members in enum order, whatever
        // order the input uses.
        QTest::newRow("quotes doubled, hex codes, '+' continuation, CR LF, any case")
            << QStringLiteral(
                   "OBJECT form2 : ttestform\r\n\tcaption = 'it''s' +\r\n 'A'#$41#66\r\n"
                   "  Object Item : TTESTITEM left = $10 kind = KDSECOND options = [lastpagefooter,"
                   " firstPAGEheader] Enabled = true extent = 1 end\r\nEnd")
            << Lines({
                   "object form2: TTestForm",
                   "  Caption = 'it'#39'sAAB'",
                   "  object Item: TTestItem",
                   "    Left = 16",
                   "    Extent = 1.000000000000000000",
                   "    Kind = kdSecond",
                   "    Options = [FirstPageHeader, LastPageFooter]",
                   "    Frame.DrawTop = False",
                   "  end",
                   "end",
               });
        QTest::newRow("string list by plain name, nil reference, open enumeration value, unnamed object")
            << Lines({"object F: TTestForm", "  object TTestItem", "    Lines = ('x')", "    Link = nil",
                      "    Kind = 3", "  end", "end"})
            << Lines({"object F: TTestForm", "  object TTestItem", "    Left = 0", "    Kind = 3",
                      "    Options = []", "    Lines.Strings = (", "      'x')", "    Frame.DrawTop = False",
                      "  end", "end"});
    }
    void normalised()
    {
        QFETCH(QString, Input);
        QFETCH(QString, Output);
        QCOMPARE(ReadWrite(Input), Output);
    }

    void extendedValuesSurviveExactly()
    {
        // The fixed seed keeps the 2000 random samples the same on every run.
        std::mt19937_64 Rng(42);
        std::uniform_real_distribution<double> Mag(-30, 30);
        // The fixed samples include negative zero and values near both extreme ends of the
        // extended range.
        QList<long double> Samples = {40.0L * 254 / 96, 1.0L / 3,   2970,       -0.0L,
                                      1e-4000L,         1.18e4931L, 12345678.9L};
        for (int I = 0; I < 2000; ++I) {
            // A ratio of two random 64-bit integers, with OR 1 keeping the divisor nonzero; the
            // next line scales it by a power of ten between -30 and 30.
            long double X = static_cast<long double>(Rng()) / static_cast<long double>(Rng() | 1);
            Samples.append(X * std::pow(10.0L, static_cast<long double>(Mag(Rng))));
        }
        for (long double X : Samples) {
            // Each sample gets a fresh root, which is written to text and read back.
            TTestForm Root;
            Root.SetName(QStringLiteral("F"));
            auto* Item = new TTestItem(&Root);
            Item->SetName(QStringLiteral("I"));
            Item->FExtent = X;
            const QString Text = TWriter().Write(&Root);
            std::unique_ptr<TComponent> Back(TReader(QStringLiteral("x.qrd")).Read(Text));
            const long double Y = static_cast<TTestItem*>(Back->FindComponent(QStringLiteral("I")))->FExtent;
            // Compares the first 10 bytes, which hold the whole value where long double is the
            // 80-bit extended format, and ignores padding; the zero check lets -0 come back as 0.
            if (std::memcmp(&X, &Y, 10) != 0 && !(X == 0 && Y == 0))
                QFAIL(qPrintable(QStringLiteral("lost precision: ") + Text));
        }
        QCOMPARE(TWriter::FormatExtended(40.0L * 254 / 96), QStringLiteral("105.833333333333333336"));
        // 100 is written with 18 zeros after the point, never in a shortened form.
        QCOMPARE(TWriter::FormatExtended(100), QStringLiteral("100.000000000000000000"));
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Message");
        const QString Head = QStringLiteral("object F: TTestForm\n  object R: TTestItem\n");
        const QString Tail = QStringLiteral("  end\nend\n");
        QTest::newRow("missing '='") << Head + "    Caption 'x'\n" + Tail
                                     << "t.qrd:3:13: expected '=' after property name, found a string";
        QTest::newRow("unknown class") << "object F: TTestForm\n  object B: TFoo\n  end\nend\n"
                                       << "t.qrd:2:13: unknown class 'TFoo'";
        QTest::newRow("unknown root class") << "object F: TNothing\nend\n"
                                            << "t.qrd:1:11: unknown class 'TNothing'";
        QTest::newRow("unknown property")
            << Head + "    Foo = 1\n" + Tail << "t.qrd:3:5: unknown property 'Foo' of TTestItem";
        QTest::newRow("unknown nested property")
            << Head + "    Frame.Foo = 1\n" + Tail << "t.qrd:3:5: unknown property 'Frame.Foo' of TTestItem";
        QTest::newRow("dotted through a plain property")
            << Head + "    Left.X = 1\n" + Tail << "t.qrd:3:5: unknown property 'Left.X' of TTestItem";
        // A name can be set only in the object header, never as a property.
        QTest::newRow("the name is no property")
            << Head + "    Name = 'X'\n" + Tail << "t.qrd:3:5: unknown property 'Name' of TTestItem";
        // An unterminated string is reported at its opening quote, column 15, also when the file
        // ends inside it.
        QTest::newRow("unterminated string")
            << Head + "    Caption = 'abc\n" + Tail << "t.qrd:3:15: unterminated string";
        QTest::newRow("unterminated string at end of file") << Head + "    Caption = 'abc"
                                                            << "t.qrd:3:15: unterminated string";
        // Character codes are UTF-16 units, so 65535 is the largest allowed.
        QTest::newRow("character code too large")
            << Head + "    Caption = #65536\n" + Tail
            << "t.qrd:3:15: character code out of range (at most 65535)";
        QTest::newRow("integer beyond 64 bits")
            << Head + "    Big = 99999999999999999999\n" + Tail << "t.qrd:3:11: number out of range";
        // The negated hex form is refused, although decimal -9223372036854775808 reads in the
        // integer round trip.
        QTest::newRow("negated smallest 64-bit hexadecimal")
            << Head + "    Big = -$8000000000000000\n" + Tail << "t.qrd:3:11: number out of range";
        // 40000 is a valid number but too large for the short property.
        QTest::newRow("integer beyond the property")
            << Head + "    Small = 40000\n" + Tail
            << "t.qrd:3:13: value 40000 out of range for property 'Small'";
        QTest::newRow("float beyond extended")
            << Head + "    Extent = 1e99999\n" + Tail << "t.qrd:3:14: number out of range";
        // 1e400 reads as a number, unlike 1e99999, but is too large for the double property Ratio.
        QTest::newRow("float beyond double")
            << Head + "    Ratio = 1e400\n" + Tail << "t.qrd:3:13: value out of range for property 'Ratio'";
        // 600 digits are more than the 512-character limit; the error points at the number's
        // start.
        QTest::newRow("overlong number")
            << Head + "    Left = " + QString(600, QLatin1Char('1')) + "\n" + Tail
            << "t.qrd:3:12: number longer than 512 characters";
        // Column 14 points at the letters that follow the digits.
        QTest::newRow("malformed number")
            << Head + "    Left = 12ab\n" + Tail << "t.qrd:3:14: malformed number, found 'ab'";
        QTest::newRow("string for an integer")
            << Head + "    Left = 'x'\n" + Tail << "t.qrd:3:12: expected an integer for property 'Left'";
        QTest::newRow("bad boolean") << Head + "    Enabled = Yes\n" + Tail
                                     << "t.qrd:3:15: expected True or False for property 'Enabled'";
        QTest::newRow("bad enumeration value")
            << Head + "    Kind = kdFourth\n" + Tail
            << "t.qrd:3:12: 'kdFourth' is not a value of TKind (property 'Kind')";
        // Kind = 3 is accepted in the normalised rows, but 4 is out of range.
        QTest::newRow("enumeration value beyond its type")
            << Head + "    Kind = 4\n" + Tail << "t.qrd:3:12: value 4 out of range for property 'Kind'";
        QTest::newRow("bad set member")
            << Head + "    Options = [FirstPageHeader, Nope]\n" + Tail
            << "t.qrd:3:15: 'Nope' is not a member of TOptions (property 'Options')";
        // Column 18 is where 'B' stands, right after 'A' and a space.
        QTest::newRow("set without comma")
            << Head + "    Options = [A B]\n" + Tail << "t.qrd:3:18: expected ',' or ']' in set, found 'B'";
        QTest::newRow("value for an object")
            << Head + "    Frame = 1\n" + Tail
            << "t.qrd:3:13: property 'Frame' is an object; set its properties as "
               "'Frame.Name = ...'";
        // Column 19 is the opening parenthesis; the message raised by TTestSize's lambda gets the
        // property name in front.
        QTest::newRow("defined property refuses its value")
            << Head + "    Size.Values = ('a')\n" + Tail
            << "t.qrd:3:19: property 'Size.Values': expected a list "
               "of numbers";
        QTest::newRow("unknown reference")
            << Head + "    Link = Table9\n" + Tail << "t.qrd:3:12: unknown component 'Table9'";
        QTest::newRow("unknown root in reference")
            << Head + "    Link = Form9.Table1\n" + Tail
            << "t.qrd:3:12: unknown root 'Form9' in reference 'Form9.Table1'";
        QTest::newRow("reference of the wrong class")
            << Head + "    Peer = F\n" + Tail
            << "t.qrd:3:12: 'F' is a TTestForm, not a TTestItem (property "
               "'Peer')";
        // Names compare without regard to case, so 'r' clashes with 'R'; the error points at the
        // object keyword.
        QTest::newRow("duplicate name") << Head + "    object r: TTestItem\n    end\n" + Tail
                                        << "t.qrd:3:5: duplicate component name 'r'";
        QTest::newRow("property after an object")
            << Head + "    object X: TTestItem\n    end\n    Left = 1\n" + Tail
            << "t.qrd:5:5: expected 'object' or 'end', found 'Left'";
        // The added "  end" closes R, so F is left open; the error comes at the end of the text
        // and names the line where F was opened.
        QTest::newRow("missing end") << Head + "  end\n"
                                     << "t.qrd:4:1: expected 'end' of object 'F' (opened at line 1)";
        QTest::newRow("text after the end")
            << Head + Tail + "x"
            << "t.qrd:5:1: expected end of file after the last 'end', found 'x'";
        QTest::newRow("empty file") << QString() << "t.qrd:1:1: expected 'object', found end of file";
        // Column 16 is the closing brace after the three digits.
        QTest::newRow("odd binary digits") << Head + "    Data = {ABC}\n" + Tail
                                           << "t.qrd:3:16: odd number of hexadecimal digits in binary data";
        QTest::newRow("unclosed list") << Head + "    Lines = ('a'\n"
                                       << "t.qrd:4:1: expected ')' to close the list, found end of file";
        QTest::newRow("inherited objects") << "inherited F: TTestForm\nend\n"
                                           << "t.qrd:1:1: 'inherited' objects are not supported";
        QTest::newRow("objects nested too deep") << QStringLiteral("object F: TTestForm\n").repeated(70)
                                                 << "t.qrd:65:1: objects nested deeper than 64 levels";
        QTest::newRow("lists nested too deep")
            << Head + "    Lines = " + QString(40, QLatin1Char('(')) + "\n" + Tail
            << "t.qrd:3:45: lists nested deeper than 32 levels";
        QTest::newRow("control character")
            << Head + "    Left = \x01\n" + Tail << "t.qrd:3:12: expected a value, found character #1";
    }
    void malformed()
    {
        QFETCH(QString, Text);
        QFETCH(QString, Message);
        try {
            // Read with no existing root creates one; the exception must carry exactly the
            // expected "file:line:column: text".
            std::unique_ptr<TComponent> Root(TReader(QStringLiteral("t.qrd")).Read(Text));
            QFAIL("read without an error");
        } catch (const EDefinitionError& E) {
            QCOMPARE(E.Message(), Message);
        }
    }

    void rootClassMustMatch()
    {
        TTestItem Root;
        try {
            // Reading into an existing root requires the text's root class to match that root's
            // class.
            TReader(QStringLiteral("r.qrd")).Read(QStringLiteral("object F: TTestForm\nend\n"), &Root);
            QFAIL("read without an error");
        } catch (const EDefinitionError& E) {
            QCOMPARE(E.Message(),
                     QStringLiteral("r.qrd:1:11: expected class 'TTestItem', found 'TTestForm'"));
            QCOMPARE(E.FileName(), QStringLiteral("r.qrd"));
            QCOMPARE(E.Line(), 1);
            // Line and Column are also available separately, both counted from 1.
            QCOMPARE(E.Column(), 11);
        }
    }

    // A failed read into an existing root leaves no half-read components behind and no dangling reference.
    void failedReadFreesWhatItCreated()
    {
        TTestForm Root;
        auto* Keep = new TTestItem(&Root);
        Keep->SetName(QStringLiteral("Keep"));
        // A and B are created, and B's Link is set to Keep, before C's reference to Nowhere fails.
        const QString Text = Lines({"object F: TTestForm", "  object A: TTestItem", "    object B: TTestItem",
                                    "      Link = Keep", "    end", "  end", "  object C: TTestItem",
                                    "    Link = Nowhere", "  end", "end"});
        QVERIFY_THROWS_EXCEPTION(EDefinitionError, TReader(QStringLiteral("t.qrd")).Read(Text, &Root));
        // After the failure only Keep remains in Root: A, B and C were all freed.
        QCOMPARE(Root.ComponentCount(), 1);
        QCOMPARE(Root.Components(0), Keep);
        // The root is out of the loading state even though the read failed.
        QVERIFY(!Root.Loading());
        delete Keep; // no removal notice may reach a freed component
    }

    // Loaded runs after every reference is resolved, parents first, each out of the loading state.
    void loadedAfterReferences()
    {
        LoadedOrder.clear();
        const QString Text =
            Lines({"object F: TTestForm", "  object A: TTestItem", "    Link = C", "    object B: TTestItem",
                   "    end", "  end", "  object C: TTestItem", "    Link = B", "  end", "end"});
        std::unique_ptr<TComponent> Root(TReader(QStringLiteral("t.qrd")).Read(Text));
        // A's Link to C, which is declared later, is already set in A's Loaded; B follows its
        // parent A, and C comes last.
        QCOMPARE(LoadedOrder, QStringList({"A->C", "B", "C->B"}));
        // Removal notices hold for references set by the reader.
        delete Root->FindComponent(QStringLiteral("C"));
        // Deleting C reaches A through Notification, so A's Link now reads null.
        QCOMPARE(static_cast<TTestItem*>(Root->FindComponent(QStringLiteral("A")))->Link(), nullptr);
    }

    void files()
    {
        QTemporaryDir Dir;
        const QString Good = Dir.filePath(QStringLiteral("good.qrd"));
        TTestForm Root;
        Root.SetName(QStringLiteral("Form3"));
        Root.FCaption = QStringLiteral("呼叫表二");
        TWriter::WriteFile(Good, &Root);
        QFile F(Good);
        QVERIFY(F.open(QIODevice::ReadOnly));
        QCOMPARE(F.readAll(),
                 QByteArray("object Form3: TTestForm\n  Caption = #21628#21483#34920#20108\nend\n"));
        std::unique_ptr<TComponent> Back(TReader::ReadFile(Good));
        QCOMPARE(static_cast<TTestForm*>(Back.get())->FCaption, QStringLiteral("呼叫表二"));

        const QString Bad = Dir.filePath(QStringLiteral("bad.qrd"));
        QFile B(Bad);
        QVERIFY(B.open(QIODevice::WriteOnly));
        // A 0xFF byte cannot occur in UTF-8, so ReadFile refuses the whole file before parsing,
        // giving the path but no line or column.
        B.write("object F: TTestForm\n  Caption = '\xff'\nend\n");
        B.close();
        try {
            TReader::ReadFile(Bad);
            QFAIL("read without an error");
        } catch (const EDefinitionError& E) {
            QCOMPARE(E.Message(), Bad + QStringLiteral(": not UTF-8 text"));
        }
        // A file that does not exist also raises EDefinitionError.
        QVERIFY_THROWS_EXCEPTION(EDefinitionError,
                                 TReader::ReadFile(Dir.filePath(QStringLiteral("none.qrd"))));
    }
};

} // namespace folio

QTEST_GUILESS_MAIN(folio::TestDefinition)
#include "test_definition.moc"
