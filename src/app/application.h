#pragma once
// Program start: the windows in their order, their stored definitions and the database directory.

#include <QString>

namespace folio {

class TForm1;

// Creates the three windows (Form1, then Form2 and Form3) and frees them again in reverse order.
class TFolioApplication
{
public:
    struct TOptions
    {
        QString DefinitionDirectory; // where report1.qrd and report2.qrd are
        QString DataDirectory;       // the database directory the tables are read from
    };

    // <program dir>/../share/folio when installed, else the source tree's src/reports. (The sample tables:
    // TProgramStart::DefaultDataDirectory.)
    static QString DefaultShareDirectory();

    // Reads report1.qrd into Form2 and report2.qrd into Form3 when the files exist; a definition that
    // cannot be read raises EDefinitionError.
    explicit TFolioApplication(const TOptions& Options);
    ~TFolioApplication();
    TFolioApplication(const TFolioApplication&) = delete;
    TFolioApplication& operator=(const TFolioApplication&) = delete;

    TForm1* MainForm() const;

private:
    void FreeWindows();
};

} // namespace folio
