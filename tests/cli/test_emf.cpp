// folio emf dump / render, run as a program.
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafilecanvas.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace folio;

namespace {

// What one run gave back; Code is -1 when the process did not exit normally.
struct TRun
{
    int Code = -1;
    QString Out, Err;
};

// FileSizeLimit > 0 runs the tool with that many bytes as its largest file, so that a write fails half-way.
TRun Folio(const QStringList& Args, rlim_t FileSizeLimit = 0)
{
    QProcess P;
    // The modifier runs in the child after fork and before exec. The ignored SIGXFSZ and the
    // RLIMIT_FSIZE limit both carry over into folio, so passing the limit makes the write fail
    // with EFBIG instead of the signal ending the process.
    if (FileSizeLimit > 0)
        P.setChildProcessModifier([FileSizeLimit] {
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit are equal, so the child cannot raise its own limit.
            const rlimit L{FileSizeLimit, FileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &L);
        });
    P.start(QStringLiteral(FOLIO_CLI), Args);
    if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit)
        QTest::qFail("folio did not finish normally", __FILE__, __LINE__);
    // A crashed run gives -1, which every check here for zero or a positive code rejects.
    return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
            QString::fromUtf8(P.readAllStandardOutput()), QString::fromUtf8(P.readAllStandardError())};
}

} // namespace

class TEmfCommandTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void dumpListsRecordsWithTexts();
    void renderWritesAScaledImage();
    void brokenPictureFailsBothCommands_data();
    void brokenPictureFailsBothCommands();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void failedWriteLeavesTheOldImage();

private:
    QTemporaryDir FDir;
    QString FPage;
};

// initTestCase runs before every data function, so brokenPictureFailsBothCommands_data can read
// page.emf.
void TEmfCommandTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    FPage = FDir.filePath(QStringLiteral("page.emf"));
    TMetafile M;
    M.SetWidth(200);
    M.SetHeight(100);
    {
        TMetafileCanvas C(&M);
        C.Font()->SetName(QStringLiteral("Arial"));
        // The text ends in two CJK characters, which dump must print as they are.
        C.TextOut(20, 30, QStringLiteral("Total \u5408\u8A08"));
        C.Rectangle(5, 5, 195, 95);
    }
    M.SaveToFile(FPage);
}

void TEmfCommandTest::dumpListsRecordsWithTexts()
{
    const TRun R = Folio({QStringLiteral("emf"), QStringLiteral("dump"), FPage});
    QCOMPARE(R.Code, 0);
    const QStringList Lines = R.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header record comes first with size 108. The last line is the 20-byte end record.
    QCOMPARE(Lines.first(), QStringLiteral("0 EMR_HEADER 108"));
    QVERIFY(Lines.last().endsWith(QStringLiteral(" EMR_EOF 20")));
    // The text record shows its origin (20,30) and its text in quotes.
    QVERIFY2(R.Out.contains(QRegularExpression(
                 QStringLiteral("\\n\\d+ EMR_EXTTEXTOUTW \\d+ \\(20,30\\) \"Total \u5408\u8A08\"\\n"))),
             qPrintable(R.Out));
    QVERIFY(R.Out.contains(QStringLiteral(" EMR_RECTANGLE 24\n")));
}

void TEmfCommandTest::renderWritesAScaledImage()
{
    const QString Png = FDir.filePath(QStringLiteral("page.png"));
    TRun R = Folio({QStringLiteral("emf"), QStringLiteral("render"), FPage, QStringLiteral("-o"), Png,
                    QStringLiteral("--scale"), QStringLiteral("2")});
    QCOMPARE(R.Code, 0);
    const QImage Img(Png);
    // Scale 2 turns 200 x 100 into 400 x 200.
    QCOMPARE(Img.size(), QSize(400, 200));
    // x 10 is the left edge 5 doubled; y 100 lies inside the doubled span 10..190.
    QCOMPARE(QColor(Img.pixel(10, 100)), QColor(Qt::black)); // the rectangle's left edge, doubled
    R = Folio({QStringLiteral("emf"), QStringLiteral("render"), FPage, QStringLiteral("-o"), Png,
               QStringLiteral("--scale"), QStringLiteral("zero")});
    // A scale that is not a number is a usage error, exit 2.
    QCOMPARE(R.Code, 2);
    QVERIFY(R.Err.contains(QStringLiteral("--scale")));
}

void TEmfCommandTest::brokenPictureFailsBothCommands_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Message");
    QFile F(FPage);
    QVERIFY(F.open(QIODevice::ReadOnly));
    const QByteArray Good = F.readAll();
    const QString Damaged = QStringLiteral("Metafile is not valid");
    // Only the first half of the bytes is kept.
    QTest::newRow("truncated") << Good.left(Good.size() / 2) << Damaged;
    QByteArray B = Good;
    // The 108-byte header fills bytes 0..107, so the next record's type sits at 108 and its size
    // at 112.
    qToLittleEndian<quint32>(6, B.data() + 108 + 4); // first record's size not a multiple of 4
    QTest::newRow("bad record size") << B << Damaged;
    // A file of another kind is named as such, not by the first thing in it that does not fit.
    QTest::newRow("not a picture") << QByteArray("hello, world")
                                   << QStringLiteral("bad.emf is not an EMF picture (no EMF header)");
}

