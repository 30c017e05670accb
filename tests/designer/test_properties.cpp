// The property editor: rows from the class registry's metadata, every kind of property edited, several
// controls edited together, refused values changing nothing; and the palette listing every class.
#include "designer/componentpalette.h"
#include "designer/designactions.h"
#include "designer/designdocument.h"
#include "designer/paletteitems.h"
#include "designer/propertyeditor.h"
#include "platform/core/classregistry.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "support_designer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace folio {

using namespace folio::test;

// A control class registered after the palette was made: it must show without any designer code.
class TQRTestGauge : public TQRPrintable
{
    Q_OBJECT
    Q_PROPERTY(int Needle READ Needle WRITE SetNeedle)
public:
    // The owner defaults to null so the class registry can create the gauge without one, as the
    // palette test does.
    explicit TQRTestGauge(TComponent* AOwner = nullptr) : TQRPrintable(AOwner) {}
    int Needle() const { return FNeedle; }
    void SetNeedle(int V) { FNeedle = V; }

private:
    // Needle starts at 0; the palette test sets it to 7 through the property editor.
    int FNeedle = 0;
};

// Each slot gets, from init, a fresh document on report1.qrd plus actions and a property editor on
// it, and cleanup destroys them. initTestCase starts the designer engine once beforehand.
class TestProperties : public QObject
{
    Q_OBJECT

    std::unique_ptr<TDesignDocument> D;
    // A and E are built from raw pointers to the objects declared above them, so cleanup resets E,
    // then A, then D.
    std::unique_ptr<TDesignActions> A;
    std::unique_ptr<TPropertyEditor> E;

