#pragma once
// Report printers with pages for the preview tests: a finished run, or one still producing pages.

#include "printer/printer.h"

#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>

namespace folio::test {

// Makes the shared printer object and every new printer object a stand-in system printer with A4 paper
// at 600 pixels per inch whose jobs draw into images (PrintedPages), so that tests need no spooler.
void InstallStandInPrinters();
// Pages the stand-in printers printed since the last call, in order; the call empties the list.
QList<QImage> TakePrintedPages();

// The text of line L of page P in the test pages.
QString PageLine(int Page, int Line);

// A report printer on A4 portrait paper whose run produced Pages pages, each with a few lines of text
// (PageLine) and, when given, the extra lines Extra(page). With Finish false the run stays open on the last
// page (it is not stored yet), as while a report is still being built.
std::unique_ptr<TQRPrinter> MakePrinter(int Pages, bool Finish = true,
                                        const std::function<QStringList(int Page)>& Extra = {});
// Opens the next page of a running printer and draws its lines.
void AddPage(TQRPrinter& Printer, const QStringList& ExtraLines = {});

// Delivers the messages the printer posted (page available, progress).
void DeliverMessages();

} // namespace folio::test
