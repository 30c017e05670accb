// The main window as designed, and what its buttons do with the report windows.
#include "app/application.h"
#include "app/form1.h"
#include "engine/report.h"
#include "platform/core/classregistry.h"
#include "platform/core/errors.h"
#include "reports/form2.h"
#include "reports/form3.h"
#include "reports/registration.h"
#include "reports/reportrunner.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QtTest>

namespace folio {

// A table that only remembers whether it is open and where it reads from.
class TFakeTable : public TDataSet
{
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName MEMBER FDatabaseName)
public:
    explicit TFakeTable(TComponent* AOwner = nullptr) : TDataSet(AOwner) {}
    // Active and SetActive only read and write FActive, so after a click the test sees whether the
    // button handler left this table open or closed.
    bool Active() const override { return FActive; }
    void SetActive(bool Value) override { FActive = Value; }
    void First() override {}
    void Next() override {}
    void Prior() override {}
    // Eof and Bof both give true, RecordCount and FieldCount give zero and Fields gives null, so a
    // First/Next loop over this table reads no record.
    bool Eof() const override { return true; }
    bool Bof() const override { return true; }
    int RecordCount() const override { return 0; }
    int FieldCount() const override { return 0; }
    TField* Fields(int) const override { return nullptr; }
    // The definition reader writes this through the DatabaseName property declared with MEMBER;
    // windowsReadTheirDefinitions expects the database directory option here instead of the
    // designed path.
    QString FDatabaseName;
    bool FActive = false;
};

// Stands for the report object.
class TFakeReport : public TComponent
{
    Q_OBJECT
public:
    // Registered in initTestCase under the name TQRReport, so each Report1 in the test definitions
    // is built as this plain component.
    explicit TFakeReport(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
};

// Starts TFolioApplication over two definitions written into a temporary directory, with the fake
// table and report classes and a preview runner that only records what it sees; the checks go
// through the Form1, Form2 and Form3 globals.
class TestMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Cleared by init before every case; a runner that gets no report appends "none".
    QStringList FRuns; // what the preview runner saw: "Form2.Report1 table open"

    // QVERIFY returns only from this helper on failure, so the calling case goes on and fails
    // later.
    void WriteDefinition(const QString& FileName, const QByteArray& Text)
    {
        QFile F(FDir.filePath(FileName));
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write(Text);
    }

    // The temporary directory holds the definitions; the second value is the database directory
    // that replaces each table's designed DatabaseName.
    TFolioApplication::TOptions Options() const { return {FDir.path(), QStringLiteral("/srv/tables")}; }

    // The static_cast holds only because TTable is registered as TFakeTable; a window without
    // definitions gives a null table here.
    static TFakeTable* TableOf(TReportForm* Form) { return static_cast<TFakeTable*>(Form->Table()); }

private Q_SLOTS:
    void initTestCase()
    {
        RegisterFolioClasses();
        // Registered after RegisterFolioClasses so that the TTable and TQRReport objects of the
        // definitions are built as the fakes.
        RegisterClass<TFakeTable>(QStringLiteral("TTable"));
        RegisterClass<TFakeReport>(QStringLiteral("TQRReport"));
        // Both windows name the same designed database path, which the checks expect to be
        // replaced by /srv/tables.
        WriteDefinition(QStringLiteral("report1.qrd"), "object Form2: TForm2\n"
                                                       "  Caption = 'Form2'\n"
                                                       "  object Report1: TQRReport\n"
                                                       "  end\n"
                                                       "  object Table1: TTable\n"
                                                       "    DatabaseName = 'd:\\user\\vemb\\98'\n"
                                                       "  end\n"
                                                       "end\n");
        WriteDefinition(QStringLiteral("report2.qrd"), "object Form3: TForm3\n"
                                                       "  Caption = 'Form3'\n"
                                                       "  object Report1: TQRReport\n"
                                                       "  end\n"
                                                       "  object Table2: TTable\n"
                                                       "    DatabaseName = 'd:\\user\\vemb\\98'\n"
                                                       "  end\n"
                                                       "end\n");
    }

