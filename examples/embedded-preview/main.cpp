// embedded-preview: an application window with its own controls on the left (how many rows, Run, page
// buttons) and the report preview control on the right, showing a report made in code over an in-memory
// SQLite table.
//
//   embedded-preview [--check]
//
// --check runs the report once, shows its last page in the preview and prints "pages N" and the page the
// preview shows, then ends (for a test on the offscreen platform).

#include "controls/expr.h"
#include "engine/band.h"
#include "engine/report.h"
#include "engine/unitbase.h"
#include "expr/environment.h"
#include "platform/sql/query.h"
#include "preview/preview.h"
#include "printer/printer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <memory>

using namespace folio;

namespace {

// An in-memory database shared by name: the numbers 1 to 1000 with their squares.
const QString Connection = QStringLiteral("numbers");

void CreateNumbers()
{
    QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
    Db.setDatabaseName(QStringLiteral(":memory:"));
    if (!Db.open())
        throw std::runtime_error("cannot open an in-memory SQLite database");
    QSqlQuery Q(Db);
    Q.exec(QStringLiteral("CREATE TABLE numbers (n INTEGER)"));
    Q.exec(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1000) "
                          "INSERT INTO numbers SELECT n FROM c"));
}

TQRBand* AddBand(TQRReport& Report, TQRBandType Type, long double Height)
{
    auto* B = new TQRBand(&Report);
    B->SetBandType(Type);
    B->Size()->SelectUnit(TQRUnit::MM);
    B->Size()->SetHeight(Height);
    return B;
}

TQRExpr* AddExpr(TQRCustomBand* Band, const QString& Expression, long double Left)
{
    auto* E = new TQRExpr(Band);
    E->Size()->SelectUnit(TQRUnit::MM);
    E->Size()->SetLeft(Left);
    E->Size()->SetTop(1);
    E->Size()->SetWidth(60);
    E->Size()->SetHeight(5);
    E->SetExpression(Expression);
    return E;
}

// The application's window: its own controls and the preview control side by side.
class TNumbersWindow : public QWidget
{
public:
    TNumbersWindow()
    {
        auto* Rows = new QLabel(QStringLiteral("Rows:"));
        FRows->setRange(1, 1000);
        FRows->setValue(200);
        auto* Run = new QPushButton(QStringLiteral("Run"));
        auto* Previous = new QPushButton(QStringLiteral("Previous page"));
        auto* Next = new QPushButton(QStringLiteral("Next page"));
        auto* Side = new QVBoxLayout;
        Side->addWidget(Rows);
        Side->addWidget(FRows);
        Side->addWidget(Run);
        Side->addWidget(Previous);
        Side->addWidget(Next);
        Side->addWidget(FStatus);
        Side->addStretch();
        auto* Layout = new QHBoxLayout(this);
        Layout->addLayout(Side);
        Layout->addWidget(FPreview, 1);
        resize(900, 700);
        MakeReport();
        connect(Run, &QPushButton::clicked, this, [this] { RunReport(); });
        connect(Previous, &QPushButton::clicked, this, [this] { ShowPage(FPreview->PageNumber() - 1); });
        connect(Next, &QPushButton::clicked, this, [this] { ShowPage(FPreview->PageNumber() + 1); });
    }

    ~TNumbersWindow() override { FPreview->AttachPrinter(nullptr); }

    // [run]
    // Builds the report over the chosen number of rows and shows its pages in the preview control.
    void RunReport()
    {
        FPreview->AttachPrinter(nullptr); // the preview lets go of the old pages before they go
        FPages.reset();
        FQuery.Close();
        FQuery.SetSQLText(QStringLiteral("SELECT n, n * n AS square FROM numbers WHERE n <= :LAST"));
        FQuery.ParamByName(QStringLiteral("LAST"))->SetAsInteger(FRows->value());
        FQuery.Open();
        FPages = FReport.BuildToPageStore();
        FPreview->AttachPrinter(FPages.get());
        FPreview->ApplyZoomToWidth();
        ShowPage(1);
    }
    // [run]

    void ShowPage(int Page)
    {
        if (!FPages || Page < 1 || Page > FPages->PagesProduced())
            return;
        FPreview->SetPageNumber(Page);
        FStatus->setText(
            QStringLiteral("Page %1 of %2").arg(FPreview->PageNumber()).arg(FPages->PagesProduced()));
    }

    int PageCount() const { return FPages ? FPages->PagesProduced() : 0; }
    int ShownPage() const { return FPreview->PageNumber(); }

private:
    // [report]
    // The report: a page header with the page number and one line per number.
    void MakeReport()
    {
        FQuery.SetConnectionName(Connection);
        FReport.SetUnits(TQRUnit::MM);
        FReport.Page()->SetPaperSize(TQRPaperSize::A4);
        FReport.SetDataSet(&FQuery);
        TQRBand* Header = AddBand(FReport, rbPageHeader, 10);
        AddExpr(Header, QStringLiteral("'Numbers and their squares, page ' + STR(PAGENUMBER)"), 0)
            ->Size()
            ->SetWidth(120);
        TQRBand* Detail = AddBand(FReport, rbDetail, 6);
        AddExpr(Detail, QStringLiteral("n"), 10);
        AddExpr(Detail, QStringLiteral("square"), 80);
    }
    // [report]

    QSpinBox* FRows = new QSpinBox;
    QLabel* FStatus = new QLabel;
    TQRPreview* FPreview = new TQRPreview;
    TQuery FQuery;
    TQRReport FReport;
    std::unique_ptr<TQRPrinter> FPages;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    const bool Check = App.arguments().contains(QStringLiteral("--check"));
    InitializeEvaluator();
    InitMeasurementSystem();
    int Status = 0;
    try {
        CreateNumbers();
        TNumbersWindow Window;
        Window.show();
        Window.RunReport();
        if (Check) {
            Window.ShowPage(Window.PageCount());
            QApplication::processEvents();
            std::printf("pages %d\nshown %d\n", Window.PageCount(), Window.ShownPage());
        } else {
            Status = App.exec();
        }
    } catch (const std::exception& E) {
        std::fprintf(stderr, "embedded-preview: %s\n", E.what());
        Status = 1;
    }
    FinalizeEvaluator();
    return Status;
}
