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

namespace {

// Whether Qt has a screen to open windows on: a platform chosen explicitly (offscreen in the tests, or a
// Wayland or X session), or the address of an X or Wayland display.
bool HaveDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    using namespace folio;
    QCoreApplication::setApplicationName(QStringLiteral("folio-app"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FOLIO_VERSION));

    QCommandLineParser Parser;
    Parser.setApplicationDescription(
        QStringLiteral("Folio's desktop program: a window with two buttons, each building one of the\n"
                       "two sample reports over its tables and showing it in the print preview\n"
                       "(paging, zoom, thumbnails, text search, printer setup, print, save, load).\n"
                       "It needs a display; without one, make the reports as PDF with folio export."));
    const QCommandLineOption Help = Parser.addHelpOption();
    const QCommandLineOption Version = Parser.addVersionOption();
    const QCommandLineOption Data(
        QStringLiteral("data"),
        QStringLiteral("Read the tables from DIR (default: the shipped sample tables)."),
        QStringLiteral("DIR"));
    Parser.addOption(Data);
    const auto WrongInvocation = [&](bool Parsed) {
        const QString Why =
            Parsed ? QStringLiteral("unexpected argument '%1'").arg(Parser.positionalArguments().constFirst())
                   : Parser.errorText();
        std::fprintf(stderr, "folio-app: %s\nusage: folio-app [--data DIR]; see folio-app --help\n",
                     qPrintable(Why));
        return 2;
    };
    QStringList Arguments;
    for (int I = 0; I < argc; ++I)
        Arguments << QString::fromLocal8Bit(argv[I]);
    // Help and the version are answered without a screen. Qt's own options ("-platform xcb") are known only
    // to the application object, so a word the parser does not know waits for it when there is a display.
    const bool Parsed = Parser.parse(Arguments);
    if (Parsed && (Parser.isSet(Help) || Parser.isSet(QStringLiteral("help-all")) || Parser.isSet(Version))) {
        QCoreApplication Text(argc, argv);
        Parser.process(Text); // prints the help or the version and ends the program
        return 0;
    }
    if (!HaveDisplay()) {
        if (!Parsed || !Parser.positionalArguments().isEmpty())
            return WrongInvocation(Parsed);
        std::fprintf(stderr, "folio-app: there is no display (DISPLAY is not set); the program shows its\n"
                             "reports in a window. Run it on a virtual screen (xvfb-run -a folio-app), or\n"
                             "make a report as PDF without one:\n"
                             "  folio export DEFINITION.qrd --data DIR -o OUT.pdf\n");
        return 1;
    }

    QApplication App(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Folio"));
    {
        const bool ParsedHere = Parser.parse(App.arguments());
        if (!ParsedHere || !Parser.positionalArguments().isEmpty())
            return WrongInvocation(ParsedHere);
    }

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
