// A test slot that leaks on purpose. ctest runs it in the sanitizer build and passes only when the leak
// checker reports the leak: proof that the suppressions in tests/lsan.supp hide system allocations, not
// the leaks of test slots (which QtTest calls through QtCore).
#include <QtTest>

#include <cstring>

class TestLeakingSlot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leaksFourThousandBytes()
    {
        // Through a volatile pointer, so that the compiler cannot drop the allocation.
        static char* volatile Block = nullptr;
        Block = new char[4000];
        std::memset(Block, 1, 4000);
        Block = nullptr;
    }
};

QTEST_GUILESS_MAIN(TestLeakingSlot)
#include "leakingslot.moc"
