// listing: an order listing made in code. The rows come from a SQLite query; the report has a title, a
// page header with the date and the page number, column headings, one detail line per order, a group per
// region with the region's sum in its footer, and a summary with the grand total. Written to PDF headlessly.
//
//   listing OUT.pdf [DATABASE.db]
//
// A database file that does not exist yet is made with a few orders (the from-definition example reads
// it); without one the example makes it in a temporary folder.

#include "controls/barcode.h"
#include "controls/dbtext.h"
#include "controls/expr.h"
#include "controls/image.h"
#include "controls/label.h"
#include "engine/band.h"
#include "engine/group.h"
#include "engine/report.h"
#include "engine/unitbase.h"
#include "export/exportfilter.h"
#include "expr/environment.h"
#include "platform/sql/query.h"
#include "printer/printer.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace folio;

namespace {

// Fills a new SQLite database with orders of three regions.
void CreateOrders(const QString& Database)
{
    TQuery Q;
    Q.SetDatabaseName(Database);
    Q.SetWritable(true); // queries only read unless told otherwise, and a read never makes a database
    Q.SetSQLText(QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, region TEXT, customer TEXT, "
                                "amount DOUBLE PRECISION)"));
    Q.ExecSQL();
    Q.SetSQLText(QStringLiteral("INSERT INTO orders (region, customer, amount) VALUES (:region, :customer, "
                                ":amount)"));
    const struct
    {
        const char* Region;
        const char* Customer;
        double Amount;
    } Orders[] = {{"North", "Abbott", 120.50}, {"North", "Baker", 79.50}, {"South", "Carter", 300.00},
                  {"South", "Dalton", 45.25},  {"South", "Evans", 4.75},  {"West", "Foster", 1000.00}};
    for (const auto& O : Orders) {
        Q.ParamByName(QStringLiteral("region"))->SetAsString(QString::fromUtf8(O.Region));
        Q.ParamByName(QStringLiteral("customer"))->SetAsString(QString::fromUtf8(O.Customer));
        Q.ParamByName(QStringLiteral("amount"))->SetAsFloat(O.Amount);
        Q.ExecSQL();
    }
}

// Places a control on a band: millimetres from the band's top-left corner.
template <class T> T* Place(TQRCustomBand* Band, long double Left, long double Width, long double Height = 5)
{
    auto* C = new T(Band);
    C->Size()->SelectUnit(TQRUnit::MM);
    C->Size()->SetLeft(Left);
    C->Size()->SetTop(1);
    C->Size()->SetWidth(Width);
    C->Size()->SetHeight(Height);
    return C;
}

TQRLabel* Label(TQRCustomBand* Band, const QString& Caption, long double Left, long double Width)
{
    auto* L = Place<TQRLabel>(Band, Left, Width);
    L->SetCaption(Caption);
    return L;
}

TQRExpr* Expr(TQRCustomBand* Band, const QString& Expression, long double Left, long double Width)
{
    auto* E = Place<TQRExpr>(Band, Left, Width);
    E->SetExpression(Expression);
    return E;
}

TQRBand* Band(TQRReport& Report, TQRBandType Type, long double Height)
{
    auto* B = new TQRBand(&Report);
    B->SetBandType(Type);
    B->Size()->SelectUnit(TQRUnit::MM);
    B->Size()->SetHeight(Height);
    return B;
}

} // namespace

