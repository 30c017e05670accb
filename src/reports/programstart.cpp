// TProgramStart: the engine's start and end around a desktop program, the early command line, the
// display and the sample tables.
#include "reports/programstart.h"

#include "engine/report.h"
#include "engine/unitbase.h"
#include "export/exportfilter.h"
#include "expr/environment.h"
#include "reports/registration.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace folio {

TProgramStart::TProgramStart()
{
    InitializeEvaluator();
    InitMeasurementSystem();
    RegisterExportFilters();
    RegisterFolioClasses();
    // Pumping the event queue after every record costs about as much as building the pages (bench_engine);
    // every 5 ms keeps the preview just as responsive at nearly three times the speed.
    TQRCustomReport::SetPumpInterval(5);
}

TProgramStart::~TProgramStart()
{
    FinalizeEvaluator();
}

void TProgramStart::AddOptions(QCommandLineParser& Parser)
{
    Parser.addHelpOption();
    Parser.addVersionOption();
    Parser.addOption(
        QCommandLineOption(QStringLiteral("data"),
                           QStringLiteral("Read the tables from DIR (default: the shipped sample tables)."),
                           QStringLiteral("DIR")));
}

QString TProgramStart::DataDirectory(const QCommandLineParser& Parser)
{
    const QString Data = QStringLiteral("data");
    return Parser.isSet(Data) ? Parser.value(Data) : DefaultDataDirectory();
}

bool TProgramStart::ParseEarly(QCommandLineParser& Parser, int argc, char** argv)
{
    QStringList Arguments;
    for (int I = 0; I < argc; ++I)
        Arguments << QString::fromLocal8Bit(argv[I]);
    const bool Parsed = Parser.parse(Arguments);
    if (Parsed && (Parser.isSet(QStringLiteral("help")) || Parser.isSet(QStringLiteral("help-all")) ||
                   Parser.isSet(QStringLiteral("version")))) {
        QCoreApplication Text(argc, argv);
        Parser.process(Text); // prints the help or the version and ends the program
    }
    return Parsed;
}

bool TProgramStart::HaveDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString TProgramStart::DefaultDataDirectory()
{
    // Installed: the sample tables travel with the definitions. Build tree: the build writes them.
    const QString Installed =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/folio/data"));
    if (QFileInfo(Installed).isDir())
        return QDir::cleanPath(Installed);
    return QStringLiteral(FOLIO_SAMPLE_DATA_DIR);
}

} // namespace folio