    // Runs before each case, so every case starts with an empty FRuns and the recording runner;
    // failureIsShownAndSkipsTheClose swaps in its own runner.
    void init()
    {
        FRuns.clear();
        // The engine's preview opens the table through the window's BeforePrint handler; record what the
        // runner sees while the preview would be open.
        SetPreviewRunner([this](TComponent* Report) {
            if (!Report) {
                FRuns.append(QStringLiteral("none"));
                return;
            }
            // The report's owner is its window; BeforePrint runs first so that the table state
            // recorded next is the one the preview would show, before the button handler closes
            // the table.
            auto* Form = static_cast<TReportForm*>(Report->Owner());
            bool PrintReport = true;
            Form->Report1BeforePrint(qobject_cast<TQRCustomReport*>(Report), PrintReport);
            FRuns.append(
                Form->Name() + QLatin1Char('.') + Report->Name() +
                (Form->Table()->Active() ? QStringLiteral(" table open") : QStringLiteral(" table closed")));
        });
    }

    void mainWindowAsDesigned()
    {
        TFolioApplication App(Options());
        TForm1* W = App.MainForm();
        QCOMPARE(W, Form1);
        QCOMPARE(W->objectName(), QStringLiteral("Form1"));
        QCOMPARE(W->windowTitle(), QStringLiteral("Form1"));
        // Position, size, font and button bounds are the designed values, in pixels.
        QCOMPARE(W->pos(), QPoint(196, 127));
        QCOMPARE(W->size(), QSize(928, 480));
        QCOMPARE(W->backgroundRole(), QPalette::Button);
        QCOMPARE(W->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(W->font().pixelSize(), 11);
        QVERIFY(!W->font().bold() && !W->font().italic() && !W->font().underline());

        const struct
        {
            QPushButton* Button;
            const char* Name;
            QString Caption;
            QRect Bounds;
        } Expected[] = {
            {W->Button1, "Button1", QStringLiteral("\u547C\u53EB\u8868\u4E00"), QRect(352, 56, 75, 25)},
            {W->Button2, "Button2", QStringLiteral("\u547C\u53EB\u8868\u4E8C"), QRect(352, 120, 75, 25)},
            {W->Button3, "Button3", QStringLiteral("Button3"), QRect(208, 216, 75, 25)},
        };
        for (const auto& E : Expected) {
            QCOMPARE(E.Button->objectName(), QLatin1String(E.Name));
            QCOMPARE(E.Button->text(), E.Caption);
            QCOMPARE(E.Button->geometry(), E.Bounds);
            QCOMPARE(E.Button->font(), W->font());
        }
        // Tab order 0, 1, 2.
        QCOMPARE(W->Button1->nextInFocusChain(), W->Button2);
        QCOMPARE(W->Button2->nextInFocusChain(), W->Button3);
    }

    // The wide captions need a font that has their characters; fontconfig falls back to it.
    void wideCaptionsHaveGlyphs()
    {
        TFolioApplication App(Options());
        const QString Text = App.MainForm()->Button1->text() + App.MainForm()->Button2->text();
        bool Found = false;
        // A family counts only if it draws every character of both captions at the form's 11
        // pixels; one such family is enough.
        for (const QString& Family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
            QFont F(Family);
            F.setPixelSize(11);
            const QFontMetrics M(F);
            bool All = true;
            for (QChar C : Text)
                All = All && M.inFont(C);
            Found = Found || All;
        }
        QVERIFY2(Found, "no installed font draws the captions");
    }

    void windowsReadTheirDefinitions()
    {
        TFolioApplication App(Options());
        QVERIFY(Form2 && Form3);
        QCOMPARE(Form2->Caption(), QStringLiteral("Form2"));
        QCOMPARE(Form3->Caption(), QStringLiteral("Form3"));
        QCOMPARE(Form2->Report()->Name(), QStringLiteral("Report1"));
        // The database directory setting replaces the designed one; no table is open at start.
        QCOMPARE(TableOf(Form2)->FDatabaseName, QStringLiteral("/srv/tables"));
        QCOMPARE(TableOf(Form3)->FDatabaseName, QStringLiteral("/srv/tables"));
        QVERIFY(!TableOf(Form2)->Active() && !TableOf(Form3)->Active());
    }

    void buttonsPreviewAndCloseTheirTable()
    {
        TFolioApplication App(Options());
        QTest::mouseClick(App.MainForm()->Button1, Qt::LeftButton);
        // Button1 previews Form2 with its table open; after the click returns, the handler has
        // closed the table, so Active reads false.
        QCOMPARE(FRuns, QStringList({"Form2.Report1 table open"}));
        QVERIFY(!TableOf(Form2)->Active());
        QTest::mouseClick(App.MainForm()->Button2, Qt::LeftButton);
        QCOMPARE(FRuns, QStringList({"Form2.Report1 table open", "Form3.Report1 table open"}));
        QVERIFY(!TableOf(Form3)->Active());
    }

    void button3DoesNothing()
    {
        TFolioApplication App(Options());
        // Form2's table is opened first, so the checks also show that Button3 closes no table and
        // starts no preview, whether pressed by mouse or by click().
        TableOf(Form2)->SetActive(true);
        QTest::mouseClick(App.MainForm()->Button3, Qt::LeftButton);
        App.MainForm()->Button3->click();
        QVERIFY(FRuns.isEmpty());
        QVERIFY(TableOf(Form2)->Active());
        QVERIFY(!TableOf(Form3)->Active());
    }

    // A failing preview reaches the error box; the table is not closed for that press.
    void failureIsShownAndSkipsTheClose()
    {
        TFolioApplication App(Options());
        QStringList Shown;
        // Replaces the error box, so the message is collected instead of shown.
        App.MainForm()->ShowError = [&](const QString& M) { Shown.append(M); };
        SetPreviewRunner([](TComponent* Report) {
            bool PrintReport = true;
            static_cast<TReportForm*>(Report->Owner())
                ->Report1BeforePrint(qobject_cast<TQRCustomReport*>(Report), PrintReport);
            // Thrown after BeforePrint opened the table; the expected box text joins the path and
            // the message with ": ", and the table stays open because the close is skipped.
            throw EPlatformError(QStringLiteral("/srv/tables/WHZZ.DBF"), QStringLiteral("No such file"));
        });
        App.MainForm()->Button1->click();
        QCOMPARE(Shown, QStringList({"/srv/tables/WHZZ.DBF: No such file"}));
        QVERIFY(TableOf(Form2)->Active());
    }

    void windowsWithoutDefinitions()
    {
        QTemporaryDir Empty;
        TFolioApplication App({Empty.path(), QStringLiteral("/srv/tables")});
        // With no definition files the windows hold no report and no table, and the runner is
        // handed null.
        QVERIFY(!Form2->Report() && !Form2->Table());
        App.MainForm()->Button1->click();
        QCOMPARE(FRuns, QStringList({"none"}));
    }

    void unreadableDefinitionStopsTheStart()
    {
        QTemporaryDir Bad;
        QFile F(Bad.filePath(QStringLiteral("report1.qrd")));
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write("object Form2: TForm2\n  Colour = 1\nend\n");
        F.close();
        try {
            TFolioApplication App({Bad.path(), QString()});
            QFAIL("started with a broken definition");
        } catch (const EDefinitionError& E) {
            QCOMPARE(E.Message(), F.fileName() + QStringLiteral(":2:3: unknown property 'Colour' of TForm2"));
        }
        // The constructor threw, so none of the three window globals is left set.
        QVERIFY(!Form1 && !Form2 && !Form3);
    }
};

} // namespace folio

QTEST_MAIN(folio::TestMainWindow)
#include "test_mainwindow.moc"
