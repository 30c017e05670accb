#pragma once
// The report printer's window messages as Qt events: progress, page available, print again, preview closed.

#include "platform/core/visibility.h"
#include <QCoreApplication>
#include <QEvent>

namespace folio {

// Message numbers (the receiver tells them apart by Message()).
constexpr int WM_USER = 0x400;
constexpr int QRMessageProgress = WM_USER;          // WParam = percent
constexpr int QRMessagePageAvailable = WM_USER + 1; // WParam = pages available
constexpr int QRMessagePrintAgain = WM_USER + 2;    // run the report again, straight to the printer
constexpr int QRMessagePreviewClosed = WM_USER + 4; // LParam = the printer (a TQRPrinter*)

// A window message delivered as a Qt event; its event type is QEvent::User + the message number.
class FOLIO_EXPORT TQRMessage : public QEvent
{
public:
    TQRMessage(int Message, qintptr WParam, qintptr LParam)
        : QEvent(EventType(Message)), FMessage(Message), FWParam(WParam), FLParam(LParam)
    {
    }
    static constexpr QEvent::Type EventType(int Message)
    {
        return static_cast<QEvent::Type>(QEvent::User + Message);
    }
    // The message number of an event of ours, or 0 for any other event.
    static int MessageOf(const QEvent* Event)
    {
        const int T = Event->type() - QEvent::User;
        return T >= WM_USER && T <= WM_USER + 4 ? T : 0;
    }

    int Message() const { return FMessage; }
    qintptr WParam() const { return FWParam; }
    qintptr LParam() const { return FLParam; }

private:
    int FMessage;
    qintptr FWParam;
    qintptr FLParam;
};

// Queues a message for Target (handled later by the event loop); nothing without a target.
inline void PostQRMessage(QObject* Target, int Message, qintptr WParam = 0, qintptr LParam = 0)
{
    if (Target)
        QCoreApplication::postEvent(Target, new TQRMessage(Message, WParam, LParam));
}

// Delivers a message to Target at once; nothing without a target.
inline void SendQRMessage(QObject* Target, int Message, qintptr WParam = 0, qintptr LParam = 0)
{
    if (!Target)
        return;
    TQRMessage Event(Message, WParam, LParam);
    QCoreApplication::sendEvent(Target, &Event);
}

} // namespace folio
