// Records the pages of a one-column listing into a saved report file, the way a report run records them: per
// page a metafile picture with a page header (title and rule) and 25 detail lines, appended to the page
// store, which is then saved. Stands in for the report build in bench/compare.
//
//     listing_pages ROWS OUTPUT.QRP
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafilecanvas.h"
#include "printer/pagelist.h"
#include "printer/stream.h"

#include <QGuiApplication>
#include <cstdio>

using namespace folio;

namespace {
// A4 at 96 pixels per inch with 20 mm margins; 25 rows of 36 pixels under the header.
constexpr int PageWidth = 794, PageHeight = 1123, Margin = 76, RowsPerPage = 25, RowHeight = 36;
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: listing_pages ROWS OUTPUT.QRP\n");
        return 2;
    }
    const long Rows = std::atol(argv[1]);
    TQRPageList Pages;
    Pages.SetPageStream(std::make_unique<TQRStream>());
    TMetafile Picture;
    long Row = 0;
    int PageNumber = 0;
    while (Row < Rows) {
        ++PageNumber;
        Picture.Clear();
        Picture.SetWidth(PageWidth);
        Picture.SetHeight(PageHeight);
        {
            TMetafileCanvas Canvas(&Picture);
            Canvas.Font()->SetName(QStringLiteral("Arial"));
            Canvas.Font()->SetSize(14);
            Canvas.Font()->SetStyle(TFont::TFontStyles(TFont::fsBold));
            Canvas.TextOut(Margin, Margin, QStringLiteral("Listing - page %1").arg(PageNumber));
            Canvas.MoveTo(Margin, Margin + 28);
            Canvas.LineTo(PageWidth - Margin, Margin + 28);
            Canvas.Font()->SetSize(10);
            Canvas.Font()->SetStyle(TFont::TFontStyles());
            for (int L = 0; L < RowsPerPage && Row < Rows; ++L) {
                ++Row;
                Canvas.TextOut(Margin, Margin + 40 + L * RowHeight, QStringLiteral("Record %1").arg(Row));
            }
        }
        Pages.AppendPage(Picture);
    }
    Pages.WriteHeader();
    Pages.SaveAsFile(QString::fromLocal8Bit(argv[2]));
    return 0;
}
