// The error of a damaged saved report file names the file in its message and in its file name, like every
// other file error, so that callers that show FileName() and Reason() apart tell the same story.
#include "printer/reportfileerror.h"

#include <QtTest>

using namespace folio;

class TestReportFileError : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesTheFile_data()
    {
        QTest::addColumn<QString>("File");
        QTest::addColumn<QString>("Detail");
        QTest::addColumn<QString>("Message");
        QTest::newRow("saved file") << "/tmp/week 12.QRP"
                                    << "page 3: Metafile is not valid (no header)"
                                    << "/tmp/week 12.QRP is not a valid report file: page 3: Metafile is "
                                       "not valid (no header)";
        QTest::newRow("name with a format marker stays as it is")
            << "/tmp/%1.QRP"
            << "the header is cut short"
            << "/tmp/%1.QRP is not a valid report file: the header "
               "is cut short";
        QTest::newRow("the page store's own stream")
            << "page store"
            << "page 1 is missing"
            << "page store is not a valid report file: page 1 is missing";
    }
    void namesTheFile()
    {
        QFETCH(QString, File);
        QFETCH(QString, Detail);
        QFETCH(QString, Message);
        const EReportFileError E(File, Detail);
        QCOMPARE(E.Message(), Message);
        QCOMPARE(QString::fromStdString(E.what()), Message);
        QCOMPARE(E.FileName(), File);
        QCOMPARE(E.ReportFile(), File);
        QCOMPARE(E.Reason(), Detail);
        QCOMPARE(E.Detail(), Detail);
        // Caught as any file error, it still says which file.
        try {
            throw EReportFileError(File, Detail);
        } catch (const EPlatformError& Caught) {
            QCOMPARE(Caught.FileName(), File);
            QCOMPARE(Caught.Message(), Message);
        }
    }
};

QTEST_GUILESS_MAIN(TestReportFileError)
#include "test_reportfileerror.moc"