void TEmfCommandTest::brokenPictureFailsBothCommands()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Message);
    const QString Bad = FDir.filePath(QStringLiteral("bad.emf"));
    QFile F(Bad);
    // Every row writes over the same bad.emf.
    QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Bytes);
    F.close();
    const QList<QStringList> Commands = {{QStringLiteral("emf"), QStringLiteral("dump"), Bad},
                                         {QStringLiteral("emf"), QStringLiteral("render"), Bad,
                                          QStringLiteral("-o"), FDir.filePath(QStringLiteral("bad.png"))}};
    for (const QStringList& Args : Commands) {
        const TRun R = Folio(Args);
        // Both dump and render must fail and name the file, and neither may write to standard
        // output.
        QVERIFY2(R.Code != 0, qPrintable(Args.join(' ')));
        QVERIFY2(R.Err.contains(Message), qPrintable(R.Err));
        QVERIFY(R.Err.contains(Bad));
        QVERIFY(R.Out.isEmpty());
    }
    // render leaves no image for a picture it could not read.
    QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("bad.png"))));
}

void TEmfCommandTest::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("Path");
    const QString Fifo = FDir.filePath(QStringLiteral("fifo.emf"));
    // The FIFO is made when the data function runs, and the test stops if it cannot be made.
    QVERIFY(mkfifo(QFile::encodeName(Fifo).constData(), 0600) == 0);
    QTest::newRow("directory") << FDir.path();
    QTest::newRow("FIFO without a writer") << Fifo; // would block for ever if opened
    // /dev/zero never ends, so reading it whole would never finish.
    QTest::newRow("device") << QStringLiteral("/dev/zero");
}

void TEmfCommandTest::onlyRegularFilesAreRead()
{
    QFETCH(QString, Path);
    const QString Png = FDir.filePath(QStringLiteral("special.png"));
    for (const QStringList& Args :
         {QStringList{QStringLiteral("emf"), QStringLiteral("dump"), Path},
          QStringList{QStringLiteral("emf"), QStringLiteral("render"), Path, QStringLiteral("-o"), Png}}) {
        const TRun R = Folio(Args);
        // Code > 0 also rejects the -1 of a crashed run.
        QVERIFY2(R.Code > 0, qPrintable(Args.join(' ')));
        QVERIFY2(R.Err.contains(Path) && R.Err.contains(QStringLiteral("is not a regular file")),
                 qPrintable(R.Err));
    }
    QVERIFY(!QFile::exists(Png));
}

void TEmfCommandTest::failedWriteLeavesTheOldImage()
{
    const QString Png = FDir.filePath(QStringLiteral("kept.png"));
    QFile Old(Png);
    QVERIFY(Old.open(QIODevice::WriteOnly));
    Old.write("old image");
    Old.close();
    // The folder's files before the run, compared after it.
    const QStringList Before = QDir(FDir.path()).entryList(QDir::Files);
    // The image at scale 4 is far larger than 600 bytes: the write stops half-way with EFBIG.
    const TRun R = Folio({QStringLiteral("emf"), QStringLiteral("render"), FPage, QStringLiteral("-o"), Png,
                          QStringLiteral("--scale"), QStringLiteral("4")},
                         600);
    // 600 bytes is more than the 9-byte old file but far less than the image, so the write fails
    // part-way.
    QVERIFY2(R.Code > 0, qPrintable(R.Err));
    // "File too large" is the system's text for EFBIG.
    QVERIFY2(R.Err.contains(Png) && R.Err.contains(QStringLiteral("File too large")), qPrintable(R.Err));
    QVERIFY(Old.open(QIODevice::ReadOnly));
    // The old image is kept whole, not cut down to what was written before the limit.
    QCOMPARE(Old.readAll(), QByteArray("old image"));
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Files), Before); // no temporary file left behind

    // For a folder that does not exist, the error names the output path and the system's reason.
    const QString Missing = FDir.filePath(QStringLiteral("no/such/folder/page.png"));
    const TRun M =
        Folio({QStringLiteral("emf"), QStringLiteral("render"), FPage, QStringLiteral("-o"), Missing});
    QVERIFY(M.Code > 0);
    QVERIFY2(M.Err.contains(Missing) && M.Err.contains(QStringLiteral("No such file or directory")),
             qPrintable(M.Err));
}

QTEST_MAIN(TEmfCommandTest)
#include "test_emf.moc"