int main(int argc, char** argv)
{
    // Text is measured with the platform's fonts, which need a GUI application but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    const QStringList Args = App.arguments().mid(1);
    if (Args.isEmpty() || Args.size() > 2) {
        std::fprintf(stderr, "usage: listing OUT.pdf [DATABASE.db]\n");
        return 2;
    }
    const QString Output = Args[0];

    // Start-up of the engine: the expression library, the page measures, the export filters.
    InitializeEvaluator();
    InitMeasurementSystem();
    RegisterExportFilters();
    int Status = 0;
    try {
        QTemporaryDir Scratch;
        QString Database = Args.value(1);
        if (Database.isEmpty())
            Database = Scratch.filePath(QStringLiteral("orders.db"));
        if (!QFileInfo::exists(Database))
            CreateOrders(Database);

        // [query]
        TQuery Orders;
        Orders.SetDatabaseName(Database);
        Orders.SetSQLText(QStringLiteral("SELECT region, customer, amount FROM orders ORDER BY region, id"));
        Orders.Open();
        // [query]

        // [report]
        TQRReport Report;
        Report.SetUnits(TQRUnit::MM);
        Report.Page()->SetPaperSize(TQRPaperSize::A4);
        Report.SetReportTitle(QStringLiteral("Orders by region"));
        Report.SetDataSet(&Orders);

        TQRBand* Title = Band(Report, rbTitle, 12);
        TQRLabel* Heading = Label(Title, QStringLiteral("Orders by region"), 0, 120);
        Heading->Font()->SetSize(16);
        Heading->Font()->SetStyle(TFont::fsBold);
        Heading->Size()->SetHeight(9);

        TQRBand* PageHeader = Band(Report, rbPageHeader, 8);
        Expr(PageHeader, QStringLiteral("'Printed ' + DATE"), 0, 80);
        Expr(PageHeader, QStringLiteral("'Page ' + STR(PAGENUMBER)"), 150, 30);

        TQRBand* Columns = Band(Report, rbColumnHeader, 7);
        Label(Columns, QStringLiteral("Customer"), 10, 60);
        Label(Columns, QStringLiteral("Amount"), 110, 40)->SetAlignment(TQRPrintable::taRightJustify);
        // [report]

        // [logo]
        // A picture kept in the report (a PNG, JPEG, BMP or SVG file's bytes): this SVG prints as vector
        // figures, as large as fits its box.
        auto* Logo = Place<TQRImage>(Title, 160, 30, 12);
        Logo->SetPicture(QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='60' height='24'>"
                                           "<rect width='60' height='24' rx='4' fill='#1f4e79'/>"
                                           "<circle cx='12' cy='12' r='7' fill='#f2c200'/></svg>"));
        Logo->SetStretch(true);
        Logo->SetKeepAspect(true);
        Logo->SetCenter(true);
        // [logo]

        // [group]
        auto* Region = new TQRGroup(&Report);
        Region->Size()->SelectUnit(TQRUnit::MM);
        Region->Size()->SetHeight(7);
        Region->SetExpression(QStringLiteral("region"));
        Expr(Region, QStringLiteral("'Region ' + region"), 0, 80);

        TQRBand* Detail = Band(Report, rbDetail, 6);
        auto* Customer = Place<TQRDBText>(Detail, 10, 60);
        Customer->SetDataSet(&Orders);
        Customer->SetDataField(QStringLiteral("customer"));
        TQRExpr* Amount = Expr(Detail, QStringLiteral("amount"), 110, 40);
        Amount->SetMask(QStringLiteral("0.00"));
        Amount->SetAlignment(TQRPrintable::taRightJustify);

        TQRBand* Footer = Band(Report, rbGroupFooter, 8);
        Region->SetFooterBand(Footer);
        TQRExpr* RegionSum = Expr(Footer, QStringLiteral("SUM(amount)"), 60, 90);
        RegionSum->SetMask(QStringLiteral("'Region total '0.00"));
        RegionSum->SetAlignment(TQRPrintable::taRightJustify);
        RegionSum->SetResetAfterPrint(true); // each region's sum starts from nothing
        // [group]

        TQRBand* Summary = Band(Report, rbSummary, 14);
        TQRExpr* Total = Expr(Summary, QStringLiteral("SUM(amount)"), 60, 90);
        Total->SetMask(QStringLiteral("'Grand total '0.00"));
        Total->SetAlignment(TQRPrintable::taRightJustify);

        // [pages]
        Report.SetDoublePass(true);
        TQRBand* PageFooter = Band(Report, rbPageFooter, 8);
        Expr(PageFooter, QStringLiteral("'Page ' + STR(PAGENUMBER) + ' of ' + STR(PAGECOUNT)"), 150, 40);

        auto* Code = Place<TQRBarcode>(Summary, 0, 55, 12);
        Code->SetSymbology(TQRBarcode::Code128);
        Code->SetText(QStringLiteral("ORDERS-2026"));
        Code->SetModuleWidth(0.3); // in the report's units, here millimetres
        // [pages]

        // [pdf]
        // Builds the pages without a preview, then writes them through the PDF filter.
        std::unique_ptr<TQRPrinter> Pages = Report.BuildToPageStore();
        std::unique_ptr<TQRExportFilter> Pdf = CreateExportFilter(QStringLiteral("pdf"));
        QList<int> Numbers;
        for (int N = 1; N <= Pages->PagesProduced(); ++N)
            Numbers.append(N);
        TQRExportOptions Options;
        Options.LastPageNumber = Pages->PagesProduced();
        ExportPages(Pages->PageStore(), Numbers, *Pdf, Output, Options);
        // [pdf]
        std::fprintf(stderr, "listing: %d pages to %s\n", Pages->PagesProduced(), qPrintable(Output));
    } catch (const std::exception& E) {
        std::fprintf(stderr, "listing: %s\n", E.what());
        Status = 1;
    }
    FinalizeEvaluator();
    return Status;
}
