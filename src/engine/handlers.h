#pragma once
// Event handlers named in stored definitions ("BeforePrint = Report1BeforePrint").

#include "platform/core/component.h"

#include <QGenericArgument>
#include <QString>

namespace folio {

// Signatures of the report's named handlers, by event:
//   BeforePrint:                   (QObject* Sender, bool* PrintReport)
//   OnStartPage, OnEndPage:        (QObject* Sender)
//   AfterPreview, AfterPrint:      (QObject* Sender)
//   OnNeedData:                    (QObject* Sender, bool* MoreData)
//   OnGetPrinterSettings,
//   OnApplyPrinterSettings:        (QObject* Sender, bool* Cancel, folio::TDeviceMode* DevMode), Sender
//                                  being the report printer whose device settings are read or applied.
// Calls the handler a definition names: the Q_INVOKABLE method of that name on the nearest owner of From
// (From's owner first, then its owner, ...) that has one. Returns false when no owner has it.
bool InvokeNamedHandler(const TComponent* From, const QString& Name, QGenericArgument A0 = {},
                        QGenericArgument A1 = {}, QGenericArgument A2 = {});

} // namespace folio
