// folio-app: the desktop program. Shows the main window; its buttons preview the two reports.
#include "app/application.h"
#include "app/form1.h"
#include "reports/programstart.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>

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
    TProgramStart::AddOptions(Parser);
    const auto WrongInvocation = [&](bool Parsed) {
        const QString Why =
            Parsed ? QStringLiteral("unexpected argument '%1'").arg(Parser.positionalArguments().constFirst())
                   : Parser.errorText();
        std::fprintf(stderr, "folio-app: %s\nusage: folio-app [--data DIR]; see folio-app --help\n",
                     qPrintable(Why));
        return 2;
    };
    // A word the parser does not know yet may be one of Qt's own options: it waits for the application
    // object when there is a display.
    const bool Parsed = TProgramStart::ParseEarly(Parser, argc, argv);
    if (!TProgramStart::HaveDisplay()) {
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
    Options.DataDirectory = TProgramStart::DataDirectory(Parser);

    // The engine's start; at program end the function library and the global environment are released.
    const TProgramStart Engine;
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
