#pragma once
// TProgramStart: what the desktop programs (folio-app, folio-designer) do before their first window.

#include "platform/core/visibility.h"

#include <QString>

class QCommandLineParser;

namespace folio {

// Made after the application object and kept until the program's windows are gone: its life is the
// engine's. Making it starts the engine as the programs need it (the function library and the global
// environment, the locale's measurement system for new pages, the export filters the preview's save dialog
// offers after the report file, the classes stored definitions name, the preview's pumping interval);
// its end releases the function library and the global environment. The static helpers are what the
// programs ask before there is an application object.
class FOLIO_EXPORT TProgramStart
{
public:
    TProgramStart();
    ~TProgramStart();
    TProgramStart(const TProgramStart&) = delete;
    TProgramStart& operator=(const TProgramStart&) = delete;

    // The options every desktop program takes: help, the version, and --data DIR for the tables.
    static void AddOptions(QCommandLineParser& Parser);
    // The tables' folder: --data when given, else the shipped sample tables.
    static QString DataDirectory(const QCommandLineParser& Parser);
    // Parses the command line (Parser has the options of AddOptions) before the application object
    // exists, so that help and the version are answered without a screen: they are printed and the
    // program ends with 0. Qt's own options ("-platform xcb") are known only to the application object,
    // so false here means "not yet understood": parse again once the application has taken its options.
    static bool ParseEarly(QCommandLineParser& Parser, int argc, char** argv);
    // Whether Qt has a screen to open windows on: a platform chosen explicitly (offscreen in the tests, or
    // a Wayland or X session), or the address of an X or Wayland display.
    static bool HaveDisplay();
    // The shipped sample tables: <program dir>/../share/folio/data when installed, else the build's copy.
    static QString DefaultDataDirectory();
};

} // namespace folio
