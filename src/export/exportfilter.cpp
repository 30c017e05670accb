// TQRExportFilter: class infos, registration and the page loop shared by every filter.
#include "export/exportfilter.h"

#include "export/csvexportfilter.h"
#include "export/pdfexportfilter.h"
#include "export/pngexportfilter.h"
#include "export/textexportfilter.h"
#include "platform/graphics/metafile.h"
#include "printer/exportfilterlibrary.h"
#include "printer/pagelist.h"

#include <QMetaClassInfo>
#include <algorithm>

namespace folio {

namespace {
// Null metadata or a missing entry gives an empty string. For the CSV filter, "Extension" gives
// "csv".
QString ClassInfo(const QMetaObject* Meta, const char* Name)
{
    if (!Meta)
        return QString();
    const int I = Meta->indexOfClassInfo(Name);
    return I < 0 ? QString() : QString::fromUtf8(Meta->classInfo(I).value());
}
} // namespace

QString TQRExportFilter::Description(const QMetaObject* FilterClass)
{
    return ClassInfo(FilterClass, "Description");
}

QString TQRExportFilter::Extension(const QMetaObject* FilterClass)
{
    return ClassInfo(FilterClass, "Extension");
}

void RegisterExportFilters()
{
    // The static local's initialiser runs once, even when several threads call at the same time,
    // so the filters are added only once.
    static const bool Done = [] {
        // This list sets the library's order. CreateExportFilter takes the first entry whose
        // extension matches.
        for (const QMetaObject* M :
             {&TQRPDFExportFilter::staticMetaObject, &TQRPNGExportFilter::staticMetaObject,
              &TQRTextExportFilter::staticMetaObject, &TQRCSVExportFilter::staticMetaObject})
            QRExportFilterLibrary().AddFilter(
                TQRExportFilterEntry{M, TQRExportFilter::Description(M), TQRExportFilter::Extension(M)});
        return true;
    }();
    Q_UNUSED(Done);
}

std::unique_ptr<TQRExportFilter> CreateExportFilter(const QString& Extension)
{
    for (const TQRExportFilterEntry& E : QRExportFilterLibrary().FilterEntries()) {
        if (E.Extension.compare(Extension, Qt::CaseInsensitive) != 0 || !E.FilterClass)
            continue;
        // newInstance needs a Q_INVOKABLE constructor. A null or foreign object is deleted, and
        // the search goes on.
        QObject* O = E.FilterClass->newInstance();
        if (auto* F = qobject_cast<TQRExportFilter*>(O))
            return std::unique_ptr<TQRExportFilter>(F);
        delete O;
    }
    return nullptr;
}

void ExportPages(TQRPageList& Pages, const QList<int>& PageNumbers, TQRExportFilter& Filter,
                 const QString& FileName, TQRExportOptions Options, const TQRExportProgress& Progress)
{
    // Options is a copy, so the caller's value stays as it was. For pages {3, 12, 7},
    // LastPageNumber becomes 12. An empty list keeps the given value, and Start and Finish still
    // run.
    if (!PageNumbers.isEmpty())
        Options.LastPageNumber = *std::max_element(PageNumbers.begin(), PageNumbers.end());
    Filter.Start(FileName, Options);
    int Done = 0;
    for (int N : PageNumbers) {
        const std::unique_ptr<TMetafile> Page = Pages.ReadPage(N);
        // A null page is skipped and not counted, so Done counts only the pages handed to the
        // filter.
        if (!Page)
            continue;
        // An exception from AddPage leaves before Finish, so the filter is never finished.
        Filter.AddPage(*Page, N);
        ++Done;
        if (Progress)
            Progress(Done);
    }
    Filter.Finish();
}

} // namespace folio
