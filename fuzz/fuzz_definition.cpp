// Fuzzes the definition reader with arbitrary text; whatever it accepts must write back and read again to
// the same text. Handler names are part of it: OnPrint may name only the handler TFuzzItem registered
// (Item1Print) and must never reach another method of the item (deleteLater, a Qt private slot).
#include "platform/core/classregistry.h"
#include "platform/core/errors.h"
#include "platform/core/handlerregistry.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"

#include <QVariant>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace folio {

// A nested object with a declared default.
class TFuzzFrame : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Width MEMBER FWidth)
    Q_PROPERTY(bool DrawTop MEMBER FDrawTop)
    Q_CLASSINFO("default:Width", "1")
public:
    using TPersistent::TPersistent;
    int FWidth = 1;
    bool FDrawTop = false;
};

// One property of every kind, a defined list property and a reference.
class TFuzzItem : public TComponent
{
    Q_OBJECT
public:
    enum TKind { kdA, kdB, kdC };
    Q_ENUM(TKind)
    enum TOption { opA = 1, opB = 2, opC = 4 };
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

private:
    Q_PROPERTY(QString Caption MEMBER FCaption)
    Q_PROPERTY(int Left MEMBER FLeft)
    Q_PROPERTY(short Small MEMBER FSmall)
    Q_PROPERTY(bool Enabled MEMBER FEnabled)
    Q_PROPERTY(long double Extent MEMBER FExtent)
    Q_PROPERTY(double Ratio MEMBER FRatio)
    Q_PROPERTY(TKind Kind MEMBER FKind)
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(QStringList Lines MEMBER FLines)
    Q_PROPERTY(QByteArray Data MEMBER FData)
    Q_PROPERTY(folio::TFuzzFrame* Frame READ Frame)
    Q_PROPERTY(folio::TComponent* Link READ Link WRITE SetLink)
    Q_PROPERTY(QString OnPrint MEMBER FOnPrint)
    Q_CLASSINFO("ident:OnPrint", "true")
    Q_CLASSINFO("handler:OnPrint", "(TObject*, QString&)")

public:
    explicit TFuzzItem(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    ~TFuzzItem() override { BeginDestroy(); }
    TFuzzFrame* Frame() const { return FFrame; }
    TOptions Options() const { return FOptions; }
    void SetOptions(TOptions V) { FOptions = V; }
    TComponent* Link() const { return FLink; }
    void SetLink(TComponent* V)
    {
        if (FLink)
            RemoveFreeNotification(FLink);
        FLink = V;
        if (V)
            FreeNotification(V);
    }
    void DefineProperties(TFiler& Filer) override
    {
        Filer.DefineProperty(
            QStringLiteral("Values"),
            [this](const TDefValue& V) {
                if (V.Kind != TDefValue::vaList)
                    throw EPlatformError(QString(), QStringLiteral("expected a list"));
                FValues = V.List;
            },
            [this]() { return TDefValue::FromList(FValues); }, !FValues.isEmpty());
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        if (Operation == TOperation::opRemove && AComponent == FLink)
            FLink = nullptr;
    }

private:
    QString FCaption;
    int FLeft = 0;
    short FSmall = 0;
    bool FEnabled = true;
    long double FExtent = 0;
    double FRatio = 0;
    TKind FKind = kdA;
    TOptions FOptions;
    QStringList FLines;
    QByteArray FData;
    QString FOnPrint;
    QList<TDefValue> FValues;
    TFuzzFrame* FFrame = new TFuzzFrame(this);
    TComponent* FLink = nullptr;
};

} // namespace folio

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace folio;
    static bool Registered = [] {
        RegisterClass<TFuzzItem>(QStringLiteral("TFuzzItem"));
        THandlerRegistry::Add(&TFuzzItem::staticMetaObject, QStringLiteral("Item1Print"),
                              QStringLiteral("(TObject*, QString&)"), [](QObject*, void**) {});
        return true;
    }();
    (void)Registered;
    const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    std::unique_ptr<TComponent> Root;
    try {
        Root.reset(TReader(QStringLiteral("fuzz.qrd")).Read(Text));
    } catch (const EDefinitionError&) {
        return 0;
    }
    // A handler name that was accepted is one the registry knows for its owner.
    for (auto* Item : Root->findChildren<TFuzzItem*>()) {
        const QString Name = Item->property("OnPrint").toString();
        if (!Name.isEmpty() &&
            !THandlerRegistry::Find(Item, Name, QStringLiteral("(TObject*, QString&)")).Call) {
            std::fprintf(stderr, "accepted a handler name that is no handler: %s\n", qPrintable(Name));
            std::abort();
        }
    }
    QString First;
    try {
        First = TWriter().Write(Root.get());
    } catch (const EPlatformError&) {
        return 0; // a value the text cannot hold (an enumeration set to an unnamed member, say)
    }
    std::unique_ptr<TComponent> Again(TReader(QStringLiteral("fuzz.qrd")).Read(First));
    const QString Second = TWriter().Write(Again.get());
    if (First != Second) {
        std::fprintf(stderr, "round trip differs:\n%s\n---\n%s\n", qPrintable(First), qPrintable(Second));
        std::abort();
    }
    return 0;
}

#include "fuzz_definition.moc"
