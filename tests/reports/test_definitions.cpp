// The shipped report windows: their definitions load, write back unchanged, and bind their tables.
#include "controls/customlabel.h"
#include "engine/band.h"
#include "engine/report.h"
#include "platform/core/errors.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"
#include "platform/graphics/canvas.h"
#include "reports/form2.h"
#include "reports/form3.h"
#include "reports/registration.h"

#include <QFile>
#include <QtTest>

using namespace folio;

namespace {
// Builds the path of a shipped definition from the source folder fixed at build time; Name is
// appended as given, with no check that the file exists.
QString DefinitionPath(const QString& Name)
{
    return QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/") + Name;
}

// Returns an empty string when the file cannot be opened, so a missing definition shows up as a
// failed isEmpty check rather than as a reader error.
QString ReadText(const QString& Path)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(F.readAll());
}
} // namespace

class TestDefinitions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test; every test here creates report objects from definition
    // text, so the registration comes first.
    void initTestCase() { RegisterFolioClasses(); }

    void writesBackUnchanged_data()
    {
        QTest::addColumn<QString>("File");
        QTest::newRow("report1.qrd") << QStringLiteral("report1.qrd");
        QTest::newRow("report2.qrd") << QStringLiteral("report2.qrd");
    }

    void writesBackUnchanged()
    {
        QFETCH(QString, File);
        const QString Text = ReadText(DefinitionPath(File));
        QVERIFY(!Text.isEmpty());
        // report1.qrd is read into a TForm2 and every other file into a TForm3; the tests below
        // make the same choice.
        std::unique_ptr<TReportForm> Form;
        if (File == QLatin1String("report1.qrd"))
            Form = std::make_unique<TForm2>();
        else
            Form = std::make_unique<TForm3>();
        TReader(File).Read(Text, Form.get());
        // The written text must equal the file's text exactly, so any property the reader drops,
        // reorders or reformats fails this comparison.
        QCOMPARE(TWriter().Write(Form.get()), Text);
    }

    // Each report sits where its window placed it and is as large as its A4 page at 96 pixels per inch.
    void reportBounds_data()
    {
        QTest::addColumn<QString>("File");
        QTest::addColumn<QRect>("Bounds");
        // 794 x 1123 is A4 at 96 pixels per inch: 210 mm / 25.4 x 96 = 793.7 and 297 mm / 25.4 x
        // 96 = 1122.5, both rounded.
        QTest::newRow("report1.qrd") << QStringLiteral("report1.qrd") << QRect(8, 0, 794, 1123);
        QTest::newRow("report2.qrd") << QStringLiteral("report2.qrd") << QRect(8, 8, 794, 1123);
    }
    void reportBounds()
    {
        QFETCH(QString, File);
        QFETCH(QRect, Bounds);
        std::unique_ptr<TReportForm> Form;
        if (File == QLatin1String("report1.qrd"))
            Form = std::make_unique<TForm2>();
        else
            Form = std::make_unique<TForm3>();
        TReader::ReadFile(DefinitionPath(File), Form.get());
        auto* Report = qobject_cast<TQRReport*>(Form->Report());
        QVERIFY(Report);
        QCOMPARE(Report->BoundsRect(), Bounds);
    }

    // The design surface of each report shows its texts: the heading's caption and the field's name, in
    // the report's font, inside each control's box (ink about as wide as the text).
    void designSurfaceShowsTheTexts_data()
    {
        QTest::addColumn<QString>("File");
        QTest::addColumn<QString>("Control");
        QTest::addColumn<QString>("Text");
        QTest::newRow("report 1 heading") << "report1.qrd"
                                          << "QRLabel1"
                                          << "TEST1";
        QTest::newRow("report 1 field") << "report1.qrd"
                                        << "QRDBText1"
                                        << "MARK";
        QTest::newRow("report 2 heading") << "report2.qrd"
                                          << "QRLabel1"
                                          << "TEST2";
        QTest::newRow("report 2 field") << "report2.qrd"
                                        << "QRDBText1"
                                        << "PNO";
    }
    void designSurfaceShowsTheTexts()
    {
        QFETCH(QString, File);
        QFETCH(QString, Control);
        QFETCH(QString, Text);
        std::unique_ptr<TReportForm> Form;
        if (File == QLatin1String("report1.qrd"))
            Form = std::make_unique<TForm2>();
        else
            Form = std::make_unique<TForm3>();
        TReader::ReadFile(DefinitionPath(File), Form.get());
        auto* Report = qobject_cast<TQRReport*>(Form->Report());
        QVERIFY(Report);
        auto* Label = Report->findChild<TQRCustomLabel*>(Control);
        QVERIFY(Label);
        const QImage Image = Report->PaintDesignImage();
        // The label's bounds are relative to its band, so they are moved by the band's top-left
        // corner into the coordinates of the report's design image.
        const QRect Box = Label->BoundsRect().translated(Label->ParentBand()->BoundsRect().topLeft());
        QRect Ink;
        // Only pixels strictly inside the box are scanned, skipping its outermost rows and
        // columns; every pixel darker than mid-grey widens Ink to the smallest rectangle holding
        // all dark pixels.
        for (int Y = Box.top() + 1; Y < Box.bottom(); ++Y)
            for (int X = Box.left() + 1; X < Box.right(); ++X)
                if (qGray(Image.pixel(X, Y)) < 128)
                    Ink = Ink.united(QRect(X, Y, 1, 1));
        const int Width = TFontMetricsCache::TextWidth(Label->Font()->ToQFont(), Text);
        // The ink may be up to 4 pixels narrower than the measured text width and at most 1 pixel
        // wider; an empty Ink means nothing was drawn.
        QVERIFY2(!Ink.isEmpty() && Ink.width() >= Width - 4 && Ink.width() <= Width + 1,
                 qPrintable(QStringLiteral("ink %1 wide, the text %2").arg(Ink.width()).arg(Width)));
    }

    // The window settings come through with colours and character sets given by name.
    void windowSettings()
    {
        TForm2 Form;
        TReader::ReadFile(DefinitionPath(QStringLiteral("report1.qrd")), &Form);
        QCOMPARE(Form.Caption(), QStringLiteral("Form2"));
        QCOMPARE(Form.Color(), clBtnFace);
        QCOMPARE(Form.Font()->Color(), clWindowText);
        QCOMPARE(Form.Font()->Charset(), 1);
        QCOMPARE(Form.Font()->Height(), -11);
        QVERIFY(!Form.Scaled());
    }

    // Table1 declares its fields; opened on the sample folder it reads every record through them.
    void table1ReadsThroughPersistentFields()
    {
        TForm2 Form;
        TReader::ReadFile(DefinitionPath(QStringLiteral("report1.qrd")), &Form);
        Form.SetDatabaseDirectory(QStringLiteral(FOLIO_SAMPLE_DATA_DIR));
        TDataSet* Table = Form.Table();
        QVERIFY(Table);
        QVERIFY(!Table->Active());
        bool PrintReport = true;
        // The before-print handler is what opens the table on the folder set just above, and the
        // test requires it to leave PrintReport true.
        Form.Report1BeforePrint(nullptr, PrintReport);
        QVERIFY(PrintReport);
        QVERIFY(Table->Active());
        QCOMPARE(Table->FieldCount(), 4);
        // The lower-case lookup must return the very object declared as Table1MARK, so names match
        // without regard to case and the declared field survives the open.
        QCOMPARE(Table->FieldByName(QStringLiteral("mark")),
                 Form.FindComponent(QStringLiteral("Table1MARK")));
        int Records = 0;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            ++Records;
            QVERIFY(!Table->FieldByName(QStringLiteral("MARK"))->DisplayText().isEmpty());
        }
        QVERIFY(Records >= 26); // more than one page of detail rows
        // Closed explicitly before the form goes out of scope.
        Table->SetActive(false);
    }

    // Table2 has no persistent fields: it takes whatever the file holds.
    void table2TakesTheFileFields()
    {
        TForm3 Form;
        TReader::ReadFile(DefinitionPath(QStringLiteral("report2.qrd")), &Form);
        Form.SetDatabaseDirectory(QStringLiteral(FOLIO_SAMPLE_DATA_DIR));
        bool PrintReport = true;
        Form.Report1BeforePrint(nullptr, PrintReport);
        QVERIFY(Form.Table()->FindField(QStringLiteral("PNO")));
        QVERIFY(!Form.Table()->Eof());
    }

    // A declared field the file holds with another type stops the open with the table and field named.
    void fieldOfTheWrongTypeStopsTheOpen()
    {
        QString Text = ReadText(DefinitionPath(QStringLiteral("report1.qrd")));
        // Only the declared class of the MONEY field changes, so the definition still loads and
        // the mismatch surfaces when the table opens.
        Text.replace(QStringLiteral("object Table1MONEY: TFloatField"),
                     QStringLiteral("object Table1MONEY: TStringField"));
        TForm2 Form;
        TReader(QStringLiteral("report1.qrd")).Read(Text, &Form);
        Form.SetDatabaseDirectory(QStringLiteral(FOLIO_SAMPLE_DATA_DIR));
        bool PrintReport = true;
        try {
            Form.Report1BeforePrint(nullptr, PrintReport);
            QFAIL("the table opened");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Message().contains(QStringLiteral("WHZZ.DBF")), qPrintable(E.Message()));
            QVERIFY2(E.Message().contains(QStringLiteral("MONEY")), qPrintable(E.Message()));
        }
        // A failed open must leave the table inactive rather than half open.
        QVERIFY(!Form.Table()->Active());
    }

    // An unknown colour name is a definition error, not a silent default.
    void unknownColourNameIsAnError()
    {
        QString Text = ReadText(DefinitionPath(QStringLiteral("report2.qrd")));
        Text.replace(QStringLiteral("Color = clBtnFace"), QStringLiteral("Color = clNoSuchColour"));
        TForm3 Form;
        try {
            TReader(QStringLiteral("report2.qrd")).Read(Text, &Form);
            QFAIL("the definition loaded");
        } catch (const EPlatformError& E) {
            // The message carries the file name given to the reader, then the line and column of
            // the bad value, 7 and 11 here.
            QCOMPARE(E.Message(),
                     QStringLiteral("report2.qrd:7:11: unknown value 'clNoSuchColour' for property 'Color'"));
        }
    }

    // A colour without a name is stored as its number and read back as such.
    void unnamedColourIsANumber()
    {
        TForm3 Form;
        TReader::ReadFile(DefinitionPath(QStringLiteral("report2.qrd")), &Form);
        Form.Font()->SetColor(0x123456);
        const QString Text = TWriter().Write(&Form);
        // 0x123456 is 1193046 in decimal; a colour with no name is written as that plain number on
        // the Font.Color line.
        QVERIFY(Text.contains(QStringLiteral("  Font.Color = 1193046\n")));
        TForm3 Again;
        // A fresh form reads the written text back; the name given here is the one the reader puts
        // in its messages, as the unknown-colour test shows.
        TReader(QStringLiteral("t.qrd")).Read(Text, &Again);
        QCOMPARE(Again.Font()->Color(), 0x123456);
    }
};

QTEST_MAIN(TestDefinitions)
#include "test_definitions.moc"
