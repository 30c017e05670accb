#pragma once
// TQRExportFilter: the base of every export filter, and the registration of the standard ones.

#include "platform/core/visibility.h"
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace folio {

class TMetafile;
class TQRPageList;

// What a filter may need to know before the first page.
struct FOLIO_EXPORT TQRExportOptions
{
    int Dpi = 96;           // resolution of image filters
    int LastPageNumber = 1; // highest page number that will be added (image file names are padded to it)
};

// Turns stored pages, one at a time and in order, into one output file (or one file per page). Nothing is
// visible at the target until Finish() succeeds: a filter destroyed before that removes what it wrote.
// Each filter class names its file type with the class infos "Description" and "Extension".
class FOLIO_EXPORT TQRExportFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void Start(const QString& FileName, const TQRExportOptions& Options) = 0;
    virtual void AddPage(const TMetafile& Page, int PageNumber) = 0;
    virtual void Finish() = 0;

    // The class infos of a filter class; empty when it has none.
    static QString Description(const QMetaObject* FilterClass);
    static QString Extension(const QMetaObject* FilterClass);
};

// Adds the standard filters (PDF, PNG, text, CSV) to the program's export filter library once; later calls do
// nothing.
FOLIO_EXPORT void RegisterExportFilters();

// A new filter of the registered class whose extension is Extension (case-insensitive); null when none is.
FOLIO_EXPORT std::unique_ptr<TQRExportFilter> CreateExportFilter(const QString& Extension);

// Called after each page with the pages done so far.
using TQRExportProgress = std::function<void(int PagesDone)>;

// Exports the listed pages of a page store through Filter into FileName. A page that cannot be read stops
// the export and leaves no output.
FOLIO_EXPORT void ExportPages(TQRPageList& Pages, const QList<int>& PageNumbers, TQRExportFilter& Filter,
                              const QString& FileName, TQRExportOptions Options,
                              const TQRExportProgress& Progress = {});

} // namespace folio