    // Selects components by name, then rebuilds the editor's rows that Row and ValueText read
    // afterwards.
    void Select(const QStringList& Names)
    {
        QList<TComponent*> C;
        for (const QString& N : Names)
            C << D->FindByName(N);
        D->SetSelection(C);
        E->Rebuild();
    }
    // Whether the definition holds the line (indentation aside): "Alignment = taCenter".
    bool Writes(const QString& Line) const
    {
        // Lines are compared trimmed, so how deeply a line is nested does not matter.
        for (const QString& L : D->Text().split(QLatin1Char('\n')))
            if (L.trimmed() == Line.trimmed())
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase() { StartDesignerEngine(); }
    void init()
    {
        D = std::make_unique<TDesignDocument>();
        D->Open(ShippedDefinition(QStringLiteral("report1.qrd")));
        A = std::make_unique<TDesignActions>(D.get());
        E = std::make_unique<TPropertyEditor>(D.get(), A.get());
    }
    void cleanup()
    {
        // The editor goes first because it holds pointers to the actions and the document.
        E.reset();
        A.reset();
        D.reset();
    }

    void rowsComeFromThePublishedProperties()
    {
        Select({QStringLiteral("QRLabel1")});
        for (const QString& Path :
             {QStringLiteral("Name"), QStringLiteral("Caption"), QStringLiteral("Alignment"),
              QStringLiteral("Font"), QStringLiteral("Font.Name"), QStringLiteral("Font.Style"),
              QStringLiteral("Frame.DrawTop"), QStringLiteral("Size.Left"), QStringLiteral("Color")})
            QVERIFY2(E->Row(Path), qPrintable(Path));
        // Caption shows as stored in the definition.
        QCOMPARE(E->ValueText(QStringLiteral("Caption")), QStringLiteral("TEST1"));
        // The font row summarises name and point size.
        QCOMPARE(E->ValueText(QStringLiteral("Font")), QStringLiteral("Arial, 10 pt"));
        // Lengths in the report's unit (millimetres).
        QCOMPARE(E->ValueText(QStringLiteral("Size.Left")), QStringLiteral("74.08333333"));
        // Nothing selected: the report.
        Select({});
        // With nothing selected, the rows are the report's own, including nested page properties.
        QVERIFY(E->Row(QStringLiteral("Page.TopMargin")));
        QCOMPARE(E->ValueText(QStringLiteral("Units")), QStringLiteral("MM"));
    }

    void everyKindIsEdited_data()
    {
        QTest::addColumn<QString>("Component");
        QTest::addColumn<QString>("Path");
        QTest::addColumn<int>("Kind");
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<QString>("Written"); // the line the definition then holds
        // An apostrophe typed inside a string is written as #39 between quoted parts: Total's
        // becomes 'Total'#39's'.
        QTest::newRow("a string as typed") << "QRLabel1"
                                           << "Caption" << int(TPropertyKind::pkString) << "Total's"
                                           << "    Caption = 'Total'#39's'";
        QTest::newRow("a boolean chosen") << "QRLabel1"
                                          << "WordWrap" << int(TPropertyKind::pkBoolean) << "False"
                                          << "    WordWrap = False";
        QTest::newRow("an integer typed") << "QRLabel1"
                                          << "Tag" << int(TPropertyKind::pkInteger) << "42"
                                          << "    Tag = 42";
        QTest::newRow("an enumeration chosen") << "QRLabel1"
                                               << "Alignment" << int(TPropertyKind::pkEnum) << "taCenter"
                                               << "    Alignment = taCenter";
        // The length is typed in millimetres and written as ten times that value: 12.5 is written
        // as 125.000….
        QTest::newRow("a length in the report's millimetres")
            << "DetailBand1"
            << "Size.Height" << int(TPropertyKind::pkFloat) << "12.5"
            << "      125.000000000000000000";
        QTest::newRow("a nested object's property")
            << "QRDBText1"
            << "Frame.DrawTop" << int(TPropertyKind::pkBoolean) << "True"
            << "      Frame.DrawTop = True";
        // A colour name is accepted on an integer-kind property and written back by name.
        QTest::newRow("a colour by name") << "DetailBand1"
                                          << "Color" << int(TPropertyKind::pkInteger) << "clYellow"
                                          << "      Color = clYellow";
        // Typed and Written stay empty: the test clears the reference and chooses it again.
        QTest::newRow("a reference chosen from the components that fit")
            << "QRDBText1"
            << "DataSet" << int(TPropertyKind::pkReference) << ""
            << "";
        // The event is cleared, then chosen again from the handler list.
        QTest::newRow("an event chosen from the registered handlers")
            << "Report1"
            << "BeforePrint" << int(TPropertyKind::pkIdent) << ""
            << "    BeforePrint = Report1BeforePrint";
        QTest::newRow("a set written as the text spells it")
            << "Report1"
            << "Options" << int(TPropertyKind::pkSet) << "[FirstPageHeader]"
            << "    Options = [FirstPageHeader]";
        // A rename rewrites the object line itself.
        QTest::newRow("a name") << "QRLabel1"
                                << "Name" << int(TPropertyKind::pkString) << "Heading"
                                << "    object Heading: TQRLabel";
    }
    void everyKindIsEdited()
    {
        QFETCH(QString, Component);
        QFETCH(QString, Path);
        QFETCH(int, Kind);
        QFETCH(QString, Typed);
        QFETCH(QString, Written);
        Select({Component});
        // The editor must classify the property as the row's kind.
        QCOMPARE(int(E->KindOf(Path)), Kind);
        const QString Before = D->Text();
        if (Kind == int(TPropertyKind::pkReference)) {
            // The choices are the datasets: no label, no band.
            QCOMPARE(E->Choices(Path), (QStringList{QString(), QStringLiteral("Table1")}));
            QVERIFY(E->ApplyText(Path, QString()));
            QVERIFY(!D->Text().contains(QStringLiteral("DataSet = Table1\n      DataField")));
            QCOMPARE(E->ValueText(Path), QString());
            QVERIFY(E->ApplyText(Path, QStringLiteral("Table1")));
            // Choosing Table1 again gives back exactly the text from before the clearing.
            QCOMPARE(D->Text(), Before);
            return;
        }
        if (Kind == int(TPropertyKind::pkIdent)) {
            QCOMPARE(E->Choices(Path), (QStringList{QString(), QStringLiteral("Report1BeforePrint")}));
            // Clearing removes the event line; choosing the handler writes it back to the same
            // text.
            QVERIFY(E->ApplyText(Path, QString()));
            QVERIFY(!D->Text().contains(QStringLiteral("BeforePrint =")));
            QVERIFY(E->ApplyText(Path, QStringLiteral("Report1BeforePrint")));
            QVERIFY(Writes(Written));
            QCOMPARE(D->Text(), Before);
            return;
        }
        // Booleans and enumerations are edited by choice, so the typed value must be one of the
        // offered choices.
        if (Kind == int(TPropertyKind::pkBoolean) || Kind == int(TPropertyKind::pkEnum))
            QVERIFY(E->Choices(Path).contains(Typed));
        QVERIFY(E->ApplyText(Path, Typed));
        QVERIFY2(Writes(Written), qPrintable(D->Text()));
        // Each applied edit is one undo step, and undoing it returns the original text.
        QCOMPARE(D->UndoStack()->count(), 1);
        D->UndoStack()->undo();
        QCOMPARE(D->Text(), Before);
    }

    void setsAreCheckLists()
    {
        Select({QStringLiteral("QRLabel1")});
        QTreeWidgetItem* Style = E->Row(QStringLiteral("Font.Style"));
        QVERIFY(Style);
        QCOMPARE(Style->childCount(), 4); // fsBold, fsItalic, fsUnderline, fsStrikeOut
        // Members are applied one at a time, each adding to or removing from the stored set.
        QVERIFY(E->ApplyMember(QStringLiteral("Font.Style"), QStringLiteral("fsItalic"), true));
        QVERIFY(E->ApplyMember(QStringLiteral("Font.Style"), QStringLiteral("fsBold"), true));
        // Members print in the set's declared order, not in the order they were checked.
        QCOMPARE(E->ValueText(QStringLiteral("Font.Style")), QStringLiteral("[fsBold, fsItalic]"));
        // After a rebuild, the check boxes in column 1 are read from the stored value, so exactly
        // two are checked.
        E->Rebuild();
        int Checked = 0;
        for (int I = 0; I < 4; ++I)
            Checked += E->Row(QStringLiteral("Font.Style"))->child(I)->checkState(1) == Qt::Checked;
        QCOMPARE(Checked, 2);
        QVERIFY(E->ApplyMember(QStringLiteral("Font.Style"), QStringLiteral("fsItalic"), false));
        QCOMPARE(E->ValueText(QStringLiteral("Font.Style")), QStringLiteral("[fsBold]"));
    }

    void dialogsEditColoursFontsListsAndExpressions()
    {
        // The editor asks the static ChooseColor hook for a colour. This hook answers red only
        // when given white, so a successful run also shows that the band's white reached it.
        TPropertyEditor::ChooseColor = [](const QColor& Initial) -> std::optional<QColor> {
            return Initial == QColor(Qt::white) ? std::optional<QColor>(QColor(255, 0, 0)) : std::nullopt;
        };
        Select({QStringLiteral("DetailBand1")});
        QVERIFY(E->HasDialog(QStringLiteral("Color")));
        QVERIFY(E->RunDialog(QStringLiteral("Color")));
        // Red is written by name, clRed.
        QVERIFY(Writes(QStringLiteral("      Color = clRed")));

        // The font hook returns Courier New, two points larger and bold, so 10 pt becomes 12 pt.
        TPropertyEditor::ChooseFont = [](const QFont& Initial) -> std::optional<QFont> {
            QFont F(QStringLiteral("Courier New"), Initial.pointSize() + 2);
            F.setBold(true);
            return F;
        };
        Select({QStringLiteral("QRLabel1")});
        QVERIFY(E->HasDialog(QStringLiteral("Font")));
        QVERIFY(E->RunDialog(QStringLiteral("Font")));
        QCOMPARE(E->ValueText(QStringLiteral("Font")), QStringLiteral("Courier New, 12 pt"));
        QCOMPARE(E->ValueText(QStringLiteral("Font.Style")), QStringLiteral("[fsBold]"));
        // The colour edit counts as one step and the whole font change as another, although the
        // font change sets name, size and style.
        QCOMPARE(D->UndoStack()->count(), 2); // the font is one edit

        // This hook appends a line. With nothing selected, the report's Description is the
        // property edited.
        TPropertyEditor::EditLines = [](const QString&,
                                        const QStringList& Lines) -> std::optional<QStringList> {
            return Lines + QStringList{QStringLiteral("second line")};
        };
        Select({});
        QVERIFY(E->HasDialog(QStringLiteral("Description")));
        QVERIFY(E->RunDialog(QStringLiteral("Description")));
        QVERIFY(D->Text().contains(QStringLiteral("'second line'")));

        TPropertyEditor::EditExpression = [](const QString&, const QString&) -> std::optional<QString> {
            return QStringLiteral("SUM(MONEY)");
        };
        // A TQRExpr is added through the palette so that an Expression row exists after the
        // rebuild.
        A->Add(TPaletteItems::FromKey(QStringLiteral("class:TQRExpr")));
        E->Rebuild();
        QVERIFY(E->HasDialog(QStringLiteral("Expression")));
        QVERIFY(E->RunDialog(QStringLiteral("Expression")));
        QVERIFY(D->Text().contains(QStringLiteral("Expression = 'SUM(MONEY)'")));
        // Cancelled dialogs change nothing.
        TPropertyEditor::ChooseColor = [](const QColor&) -> std::optional<QColor> { return std::nullopt; };
        const int Steps = D->UndoStack()->count();
        QVERIFY(!E->RunDialog(QStringLiteral("Color")));
        QCOMPARE(D->UndoStack()->count(), Steps);
    }

    // A colour's swatch has an outline, so white shows on the white rows of the table.
    void colourSwatchesAreOutlined()
    {
        Select({QStringLiteral("DetailBand1")});
        // The swatch is the Color row's icon in column 1, drawn at 12 by 12 pixels.
        const QImage Swatch = E->Row(QStringLiteral("Color"))->icon(1).pixmap(12, 12).toImage();
        // DetailBand1's colour is white, so the centre pixel is white.
        QCOMPARE(QColor(Swatch.pixel(6, 6)), QColor(Qt::white));
        // One pixel on each edge must be darker (gray below 200), which shows the outline.
        for (const QPoint Edge : {QPoint(0, 0), QPoint(6, 0), QPoint(11, 6), QPoint(6, 11)})
            QVERIFY(qGray(Swatch.pixel(Edge)) < 200);
    }

    void editorsMatchTheKind()
    {
        Select({QStringLiteral("QRLabel1")});
        // Returns the editor the table's delegate creates for a row's value column, or null when
        // that kind has none.
        const auto EditorFor = [this](const QString& Path) {
            QTreeWidgetItem* Row = E->Row(Path);
            const QModelIndex Index = E->indexFromItem(Row, 1);
            QStyleOptionViewItem Option;
            return E->itemDelegate()->createEditor(E->viewport(), Option, Index);
        };
        auto* Enum = qobject_cast<QComboBox*>(EditorFor(QStringLiteral("Alignment")));
        QVERIFY(Enum);
        // Alignment offers three values and starts on the current one.
        QCOMPARE(Enum->count(), 3);
        QCOMPARE(Enum->currentText(), QStringLiteral("taLeftJustify"));
        // A boolean is edited with a combo box too.
        QVERIFY(qobject_cast<QComboBox*>(EditorFor(QStringLiteral("AutoSize"))));
        QVERIFY(qobject_cast<QLineEdit*>(EditorFor(QStringLiteral("Caption"))));
        // A colour: a line and the button of its dialog.
        QWidget* Colour = EditorFor(QStringLiteral("Color"));
        QVERIFY(Colour && Colour->findChild<QLineEdit*>() && Colour->findChild<QToolButton*>());
        // A set is edited through its members' check boxes.
        QVERIFY(!EditorFor(QStringLiteral("Font.Style")));
    }

    void severalControlsEditTheirCommonProperties()
    {
        Select({QStringLiteral("QRLabel1"), QStringLiteral("QRDBText1")});
        // Shared rows only: the label's Caption is not the data field's, DataField is not the label's.
        QVERIFY(!E->Row(QStringLiteral("Caption")));
        QVERIFY(!E->Row(QStringLiteral("DataField")));
        // Each component's name is its own, so Name is not a shared row.
        QVERIFY(!E->Row(QStringLiteral("Name")));
        QVERIFY(E->Row(QStringLiteral("Alignment")));
        // Values they do not share show empty.
        QCOMPARE(E->ValueText(QStringLiteral("Size.Left")), QString());
        QCOMPARE(E->ValueText(QStringLiteral("AutoSize")), QStringLiteral("True"));
        // One applied value sets both controls, as a single undo step.
        QVERIFY(E->ApplyText(QStringLiteral("Alignment"), QStringLiteral("taRightJustify")));
        QCOMPARE(D->FindByName(QStringLiteral("QRLabel1"))->property("Alignment").toInt(),
                 int(TQRPrintable::taRightJustify));
        QCOMPARE(D->FindByName(QStringLiteral("QRDBText1"))->property("Alignment").toInt(),
                 int(TQRPrintable::taRightJustify));
        QCOMPARE(D->UndoStack()->count(), 1);
    }

    void invalidValuesAreRefused_data()
    {
        QTest::addColumn<QString>("Component");
        QTest::addColumn<QString>("Path");
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<QString>("Message");
        QTest::newRow("text for a number") << "QRLabel1"
                                           << "Tag"
                                           << "many"
                                           << "Tag";
        QTest::newRow("a key the enumeration does not have") << "QRLabel1"
                                                             << "Alignment"
                                                             << "taMiddle"
                                                             << "taMiddle";
        QTest::newRow("nothing for a number") << "QRLabel1"
                                              << "Tag"
                                              << ""
                                              << "no value";
        // The circular link is reported through whichever Refused signal fires, the editor's or
        // the document's.
        QTest::newRow("a circular band link") << "PageHeaderBand1"
                                              << "LinkBand"
                                              << "PageHeaderBand1"
                                              << "Circular linking not allowed";
    }
    void invalidValuesAreRefused()
    {
        QFETCH(QString, Component);
        QFETCH(QString, Path);
        QFETCH(QString, Typed);
        QFETCH(QString, Message);
        Select({Component});
        const QString Before = D->Text();
        QSignalSpy Editor(E.get(), &TPropertyEditor::Refused);
        QSignalSpy Document(D.get(), &TDesignDocument::Refused);
        QVERIFY(!E->ApplyText(Path, Typed));
        // The reason is the first argument of the first Refused signal: the editor's if it emitted
        // one, otherwise the document's.
        const QString Said = (Editor.isEmpty() ? Document : Editor).value(0).value(0).toString();
        QVERIFY2(Said.contains(Message), qPrintable(Said));
        QCOMPARE(D->Text(), Before);
        QCOMPARE(D->UndoStack()->count(), 0);
    }

    void everyRegisteredClassIsInThePalette()
    {
        // The gauge class is registered inside the test, and the palette built next must list it.
        RegisterClass<TQRTestGauge>(QStringLiteral("TQRTestGauge"));
        TComponentPalette Palette(A.get());
        QStringList Printables;
        // Each registered class is instantiated without an owner to tell printables from other
        // classes, and unique_ptr deletes the sample.
        for (const QString& Name : RegisteredClasses()) {
            const std::unique_ptr<TComponent> Sample(CreateComponent(Name, nullptr));
            if (qobject_cast<TQRPrintable*>(Sample.get()))
                Printables << Name;
        }
        QVERIFY(Printables.contains(QStringLiteral("TQRTestGauge")));
        QVERIFY(Printables.contains(QStringLiteral("TQRLabel")));
        for (const QString& Name : Printables)
            QVERIFY2(Palette.Entry(QStringLiteral("class:") + Name), qPrintable(Name));
        // Every band kind.
        for (const TPaletteItem& Band : TPaletteItems::Bands())
            QVERIFY2(Palette.Entry(Band.Key()), qPrintable(Band.Caption));
        // There are exactly twelve band kinds.
        QCOMPARE(TPaletteItems::Bands().size(), 12);
        // Activating the new class adds it to the selected band, and its properties are edited like any.
        Select({QStringLiteral("DetailBand1")});
        // Activating an entry while DetailBand1 is selected creates the control on that band and
        // returns it.
        QObject* Gauge = Palette.Activate(Palette.Entry(QStringLiteral("class:TQRTestGauge")));
        QVERIFY(qobject_cast<TQRTestGauge*>(Gauge));
        E->Rebuild();
        // The gauge's own Needle property gets an editable row although no designer code names it.
        QVERIFY(E->ApplyText(QStringLiteral("Needle"), QStringLiteral("7")));
        QVERIFY(Writes(QStringLiteral("      Needle = 7")));
    }

    void subDetailHeaderAndChildBandsBelongToTheirBand()
    {
        // A sub-detail header needs a sub-detail to belong to. None exists yet, so Add returns
        // null.
        QVERIFY(!A->Add(TPaletteItems::FromKey(QStringLiteral("subdetail-header"))));
        auto* Sub = A->Add(TPaletteItems::FromKey(QStringLiteral("class:TQRSubDetail")));
        QVERIFY(Sub);
        auto* Header = A->Add(TPaletteItems::FromKey(QStringLiteral("subdetail-header")));
        QVERIFY(Header);
        // The header is tied to the sub-detail through the sub-detail's HeaderBand property.
        QCOMPARE(D->FindByName(Sub->Name())->property("HeaderBand").value<TQRCustomBand*>(),
                 qobject_cast<TQRCustomBand*>(Header));
        Select({QStringLiteral("DetailBand1")});
        // A child band is attached to the selected band through its ParentBand.
        auto* Child = A->Add(TPaletteItems::FromKey(QStringLiteral("child")));
        QVERIFY(Child);
        QCOMPARE(Child->property("ParentBand").value<TQRCustomBand*>(),
                 Named<TQRCustomBand>(*D, QStringLiteral("DetailBand1")));
    }
};

} // namespace folio

QTEST_MAIN(folio::TestProperties)
#include "test_properties.moc"
