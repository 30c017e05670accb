#pragma once
// TQRExportFilterLibrary: the registry of export filters offered beside the report file when saving.

#include "platform/core/visibility.h"
#include <QList>
#include <QString>

struct QMetaObject;

namespace folio {

// One registered export filter: its class, the description and extension (without the dot) it offers.
struct FOLIO_EXPORT TQRExportFilterEntry
{
    const QMetaObject* FilterClass = nullptr;
    QString Description;
    QString Extension;
};

// The program-wide list of export filters; empty unless a filter registers itself.
class FOLIO_EXPORT TQRExportFilterLibrary
{
public:
    void AddFilter(const TQRExportFilterEntry& Entry) { FFilterEntries.append(Entry); }
    void RemoveFilter(const QMetaObject* FilterClass);
    const QList<TQRExportFilterEntry>& FilterEntries() const { return FFilterEntries; }
    // "Report file(*.QRP)|*.QRP", then "|Description (*.ext)|*.ext" for each entry in list order.
    QString SaveFilter() const;

private:
    QList<TQRExportFilterEntry> FFilterEntries;
};

// The one instance, alive from first use to program end.
FOLIO_EXPORT TQRExportFilterLibrary& QRExportFilterLibrary();

// The save dialog's file types from the global library.
FOLIO_EXPORT QString BuildSaveFilter();

} // namespace folio
