#pragma once
// The component model: owned, named QObjects with published properties and removal notices.

#include "platform/core/defvalue.h"
#include "platform/core/visibility.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace folio {

class TComponent;

// Receives the extra stored properties of an object that are not Q_PROPERTYs ("Values", "FontSize",
// "DATA"). The definition reader calls the read function of each property it meets; the writer calls the
// write function of each property whose HasData is true, in the order they were defined.
class FOLIO_EXPORT TFiler
{
public:
    virtual ~TFiler() = default;
    virtual void DefineProperty(const QString& Name, const std::function<void(const TDefValue&)>& ReadData,
                                const std::function<TDefValue()>& WriteData, bool HasData) = 0;
};

// An object that can be stored: its Q_PROPERTYs are its published properties; nested persistent objects
// (a report's Page, a control's Frame, an environment) are Q_PROPERTYs of a TPersistent* type without a
// setter, reached in the definition text by dotted names ("Page.Values", "Frame.DrawTop").
class FOLIO_EXPORT TPersistent : public QObject
{
    Q_OBJECT
public:
    explicit TPersistent(QObject* Parent = nullptr) : QObject(Parent) {}
    // Declares the extra stored properties; the default has none.
    virtual void DefineProperties(TFiler& Filer) {}
    // Whether the definition writer stores this published property now (a font that follows its parent's
    // is not stored). Q_PROPERTY's STORED false excludes a property for good; the default stores them all.
    virtual bool IsPropertyStored(const QString& PropertyName) const { return true; }
};

// One extra stored property as its object defines it.
struct FOLIO_EXPORT TDefinedProperty
{
    QString Name;
    std::function<void(const TDefValue&)> Read;
    std::function<TDefValue()> Write;
    bool HasData = false;
};

// The extra stored properties Object defines (TPersistent::DefineProperties), in the order it defines them.
FOLIO_EXPORT QList<TDefinedProperty> DefinedProperties(TPersistent& Object);

// What a removal notice reports.
enum class TOperation { opInsert, opRemove };

// A named, owned component. The owner is the QObject parent and frees what it owns. A component that
// keeps a pointer to another asks it for a removal notice (FreeNotification) and drops the pointer in
// Notification(..., opRemove), which every subscriber receives at the start of the other's destruction.
class FOLIO_EXPORT TComponent : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& Value) { setObjectName(Value); }

    TComponent* Owner() const;
    int ComponentCount() const;
    TComponent* Components(int Index) const;
    // Every owned component in order, in one pass (Components(I) walks the children each time, so a loop
    // over it takes time in the square of their number).
    QList<TComponent*> OwnedComponents() const;
    // The owned component of that name (case-insensitive), or null.
    TComponent* FindComponent(const QString& AName) const;

    // Asks AComponent to send this component a removal notice when it is destroyed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);
    // Points Field at Value, moving the removal notice from the component it held to the new one: the
    // setter of every property that refers to another component.
    template <typename T> void SetReference(T*& Field, T* Value)
    {
        if (Field == Value)
            return;
        if (Field)
            RemoveFreeNotification(Field);
        Field = Value;
        if (Value)
            FreeNotification(Value);
    }

    // True from the start of destruction on.
    bool Destroying() const { return FDestroying; }
    // True while a definition is being read into this component.
    bool Loading() const { return FLoading; }
    void SetLoading(bool Value) { FLoading = Value; }
    // True while the component is being designed (edited in a designer) rather than run. Design-time
    // messages show only in this state; at run time the same refusals are silent.
    bool Designing() const { return FDesigning; }
    // Sets the designing state of this component and of every component it owns, as a designer does with
    // the form it opens.
    void SetDesigning(bool Value);
    // True for a component read only to be checked or shown: it keeps what activates it (a dataset's
    // Active) as stored, without opening files, connecting or running anything.
    bool ActivationHeld() const { return FActivationHeld; }
    void SetActivationHeld(bool Value) { FActivationHeld = Value; }

    // Called by the definition reader once the whole definition is read and references are resolved.
    virtual void Loaded() {}
    // Called by the definition reader after every component it read has had Loaded(), in the same order:
    // for work that needs the whole tree loaded, done once rather than once per loaded child (a report
    // places its bands here, not again after each band).
    virtual void LoadFinished() {}
    // The components the definition writer stores inside this one, in order: by default every owned
    // component. A component that owns run-time helpers leaves them out here.
    virtual QList<TComponent*> StoredComponents() const;

protected:
    // Removal notice: AComponent is being destroyed (opRemove); drop every reference to it.
    virtual void Notification(TComponent* AComponent, TOperation Operation) {}

    // Subclasses whose destructors release referenced components call this first, so that the notices go
    // out while the whole object is still intact.
    void BeginDestroy();

private:
    // The components linked by removal notices. Adding, finding and removing take constant time, so that
    // many controls may watch one table (a removal moves the last link into the gap).
    class TNotifyLinks
    {
    public:
        void Add(TComponent* C);
        void Remove(TComponent* C);
        QList<TComponent*> Take();

    private:
        QList<TComponent*> FItems;
        QHash<TComponent*, qsizetype> FIndex;
    };
    TNotifyLinks FFreeNotifies; // who wants to hear of our destruction, and whom we asked
    bool FDestroying = false;
    bool FLoading = false;
    bool FDesigning = false;
    bool FActivationHeld = false;
};

} // namespace folio
