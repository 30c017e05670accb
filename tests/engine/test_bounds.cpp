// Bounds on what a definition may ask of a build: the page's paper, margins and columns, the pages kept in
// memory, and the pages one build may make. A definition is outside input: a few lines of it must not
// make the program allocate gigabytes or work without end.
#include "controls/controlclasses.h"
#include "engine/engineclasses.h"
#include "engine/report.h"
#include "expr/qrerror.h"
#include "platform/core/errors.h"
#include "platform/core/reader.h"
#include "platform/data/dataclasses.h"
#include "printer/printer.h"
#include "printer/reportprintersettings.h"
#include "support_report.h"

#include <QScopeGuard>
#include <QtTest>
#include <memory>

using namespace folio;
using namespace folio::test;

namespace {

QString Definition(const QString& Page)
{
    return QStringLiteral("object Report1: TQRReport\n") + Page +
           QStringLiteral("  object DetailBand1: TQRBand\n"
                          "    Height = 40\n"
                          "    BandType = rbDetail\n"
                          "  end\n"
                          "end\n");
}

} // namespace

class TestBounds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        InitializeEvaluator();
        RegisterDataClasses();
        RegisterEngineClasses();
        RegisterControlClasses();
    }

    // The page of a definition: refused when read (with the file and line) if no build could lay it out.
    // A4 with 10 mm margins prints 190 mm, room for 718 columns of one screen pixel (2.65 tenths of a mm).
    void pageBounds_data()
    {
        QTest::addColumn<QString>("Page");
        QTest::addColumn<QString>("Refusal"); // empty: accepted
        const QString A4 =
            QStringLiteral("  Page.PaperSize = A4\n  Page.Values = (100 2970 100 2100 100 100 0)\n");
        QTest::newRow("A4 with one column") << A4 << "";
        QTest::newRow("718 columns of a pixel each fit") << A4 + "  Page.Columns = 718\n"
                                                         << "";
        QTest::newRow("719 columns do not") << A4 + "  Page.Columns = 719\n"
                                            << "Page.Columns is 719, but at most 718 columns of at least one "
                                               "pixel fit the printable width of 190 mm";
        QTest::newRow("two billion columns") << A4 + "  Page.Columns = 2000000000\n"
                                             << "Page.Columns is 2000000000, but at most 718 columns";
        QTest::newRow("column space counts between columns")
            << "  Page.PaperSize = A4\n  Page.Values = (100 2970 100 2100 100 100 100)\n  Page.Columns = 20\n"
            << "Page.Columns is 20, but at most 19 columns";
        QTest::newRow("a Custom paper of 0 x 0")
            << "  Page.PaperSize = Custom\n  Page.Values = (0 0 0 0 0 0 0)\n"
            << "Page: a Custom paper of 0 x 0 mm has no area";
        QTest::newRow("a Custom paper of negative width")
            << "  Page.PaperSize = Custom\n  Page.Values = (100 2970 100 -2100 100 100 0)\n"
            << "Page: a Custom paper of -210 x 297 mm has no area";
        QTest::newRow("a Custom paper of 10 m is the most")
            << "  Page.PaperSize = Custom\n  Page.Values = (100 100000 100 100000 100 100 0)\n"
            << "";
        QTest::newRow("a Custom paper of a kilometre")
            << "  Page.PaperSize = Custom\n  Page.Values = (100 10000000 100 2100 100 100 0)\n"
            << "Page: a paper of 210 x 1e+06 mm is larger than the 10 m a page may measure";
        QTest::newRow("a margin of a kilometre")
            << "  Page.PaperSize = A4\n  Page.Values = (100 2970 10000000 2100 100 100 0)\n"
            << "Page.TopMargin of 1e+06 mm lies beyond the 10 m a page may measure";
    }
    void pageBounds()
    {
        QFETCH(QString, Page);
        QFETCH(QString, Refusal);
        try {
            std::unique_ptr<TComponent> Root(TReader(QStringLiteral("bounds.qrd")).Read(Definition(Page)));
            QVERIFY2(Refusal.isEmpty(), "the definition was accepted");
            auto* R = qobject_cast<TQRReport*>(Root.get());
            QVERIFY(R);
            QVERIFY(R->BuildToPageStore());
        } catch (const EDefinitionError& E) {
            QVERIFY2(!Refusal.isEmpty(), qPrintable(E.Message()));
            QCOMPARE(E.FileName(), QStringLiteral("bounds.qrd"));
            QVERIFY2(E.Reason().startsWith(Refusal), qPrintable(E.Message()));
        }
    }

    // The same page set by code is refused when a build or a design painting starts.
    void pageSetByCodeIsRefusedAtTheBuild()
    {
        auto R = MakeReport();
        R->Page()->SetColumns(2000000000);
        QVERIFY_THROWS_EXCEPTION(EQRError, R->BuildToPageStore());
        QVERIFY_THROWS_EXCEPTION(EQRError, R->PaintDesignImage());
        R->Page()->SetColumns(2);
        QVERIFY(R->BuildToPageStore()); // and the report builds again once the page is sound
    }

    // A design surface too large to paint says how large, instead of failing in the allocator.
    void designPaintingOfAPaperTooLarge()
    {
        std::unique_ptr<TComponent> Root(
            TReader(QStringLiteral("bounds.qrd"))
                .Read(Definition(QStringLiteral("  Page.PaperSize = Custom\n"
                                                "  Page.Values = (100 90000 100 90000 100 100 0)\n"))));
        auto* R = qobject_cast<TQRReport*>(Root.get());
        R->SetZoom(300);
        try {
            R->PaintDesignImage();
            QFAIL("painted");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Message().startsWith(QStringLiteral("design surface at zoom 300 of ")),
                     qPrintable(E.Message()));
            QVERIFY2(E.Message().contains(QStringLiteral("more than the 1 GB an image may take")),
                     qPrintable(E.Message()));
        }
    }

    // A definition's memory limit for the page store is capped: it cannot pin gigabytes of pages.
    void memoryLimitIsCapped_data()
    {
        QTest::addColumn<int>("Stored");
        QTest::addColumn<int>("Used");
        QTest::newRow("the default") << 250000 << 250000;
        QTest::newRow("64 MB is the most") << 64 * 1024 * 1024 << 64 * 1024 * 1024;
        QTest::newRow("2 GB is capped") << 2000000000 << 64 * 1024 * 1024;
        QTest::newRow("a negative limit keeps nothing in memory") << -5 << 0;
    }
    void memoryLimitIsCapped()
    {
        QFETCH(int, Stored);
        QFETCH(int, Used);
        std::unique_ptr<TComponent> Root(
            TReader(QStringLiteral("bounds.qrd"))
                .Read(Definition(QStringLiteral("  PrinterSettings.MemoryLimit = %1\n").arg(Stored))));
        auto* R = qobject_cast<TQRReport*>(Root.get());
        QCOMPARE(R->PrinterSettings()->MemoryLimit(), Used);
    }

    // A text control's stored font size must be one the font system has: beyond it the size wrapped round
    // to a negative number and the text vanished.
    void fontSizeRange_data()
    {
        QTest::addColumn<QString>("Stored");
        QTest::addColumn<QString>("Refusal"); // empty: accepted
        QTest::newRow("10 points") << "10"
                                   << "";
        QTest::newRow("1638 points is the most") << "1638"
                                                 << "";
        QTest::newRow("0 means none stored") << "0"
                                             << "";
        QTest::newRow("1639 points") << "1639"
                                     << "1639 points is outside the font sizes 1 to 1638";
        QTest::newRow("a size that wraps round") << "4294967306"
                                                 << "4294967306 points is outside";
        QTest::newRow("a negative size") << "-12"
                                         << "-12 points is outside";
        QTest::newRow("not a number") << "'big'"
                                      << "expected a whole number of points";
    }
    void fontSizeRange()
    {
        QFETCH(QString, Stored);
        QFETCH(QString, Refusal);
        const QString Text = QStringLiteral("object Report1: TQRReport\n"
                                            "  object DetailBand1: TQRBand\n"
                                            "    Height = 40\n"
                                            "    BandType = rbDetail\n"
                                            "    object QRLabel1: TQRLabel\n"
                                            "      Caption = 'x'\n"
                                            "      FontSize = %1\n"
                                            "    end\n"
                                            "  end\n"
                                            "end\n")
                                 .arg(Stored);
        try {
            std::unique_ptr<TComponent> Root(TReader(QStringLiteral("font.qrd")).Read(Text));
            QVERIFY2(Refusal.isEmpty(), "the definition was accepted");
        } catch (const EDefinitionError& E) {
            QVERIFY2(!Refusal.isEmpty(), qPrintable(E.Message()));
            QCOMPARE(E.Line(), 7);
            QVERIFY2(E.Reason().contains(Refusal), qPrintable(E.Message()));
        }
    }

    // A build stops at the page limit with an error that says so, keeping what it made.
    void pageLimit()
    {
        TQRCustomReport::SetMaxPages(3);
        const auto Restore = qScopeGuard([] { TQRCustomReport::SetMaxPages(1000000); });
        auto R = MakeReport();
        TCountDataSet Data(1000);
        Data.Open();
        R->SetDataSet(&Data);
        AddBand(*R, rbDetail, 500);
        try {
            R->BuildToPageStore();
            QFAIL("the build ran past its page limit");
        } catch (const EQRError& E) {
            QCOMPARE(E.Message(),
                     QStringLiteral("the report would run past 3 pages, the most one build may make"));
        }
        QVERIFY(R->Idle());
        TQRCustomReport::SetMaxPages(1000000);
        QVERIFY(R->BuildToPageStore()); // the next build runs as usual
    }
};

QTEST_MAIN(TestBounds)
#include "test_bounds.moc"
