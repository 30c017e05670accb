#pragma once
// Event handlers named in stored definitions ("BeforePrint = Report1BeforePrint").

#include "platform/core/handlerregistry.h"

#include <QObject>
#include <QString>
#include <memory>
#include <type_traits>
#include <utility>

namespace folio {

class TQRCustomReport;
class TQRCustomBand;
struct TDeviceMode;

// The handler signatures of the events a definition can name, one type each. A definition's name must
// resolve to a method registered (RegisterHandler) with exactly the signature of its event.
using TReportBeforePrintHandler = void(TQRCustomReport* Sender, bool& PrintReport); // report BeforePrint
using TReportPageHandler = void(TQRCustomReport* Sender);                           // OnStartPage, OnEndPage
using TObjectNotifyHandler = void(QObject* Sender);             // AfterPreview, AfterPrint, OnPreview
using TNeedDataHandler = void(QObject* Sender, bool& MoreData); // OnNeedData
// OnGetPrinterSettings, OnApplyPrinterSettings; Sender is the report printer whose settings these are.
using TPrinterSettingsHandler = void(QObject* Sender, bool& Cancel, TDeviceMode* DevMode);
using TBandBeforePrintHandler = void(TQRCustomBand* Sender, bool& PrintBand); // band BeforePrint
using TBandAfterPrintHandler = void(TQRCustomBand* Sender, bool BandPrinted); // band AfterPrint
using TLabelPrintHandler = void(QObject* Sender, QString& Value);             // text control OnPrint

// The text of each signature, as messages show it and as the handler properties declare it
// (Q_CLASSINFO "handler:<Property>").
template <typename Sig> struct THandlerSignature;
#define FOLIO_HANDLER_SIGNATURE(Sig, Text)                                                                   \
    template <> struct THandlerSignature<Sig>                                                                \
    {                                                                                                        \
        static QString Name() { return QStringLiteral(Text); }                                               \
    };
FOLIO_HANDLER_SIGNATURE(void(TQRCustomReport*, bool&), "(TQRCustomReport*, bool&)")
FOLIO_HANDLER_SIGNATURE(void(TQRCustomReport*), "(TQRCustomReport*)")
FOLIO_HANDLER_SIGNATURE(void(QObject*), "(TObject*)")
FOLIO_HANDLER_SIGNATURE(void(QObject*, bool&), "(TObject*, bool&)")
FOLIO_HANDLER_SIGNATURE(void(QObject*, bool&, TDeviceMode*), "(TObject*, bool&, TDeviceMode*)")
FOLIO_HANDLER_SIGNATURE(void(TQRCustomBand*, bool&), "(TQRCustomBand*, bool&)")
FOLIO_HANDLER_SIGNATURE(void(TQRCustomBand*, bool), "(TQRCustomBand*, bool)")
FOLIO_HANDLER_SIGNATURE(void(QObject*, QString&), "(TObject*, QString&)")
#undef FOLIO_HANDLER_SIGNATURE

namespace detail {

template <typename Owner, typename Method, typename... A, std::size_t... I>
void CallHandler(QObject* O, Method M, void** Args, std::index_sequence<I...>)
{
    (static_cast<Owner*>(O)->*M)(*static_cast<std::remove_reference_t<A>*>(Args[I])...);
}

template <typename Sig> struct THandlerCall;
template <typename... P> struct THandlerCall<void(P...)>
{
    static void Call(const QObject* From, const char* Property, const QString& Name, P... Args)
    {
        void* Pointers[] = {const_cast<void*>(static_cast<const void*>(std::addressof(Args)))..., nullptr};
        THandlerRegistry::Invoke(From, QString::fromLatin1(Property), Name,
                                 THandlerSignature<void(P...)>::Name(), Pointers);
    }
};

} // namespace detail

// Registers Owner's Method as the handler Name: a definition loaded into (or below) an Owner may then name
// it for the events of its signature. The signature is the method's own, so it cannot be misstated.
template <typename Owner, typename... A>
void RegisterHandler(const QString& Name, void (Owner::*Method)(A...))
{
    static_assert(std::is_base_of_v<QObject, Owner>);
    THandlerRegistry::Add(&Owner::staticMetaObject, Name, THandlerSignature<void(A...)>::Name(),
                          [Method](QObject* O, void** Args) {
                              detail::CallHandler<Owner, decltype(Method), A...>(
                                  O, Method, Args, std::index_sequence_for<A...>{});
                          });
}

// Calls the handler a definition names for Property of From (Sig being that event's signature), on the
// nearest owner of From that registered one. A name that is no such handler raises EPlatformError; the
// definition reader refuses those already, so this meets only names set by code.
template <typename Sig, typename... A>
void InvokeHandler(const QObject* From, const char* Property, const QString& Name, A&&... Args)
{
    detail::THandlerCall<Sig>::Call(From, Property, Name, std::forward<A>(Args)...);
}

} // namespace folio
