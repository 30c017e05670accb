#pragma once
// Test pages for the export filters: pictures recorded through the metafile canvas and saved report files.

#include "platform/graphics/metafile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace folio::test {

// One text on a page: reference point (top left with the default alignment) in 96-dpi pixels.
struct TPageText
{
    int X = 0;
    int Y = 0;
    QString Text;
};

// A page of Width x Height pixels with the given texts in 10-point Arial, recorded in the order given.
TMetafile MakeTextPage(const QList<TPageText>& Texts, int Width = 794, int Height = 1123);

// Writes a saved report file holding the pages.
void WriteReportFile(const QString& Path, const QList<TMetafile>& Pages);

// Runs a poppler tool on a file and returns its standard output; empty with a warning when it failed.
QString Poppler(const QString& Tool, const QStringList& Args);

} // namespace folio::test
