// TQRExportFilterLibrary: registration and the save dialog's filter text.
#include "printer/exportfilterlibrary.h"

namespace folio {

void TQRExportFilterLibrary::RemoveFilter(const QMetaObject* FilterClass)
{
    // Every entry with that class is removed; an unknown class leaves the list as it is.
    FFilterEntries.removeIf(
        [FilterClass](const TQRExportFilterEntry& E) { return E.FilterClass == FilterClass; });
}

QString TQRExportFilterLibrary::SaveFilter() const
{
    const QString Ext = QStringLiteral("QRP");
    // The report file's description has no space before '(' while exported types have one. Both
    // contain '(', so the dialog's filter conversion keeps them unchanged.
    QString Result =
        QStringLiteral("Report file") + QStringLiteral("(*.") + Ext + QStringLiteral(")|*.") + Ext;
    for (const TQRExportFilterEntry& E : FFilterEntries)
        Result += QStringLiteral("|") + E.Description + QStringLiteral(" (*.") + E.Extension +
                  QStringLiteral(")|*.") + E.Extension;
    return Result;
}

TQRExportFilterLibrary& QRExportFilterLibrary()
{
    // Constructed on first call.
    static TQRExportFilterLibrary Library;
    return Library;
}

QString BuildSaveFilter()
{
    return QRExportFilterLibrary().SaveFilter();
}

} // namespace folio
