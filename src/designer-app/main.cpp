// folio-designer [FILE.qrd] [--data DIR]: edits report definitions visually and previews them.
#include "designer/designdocument.h"
#include "designer/designerwindow.h"
#include "designer/designsurface.h"
#include "engine/printable.h"
#include "engine/report.h"
#include "reports/programstart.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    using namespace folio;
    QCoreApplication::setOrganizationName(QStringLiteral("Folio"));
    QCoreApplication::setApplicationName(QStringLiteral("folio-designer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FOLIO_VERSION));

    QCommandLineParser Parser;
    Parser.setApplicationDescription(
        QStringLiteral("Folio's report designer: edits a report definition (.qrd) on its page, with a\n"
                       "palette of bands and controls, a property editor, the tables' fields, undo and\n"
                       "a preview of the report over the tables. It needs a display."));
    // Adds the shared options; "data" is one of them, since it is read below with isSet and
    // DataDirectory.
    TProgramStart::AddOptions(Parser);
    const QCommandLineOption Shot(
        QStringLiteral("screenshot"),
        QStringLiteral("Show FILE.qrd with its first control selected, save the window "
                       "as PNG and quit."),
        QStringLiteral("PNG"));
    Parser.addOption(Shot);
    Parser.addPositionalArgument(QStringLiteral("FILE.qrd"), QStringLiteral("The definition to open."));
    // Parses once before QApplication exists, so the display check can run first; a QApplication
    // cannot be built without a display.
    TProgramStart::ParseEarly(Parser, argc, argv);
    if (!TProgramStart::HaveDisplay()) {
        std::fprintf(stderr, "folio-designer: there is no display (DISPLAY is not set); run it on a virtual\n"
                             "screen (xvfb-run -a folio-designer FILE.qrd)\n");
        return 1;
    }
    QApplication App(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Folio Designer"));
    // Parses again on App.arguments(), which no longer holds the options QApplication took for
    // itself. More than one file is refused; in that case errorText is empty, hence the fallback
    // message.
    if (!Parser.parse(App.arguments()) || Parser.positionalArguments().size() > 1) {
        std::fprintf(stderr, "folio-designer: %s\nusage: folio-designer [FILE.qrd] [--data DIR]\n",
                     qPrintable(Parser.errorText().isEmpty() ? QStringLiteral("more than one file given")
                                                             : Parser.errorText()));
        // Usage errors exit with 2; a missing display or a failed screenshot exits with 1.
        return 2;
    }
    const QString DataDir = TProgramStart::DataDirectory(Parser);
    // The folder must exist only when --data was given; the default folder is not checked.
    if (Parser.isSet(QStringLiteral("data")) && !QFileInfo(DataDir).isDir()) {
        std::fprintf(stderr, "folio-designer: --data %s: no such folder\n", qPrintable(DataDir));
        return 2;
    }

    // Kept alive until main returns, so it spans App.exec().
    const TProgramStart Engine;

    TDesignerWindow Window;
    Window.SetDataFolder(DataDir);
    const QString File = Parser.positionalArguments().value(0);
    if (File.isEmpty()) {
        Window.Document()->New();
    } else if (!Window.OpenFile(File)) {
        if (Parser.isSet(Shot))
            return 1;
        Window.Document()->New();
    }
    Window.show();
    if (Parser.isSet(Shot)) {
        const QString Png = Parser.value(Shot);
        // A control selected, so the picture shows the handles and the property editor filled.
        if (TQRCustomReport* R = Window.Document()->Report())
            for (TQRCustomBand* B : R->BandList())
                if (!B->ChildPrintables().isEmpty()) {
                    // Selects the first child of the first band that has children; if no band has
                    // one, nothing is selected.
                    Window.Document()->Select(B->ChildPrintables().first());
                    break;
                }
        // The 500 ms delay lets the shown window lay out and paint before it is grabbed. Window is
        // captured by reference; it lives until exec returns, which is after this timer fires.
        QTimer::singleShot(500, &Window, [&Window, Png] {
            const bool Saved = Window.grab().save(Png, "PNG");
            std::fprintf(stderr, "%s %s\n", Saved ? "wrote" : "could not write", qPrintable(Png));
            QCoreApplication::exit(Saved ? 0 : 1);
        });
    }
    return App.exec();
}
