// Ownership and removal notices of components.
#include "platform/core/component.h"

#include <QtTest>

namespace folio {

// Keeps references to other components and drops each when told of its destruction.
class TWatcher : public TComponent
{
    Q_OBJECT
public:
    explicit TWatcher(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    ~TWatcher() override { BeginDestroy(); }
    void Watch(TComponent* C)
    {
        Watched.append(C);
        FreeNotification(C);
    }
    void Unwatch(TComponent* C)
    {
        Watched.removeAll(C);
        RemoveFreeNotification(C);
    }
    QList<TComponent*> Watched;
    int Notices = 0;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        if (Operation == TOperation::opRemove) {
            ++Notices;
            Watched.removeAll(AComponent);
        }
    }
};

class TestComponent : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Many watchers of one table, leaving in any order: each one left is told exactly once, and a
    // watcher that stopped watching or was freed is never told.
    void manyWatchersOfOneComponent()
    {
        TComponent Form;
        auto* Table = new TWatcher(&Form);
        QList<TWatcher*> Watchers;
        for (int I = 0; I < 1000; ++I) {
            auto* W = new TWatcher(&Form);
            W->Watch(Table);
            W->Watch(Table); // a second request adds no second notice
            Watchers.append(W);
        }
        for (int I = 0; I < 1000; I += 3) {
            delete Watchers[I];
            Watchers[I] = nullptr;
        }
        for (int I = 1; I < 1000; I += 3) {
            Watchers[I]->Unwatch(Table);
        }
        delete Table;
        for (int I = 0; I < 1000; ++I) {
            if (!Watchers[I])
                continue;
            QCOMPARE(Watchers[I]->Notices, I % 3 == 2 ? 1 : 0);
            QVERIFY(Watchers[I]->Watched.isEmpty());
        }
    }

    // The link goes both ways: whichever of the two goes first tells the other.
    void watcherFreedFirstIsForgotten()
    {
        auto* Table = new TWatcher;
        auto* W = new TWatcher;
        W->Watch(Table);
        Table->Watch(W);
        delete W;
        QCOMPARE(Table->Notices, 1);
        QVERIFY(Table->Watched.isEmpty());
        delete Table; // must not reach the freed watcher
    }

    void ownerFreesWhatItOwns()
    {
        QPointer<TComponent> Child;
        {
            TComponent Owner;
            Child = new TComponent(&Owner);
            Child->SetName(QStringLiteral("Table1"));
            QCOMPARE(Owner.ComponentCount(), 1);
            QCOMPARE(Owner.FindComponent(QStringLiteral("TABLE1")), Child.data());
        }
        QVERIFY(Child.isNull());
    }
};

} // namespace folio

QTEST_GUILESS_MAIN(folio::TestComponent)
#include "test_component.moc"
