// TQRTextExportFilter: page texts written as they come, the file committed at the end.
#include "export/textexportfilter.h"

#include "export/pagetext.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"

namespace folio {

TQRTextExportFilter::TQRTextExportFilter(QObject* Parent) : TQRExportFilter(Parent) {}

TQRTextExportFilter::~TQRTextExportFilter() = default;

void TQRTextExportFilter::Start(const QString& FileName, const TQRExportOptions&)
{
    FOut = std::make_unique<TOutputFile>(FileName);
    FPages = 0;
}

void TQRTextExportFilter::AddPage(const TMetafile& Page, int)
{
    if (!FOut)
        throw EPlatformError(QString(), QStringLiteral("text export not started"));
    QByteArray Bytes;
    if (FPages > 0)
        Bytes.append('\f');
    // Form feeds separate the pages: one inside a page's text would fake a page break.
    QString Text = PageTextInReadingOrder(Page);
    Text.replace(QLatin1Char('\f'), QLatin1Char(' '));
    Bytes.append(Text.toUtf8());
    FOut->Write(Bytes);
    ++FPages;
}

void TQRTextExportFilter::Finish()
{
    if (!FOut)
        throw EPlatformError(QString(), QStringLiteral("text export not started"));
    if (FPages == 0)
        throw EPlatformError(FOut->FileName(), QStringLiteral("no pages to export"));
    FOut->Commit();
}

} // namespace folio
