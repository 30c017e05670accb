// folio-app: the desktop program. Shows the main window; its buttons preview the two reports.
#include "app/application.h"
#include "app/form1.h"
#include "engine/report.h"
#include "engine/unitbase.h"
#include "export/exportfilter.h"
#include "expr/environment.h"
#include "reports/registration.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char** argv)
{
    using namespace folio;
    QApplication App(argc, argv);
    QApplication::setApplicationName(QStringLiteral("folio-app"));
    QApplication::setApplicationDisplayName(QStringLiteral("Folio"));
    QApplication::setApplicationVersion(QStringLiteral(FOLIO_VERSION));

    QCommandLineParser Parser;
    Parser.setApplicationDescription(QStringLiteral("Previews the two Folio sample reports."));
    Parser.addHelpOption();
    Parser.addVersionOption();
    const QCommandLineOption Data(
        QStringLiteral("data"),
        QStringLiteral("Read the tables from DIR (default: the shipped sample tables)."),
        QStringLiteral("DIR"));
    Parser.addOption(Data);
    Parser.process(App);

    TFolioApplication::TOptions Options;
    Options.DefinitionDirectory = TFolioApplication::DefaultShareDirectory();
    Options.DataDirectory =
        Parser.isSet(Data) ? Parser.value(Data) : TFolioApplication::DefaultDataDirectory();

    // Start-up of the engine: the function library and global environment, the class registry, and the
    // locale's measurement system for new pages.
    InitializeEvaluator();
    InitMeasurementSystem();
    // The preview's save dialog offers these after the report file.
    RegisterExportFilters();
    RegisterFolioClasses();
    // Pumping the event queue after every record costs about as much as building the pages (bench_engine);
    // every 5 ms keeps the preview just as responsive at nearly three times the speed.
    TQRCustomReport::SetPumpInterval(5);
    // At program end the function library and the global environment are released.
    struct TEvaluatorRelease
    {
        ~TEvaluatorRelease() { FinalizeEvaluator(); }
    } Release;
    try {
        TFolioApplication Shell(Options);
        Shell.MainForm()->show();
        return App.exec();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "folio-app: %s\n", E.what());
        // Without a screen nobody could close the box.
        if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
            QGuiApplication::platformName() != QLatin1String("minimal"))
            QMessageBox::critical(nullptr, QApplication::applicationDisplayName(),
                                  QString::fromUtf8(E.what()));
        return 1;
    }
}
