/*
 * Creates the three windows in the order Form1, Form2, Form3, reads report1.qrd into Form2 and
 * report2.qrd into Form3, and gives each form the data directory. FreeWindows is shared by the
 * destructor and by the constructor's failure path; it deletes open previews first and then the
 * forms in reverse order.
 */
#include "app/application.h"

#include "app/form1.h"
#include "platform/core/reader.h"
#include "preview/standardpreview.h"
#include "reports/form2.h"
#include "reports/form3.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace folio {

QString TFolioApplication::DefaultShareDirectory()
{
    const QString Installed =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/folio"));
    // The build tree also has a share/folio (its sample tables), so look for the definitions themselves.
    if (QFileInfo(QDir(Installed).filePath(QStringLiteral("report1.qrd"))).isFile())
        return QDir::cleanPath(Installed);
    return QStringLiteral(FOLIO_SOURCE_SHARE_DIR);
}

static void LoadDefinition(TReportForm* Form, const QString& FileName, const TFolioApplication::TOptions& O)
{
    const QString Path = QDir(O.DefinitionDirectory).filePath(FileName);
    // A missing definition is skipped without error, and the data directory is set either way.
    if (QFileInfo::exists(Path))
        TReader::ReadFile(Path, Form, {Form2, Form3});
    Form->SetDatabaseDirectory(O.DataDirectory);
}

TFolioApplication::TFolioApplication(const TOptions& Options)
{
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form2->SetName(QStringLiteral("Form2"));
    Form3 = new TForm3;
    Form3->SetName(QStringLiteral("Form3"));
    // A constructor that throws never runs the destructor, so the forms made so far are freed here
    // before the error goes on to the caller.
    try {
        LoadDefinition(Form2, QStringLiteral("report1.qrd"), Options);
        LoadDefinition(Form3, QStringLiteral("report2.qrd"), Options);
    } catch (...) {
        FreeWindows();
        throw;
    }
}

TFolioApplication::~TFolioApplication()
{
    FreeWindows();
}

void TFolioApplication::FreeWindows()
{
    // Previews still open when the main window closed go first, while their reports and printers exist.
    QList<QPointer<QWidget>> Previews;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (qobject_cast<TQRStandardPreview*>(W))
            Previews.append(W);
    // Deleting one preview can destroy another; that preview's QPointer is then null, and deleting
    // it does nothing.
    for (const QPointer<QWidget>& W : Previews)
        delete W.data();
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

TForm1* TFolioApplication::MainForm() const
{
    return Form1;
}

} // namespace folio
