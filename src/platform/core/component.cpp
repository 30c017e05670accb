/*
 * Implements ownership queries and removal notices. Ownership is the QObject parent tree: each
 * query walks children() and skips any child that is not a TComponent. Removal-notice links are
 * stored on both sides in TNotifyLinks. FreeNotification and RemoveFreeNotification always change
 * both sides together. BeginDestroy empties this component's links, unlinks it from each partner
 * and sends each one opRemove. DefinedProperties gathers an object's extra stored properties
 * through a filer that only records them.
 */
#include "platform/core/component.h"

#include <utility>

namespace folio {

QList<TDefinedProperty> DefinedProperties(TPersistent& Object)
{
    // A local filer that records each definition in call order instead of reading or writing it.
    struct TCollect : TFiler
    {
        QList<TDefinedProperty> Items;
        void DefineProperty(const QString& Name, const std::function<void(const TDefValue&)>& ReadData,
                            const std::function<TDefValue()>& WriteData, bool HasData) override
        {
            Items.append({Name, ReadData, WriteData, HasData});
        }
    } Filer;
    Object.DefineProperties(Filer);
    return std::move(Filer.Items);
}

TComponent::TComponent(TComponent* AOwner) : TPersistent(AOwner) {}

TComponent::~TComponent()
{
    // Subclasses may already have called BeginDestroy; the FDestroying flag stops the notices from
    // going out twice.
    BeginDestroy();
}

void TComponent::BeginDestroy()
{
    if (FDestroying)
        return;
    FDestroying = true;
    // Take the list first: subscribers unsubscribe from inside their notices.
    const QList<TComponent*> Notify = FFreeNotifies.Take();
    for (TComponent* C : Notify) {
        // The partner forgets this component before it is told, so it never notifies a destroyed
        // object later.
        C->FFreeNotifies.Remove(this);
        C->Notification(this, TOperation::opRemove);
    }
}

TComponent* TComponent::Owner() const
{
    return qobject_cast<TComponent*>(parent());
}

int TComponent::ComponentCount() const
{
    int N = 0;
    for (QObject* O : children())
        if (qobject_cast<TComponent*>(O))
            ++N;
    return N;
}

QList<TComponent*> TComponent::OwnedComponents() const
{
    QList<TComponent*> Owned;
    for (QObject* O : children())
        if (auto* C = qobject_cast<TComponent*>(O))
            Owned.append(C);
    return Owned;
}

// Walks the children on every call; a negative or too-large Index gives null.
TComponent* TComponent::Components(int Index) const
{
    int N = 0;
    for (QObject* O : children())
        if (auto* C = qobject_cast<TComponent*>(O)) {
            if (N == Index)
                return C;
            ++N;
        }
    return nullptr;
}

QList<TComponent*> TComponent::StoredComponents() const
{
    QList<TComponent*> L;
    for (QObject* O : children())
        if (auto* C = qobject_cast<TComponent*>(O))
            L.append(C);
    return L;
}

void TComponent::SetDesigning(bool Value)
{
    FDesigning = Value;
    // Recurses, so every descendant component gets the same state.
    for (QObject* O : children())
        if (auto* C = qobject_cast<TComponent*>(O))
            C->SetDesigning(Value);
}

TComponent* TComponent::FindComponent(const QString& AName) const
{
    // An empty name never matches, not even unnamed children.
    if (AName.isEmpty())
        return nullptr;
    for (QObject* O : children())
        if (auto* C = qobject_cast<TComponent*>(O))
            if (C->Name().compare(AName, Qt::CaseInsensitive) == 0)
                return C;
    return nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent)
{
    // Null and self-links are ignored.
    if (!AComponent || AComponent == this)
        return;
    // Both sides remember the link, so whichever goes first tells the other.
    AComponent->FFreeNotifies.Add(this);
    FFreeNotifies.Add(AComponent);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent)
{
    if (!AComponent)
        return;
    AComponent->FFreeNotifies.Remove(this);
    FFreeNotifies.Remove(AComponent);
}

void TComponent::TNotifyLinks::Add(TComponent* C)
{
    // Duplicates are ignored, so two calls to FreeNotification need only one removal.
    if (FIndex.contains(C))
        return;
    FIndex.insert(C, FItems.size());
    FItems.append(C);
}

void TComponent::TNotifyLinks::Remove(TComponent* C)
{
    const auto It = FIndex.constFind(C);
    if (It == FIndex.constEnd())
        return;
    const qsizetype I = *It;
    FIndex.erase(It);
    // The last item fills the gap; e.g. removing A from [A, B, C] gives [C, B], with C's index
    // updated to 0. Order is not kept.
    TComponent* Last = FItems.takeLast();
    // If the removed item was the last one, nothing moves.
    if (I < FItems.size()) {
        FItems[I] = Last;
        FIndex.insert(Last, I);
    }
}

QList<TComponent*> TComponent::TNotifyLinks::Take()
{
    FIndex.clear();
    return std::exchange(FItems, {});
}

} // namespace folio
