// The designer end to end, as a user drives it (offscreen, mouse and keys): a group with a footer SUM is
// added, three controls are moved and resized, two selected controls get new properties together; undoing
// everything gives the original text, redoing it gives a definition the command-line tool builds into the
// expected pages.
#include "designer/componentpalette.h"
#include "designer/controlgeometry.h"
#include "designer/designactions.h"
#include "designer/designdocument.h"
#include "designer/designerwindow.h"
#include "designer/designsurface.h"
#include "designer/paletteitems.h"
#include "designer/propertyeditor.h"
#include "platform/core/classregistry.h"
#include "platform/core/reader.h"
#include "platform/data/table.h"
#include "preview/standardpreview.h"
#include "printer/printer.h"
#include "support_designer.h"

#include <QAction>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace folio {

using namespace folio::test;

// The helpers work on W, S and D, which each test points at its own local window before calling
// them. W is reset to nullptr before that window goes out of scope.
class TestAcceptance : public QObject
{
    Q_OBJECT

    TDesignerWindow* W = nullptr;
    // S receives all simulated mouse events; D supplies components by name and the selection.
    TDesignSurface* S = nullptr;
    TDesignDocument* D = nullptr;

    // The middle of the component's rectangle on the surface, in surface widget coordinates.
    QPoint Centre(const QString& Name) { return S->WidgetRect(D->FindByName(Name)).center(); }
    // A point of a band's empty part (right of its controls).
    QPoint BandSpot(const QString& Name)
    {
        const QRect R = S->WidgetRect(D->FindByName(Name));
        // 20 pixels in from the band's right edge at its middle height: a click there selects the
        // band rather than a control.
        return QPoint(R.right() - 20, R.center().y());
    }
    // Press, a move to the halfway point, a move to the end, then release, so the surface sees
    // movement between the press and the release.
    void Drag(QPoint From, QPoint To)
    {
        QTest::mousePress(S, Qt::LeftButton, {}, From);
        QTest::mouseMove(S, From + (To - From) / 2);
        QTest::mouseMove(S, To);
        QTest::mouseRelease(S, Qt::LeftButton, {}, To);
    }
    // With Qt::ShiftModifier a click adds to the selection instead of replacing it.
    void Click(QPoint At, Qt::KeyboardModifiers Mods = {}) { QTest::mouseClick(S, Qt::LeftButton, Mods, At); }
    void Set(const QString& Path, const QString& Value)
    {
        // The property editor is rebuilt for the current selection before the path is applied; a
        // failed ApplyText reports the window's last message.
        W->Properties()->Rebuild();
        QVERIFY2(W->Properties()->ApplyText(Path, Value), qPrintable(W->LastMessage()));
    }
    // The name of the first selected component, or an empty string when nothing is selected.
    QString Selected() { return D->Selection().isEmpty() ? QString() : D->Selection().first()->Name(); }

    // Runs the command-line tool; its standard error.
    static QString RunFolio(const QStringList& Args, int& Exit)
    {
        QProcess P;
        P.start(QStringLiteral(FOLIO_CLI), Args);
        // Waits up to 120 seconds. Only standard error is returned, because the page count is read
        // from it.
        P.waitForFinished(120000);
        Exit = P.exitCode();
        return QString::fromUtf8(P.readAllStandardError());
    }

private Q_SLOTS:
    void initTestCase()
    {
        StartDesignerEngine();
        // Message boxes are replaced by a no-op so that no dialog blocks the offscreen run.
        TDesignerWindow::ShowMessage = [](QWidget*, const QString&) {};
    }

    void scriptedEditUndoesAndRedoesToBuildableDefinition()
    {
        // Works on a copy inside a temporary folder, so Ctrl+S later overwrites the copy and not
        // the shipped definition; the folder is removed when the test ends.
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("report1.qrd"));
        QVERIFY(QFile::copy(ShippedDefinition(QStringLiteral("report1.qrd")), File));
        // The copy is given owner read and write permission, since QFile::copy keeps the source
        // file's permissions and the save must be able to write it.
        QFile::setPermissions(File, QFile::ReadOwner | QFile::WriteOwner);
        TDesignerWindow Window;
        W = &Window;
        S = W->Surface();
        D = W->Document();
        W->SetDataFolder(SampleData());
        QVERIFY(W->OpenFile(File));
        W->show();
        QVERIFY(QTest::qWaitForWindowExposed(W));
        const QString Original = D->Text();
        // "[*]" is Qt's marker for the modified flag; right after opening, the window must not be
        // marked modified.
        QCOMPARE(W->windowTitle(), QStringLiteral("report1.qrd[*] - Folio Designer"));
        QVERIFY(!W->isWindowModified());

        // A group on the records' numbers by tens, with a footer that sums the money.
        Click(BandSpot(QStringLiteral("DetailBand1")));
        QCOMPARE(Selected(), QStringLiteral("DetailBand1"));
        TComponentPalette* Palette = W->Palette();
        QVERIFY(Palette->Activate(Palette->Entry(QStringLiteral("class:TQRGroup"))));
        const QString Group = Selected();
        QCOMPARE(Group, QStringLiteral("GroupHeaderBand1"));
        Set(QStringLiteral("Expression"), QStringLiteral("COPY(NO,1,4)"));
        // Band entries are keyed by "band:" and the band type as a number.
        QVERIFY(Palette->Activate(Palette->Entry(QStringLiteral("band:%1").arg(int(rbGroupFooter)))));
        const QString Footer = Selected();
        QVERIFY(!Footer.isEmpty());
        Click(BandSpot(Group));
        QCOMPARE(Selected(), Group);
        // FooterBand is given as a name and read back as the footer object itself, so the name
        // resolves to the component.
        Set(QStringLiteral("FooterBand"), Footer);
        QCOMPARE(D->FindByName(Group)->property("FooterBand").value<QObject*>(), D->FindByName(Footer));
        // The sum comes from the palette, dropped onto the footer.
        {
            // The drop point is 400 by 8 pixels from the footer's top-left. A drag-enter is sent
            // before the drop, both carrying the palette's MIME type with the key of the
            // expression class.
            const QPoint At = S->WidgetRect(D->FindByName(Footer)).topLeft() + QPoint(400, 8);
            QMimeData Mime;
            Mime.setData(QStringLiteral("application/x-folio-palette"), "class:TQRExpr");
            QDragEnterEvent Enter(At, Qt::CopyAction, &Mime, Qt::LeftButton, {});
            QApplication::sendEvent(S, &Enter);
            QDropEvent Drop(At, Qt::CopyAction, &Mime, Qt::LeftButton, {});
            QApplication::sendEvent(S, &Drop);
        }
        const QString Sum = Selected();
        // On failure the message adds the footer's top and height on the surface, to show where
        // the drop landed; the next line then compares the class name.
        QVERIFY2(StoredClassName(D->FindByName(Sum)) == QLatin1String("TQRExpr"),
                 qPrintable(W->LastMessage() + QStringLiteral(" footer at ") +
                            QString::number(S->WidgetRect(D->FindByName(Footer)).top()) + QLatin1Char(' ') +
                            QString::number(S->WidgetRect(D->FindByName(Footer)).height())));
        QCOMPARE(StoredClassName(D->FindByName(Sum)), QStringLiteral("TQRExpr"));
        Set(QStringLiteral("Expression"), QStringLiteral("SUM(MONEY)"));
        // The bands in print order: the group header before the detail, its footer after.
        QStringList Order;
        for (TQRCustomBand* B : D->Report()->BandList())
            Order << B->Name();
        QCOMPARE(Order, (QStringList{QStringLiteral("PageHeaderBand1"), Group, QStringLiteral("DetailBand1"),
                                     Footer}));

        // Three controls moved and resized with the mouse.
        for (const QString& Name : {QStringLiteral("QRLabel1"), QStringLiteral("QRDBText1"), Sum}) {
            const TNativeRect Before =
                TControlGeometry::Bounds(qobject_cast<TQRPrintable*>(D->FindByName(Name)));
            Drag(Centre(Name), Centre(Name) + QPoint(24, 0));
            QCOMPARE(Selected(), Name);
            const QRect Handle = S->HandleRect(D->FindByName(Name), 3);
            Drag(Handle.center(), Handle.center() + QPoint(30, 0));
            const TNativeRect After =
                TControlGeometry::Bounds(qobject_cast<TQRPrintable*>(D->FindByName(Name)));
            QVERIFY2(After.Left > Before.Left, qPrintable(Name));
            QVERIFY2(After.Width > Before.Width || Name == QLatin1String("QRLabel1"), qPrintable(Name));
        }

        // Two controls selected and edited together.
        Click(Centre(QStringLiteral("QRDBText1")));
        Click(Centre(Sum), Qt::ShiftModifier);
        QCOMPARE(D->Selection().size(), 2);
        Set(QStringLiteral("Alignment"), QStringLiteral("taRightJustify"));
        Set(QStringLiteral("Font.Size"), QStringLiteral("9"));
        // Only the alignment is checked on both controls; the font size is not read back.
        for (const QString& Name : {QStringLiteral("QRDBText1"), Sum})
            QCOMPARE(D->FindByName(Name)->property("Alignment").toInt(), int(TQRPrintable::taRightJustify));
        QVERIFY(W->isWindowModified());
        // The edited text is kept to compare after redo and with the saved file.
        const QString Edited = D->Text();

        // Undo everything: the original text, and no unsaved changes.
        QAction* Undo = W->Action(QStringLiteral("actionUndo"));
        int Steps = 0;
        // Triggers undo until it is disabled; the edits above make at least 12 steps.
        while (Undo->isEnabled()) {
            Undo->trigger();
            ++Steps;
        }
        QVERIFY(Steps >= 12);
        QCOMPARE(D->Text(), Original);
        // Undoing back to the opened state also clears the modified mark.
        QVERIFY(!W->isWindowModified());
        // Redo everything: the edited text again.
        QAction* Redo = W->Action(QStringLiteral("actionRedo"));
        while (Redo->isEnabled())
            Redo->trigger();
        QCOMPARE(D->Text(), Edited);

        // Saved with Ctrl+S, the definition builds with the command-line tool.
        QTest::keyClick(W, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!W->isWindowModified());
        QCOMPARE(FileBytes(File), Edited.toUtf8());
        int Exit = -1;
        const QString Out = Dir.filePath(QStringLiteral("out.qrp"));
        // The rendered pages go to out.qrp; the number of pages is read from "N pages to" in
        // standard error.
        const QString Said = RunFolio({QStringLiteral("render"), File, QStringLiteral("--data"), SampleData(),
                                       QStringLiteral("-o"), Out},
                                      Exit);
        QCOMPARE(Exit, 0);
        const QRegularExpressionMatch Pages =
            QRegularExpression(QStringLiteral("(\\d+) pages to")).match(Said);
        QVERIFY2(Pages.hasMatch(), qPrintable(Said));
        // 60 records in 7 groups (numbers 1-9, 10-19, ..., 60): 60 detail rows, 7 headers and 7 footers,
        // each 40 pixels high, below one page header: 25 bands to a page, so 74 bands take 3 pages.
        QCOMPARE(Pages.captured(1).toInt(), 3);
        // The footers print each group's sum: the text of the pages holds the first group's.
        const QString Text = Dir.filePath(QStringLiteral("out.txt"));
        // The export writes the text of the pages to out.txt; Exit is reused for its exit code.
        RunFolio({QStringLiteral("export"), File, QStringLiteral("--data"), SampleData(),
                  QStringLiteral("-o"), Text},
                 Exit);
        QCOMPARE(Exit, 0);
        // Sums MONEY over the first 9 records, the first group by the comment above, stopping
        // early at the end of the table.
        TTable Table;
        Table.SetDataFolder(SampleData());
        Table.SetTableName(QStringLiteral("WHZZ.DBF"));
        Table.Open();
        double First = 0;
        for (int I = 0; I < 9 && !Table.Eof(); ++I, Table.Next())
            First += Table.FieldByName(QStringLiteral("MONEY"))->AsFloat();
        const QString Pages1 = QString::fromUtf8(FileBytes(Text));
        // Accepts the sum written with two decimals or in QString::number's shortest form.
        QVERIFY2(Pages1.contains(QString::number(First, 'f', 2)) || Pages1.contains(QString::number(First)),
                 qPrintable(QString::number(First, 'f', 2) + QLatin1Char('\n') + Pages1.left(1500)));
        W = nullptr;
    }

    // The preview runs the definition as it stands, unsaved, and points at the component of a fault.
    void previewRunsTheEditedDefinition()
    {
        // Only W and D are set here; this test drives the window through actions, not through the
        // mouse on the surface.
        TDesignerWindow Window;
        W = &Window;
        D = W->Document();
        W->SetDataFolder(SampleData());
        QVERIFY(W->OpenFile(ShippedDefinition(QStringLiteral("report1.qrd"))));
        D->Select(D->FindByName(QStringLiteral("QRLabel1")));
        QVERIFY(W->Actions()->SetProperty(D->Selection(), QStringLiteral("Caption"),
                                          TDefValue::FromString(QStringLiteral("Unsaved heading"))));
        // A QPointer becomes null once the preview is deleted, so QTRY_VERIFY waits until closing
        // has destroyed it.
        QPointer<TQRStandardPreview> Preview = W->Preview();
        QVERIFY2(Preview, qPrintable(W->LastMessage()));
        QVERIFY(Preview->isVisible());
        Preview->close();
        QTRY_VERIFY(!Preview);

        // A data field the table does not have.
        D->Select(D->FindByName(QStringLiteral("QRDBText1")));
        // With NOSUCH set and the selection cleared, the preview must fail, name the field in its
        // message and select the faulty control again.
        QVERIFY(W->Actions()->SetProperty(D->Selection(), QStringLiteral("DataField"),
                                          TDefValue::FromString(QStringLiteral("NOSUCH"))));
        D->SetSelection({});
        QVERIFY(!W->Preview());
        QVERIFY2(W->LastMessage().contains(QStringLiteral("NOSUCH")), qPrintable(W->LastMessage()));
        QCOMPARE(Selected(), QStringLiteral("QRDBText1"));
        // Undoes the DataField change so the next case starts from a valid field.
        D->UndoStack()->undo();

        // An expression that does not compile.
        D->Select(D->FindByName(QStringLiteral("DetailBand1")));
        // Added with the detail band selected; a null result stops the test before Expr is used.
        auto* Expr = W->Actions()->Add(TPaletteItems::FromKey(QStringLiteral("class:TQRExpr")));
        QVERIFY(Expr);
        QVERIFY(W->Actions()->SetProperty({Expr}, QStringLiteral("Expression"),
                                          TDefValue::FromString(QStringLiteral("NOFUNC(1)"))));
        D->SetSelection({});
        // A failed preview returns null; the message names the unknown function and the selection
        // moves to the new expression.
        QVERIFY(!W->Preview());
        QVERIFY2(W->LastMessage().contains(QStringLiteral("NOFUNC")), qPrintable(W->LastMessage()));
        QCOMPARE(Selected(), Expr->Name());
        D->UndoStack()->clear();
        W = nullptr;
    }

    void closingWithChangesAsks()
    {
        TDesignerWindow Window;
        Window.OpenFile(ShippedDefinition(QStringLiteral("report2.qrd")));
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        Window.Document()->Select(Window.Document()->FindByName(QStringLiteral("QRLabel1")));
        // Moving the selected label 10 across marks the window modified, so closing has to ask.
        QVERIFY(Window.Actions()->MoveBy(10, 0));
        QCOMPARE(Window.windowTitle(), QStringLiteral("report2.qrd[*] - Folio Designer"));
        QVERIFY(Window.isWindowModified());
        int Asked = 0;
        // The prompt is replaced by a counter: Cancel must keep the window open and visible, and
        // Discard must then let it close, with one prompt for each close attempt.
        TDesignerWindow::AskSaveChanges = [&Asked](QWidget*, const QString&) {
            ++Asked;
            return QMessageBox::Cancel;
        };
        QVERIFY(!Window.close());
        QCOMPARE(Asked, 1);
        QVERIFY(Window.isVisible());
        TDesignerWindow::AskSaveChanges = [&Asked](QWidget*, const QString&) {
            ++Asked;
            return QMessageBox::Discard;
        };
        QVERIFY(Window.close());
        QCOMPARE(Asked, 2);
    }

    void recentFilesRememberWhatWasOpened()
    {
        TDesignerWindow Window;
        Window.OpenFile(ShippedDefinition(QStringLiteral("report2.qrd")));
        Window.OpenFile(ShippedDefinition(QStringLiteral("report1.qrd")));
        // The file opened last comes first, so report1.qrd is ahead of report2.qrd.
        const QStringList Recent = Window.RecentFiles();
        QVERIFY(Recent.size() >= 2);
        QCOMPARE(QFileInfo(Recent[0]).fileName(), QStringLiteral("report1.qrd"));
        QCOMPARE(QFileInfo(Recent[1]).fileName(), QStringLiteral("report2.qrd"));
        // A file that cannot be read says so and leaves the document as it was.
        const QString Before = Window.Document()->Text();
        // A readme is not a definition, so opening it fails, names the file in the message and
        // leaves the document's text as it was.
        QVERIFY(!Window.OpenFile(QStringLiteral(FOLIO_SOURCE_DIR "/README.md")));
        QVERIFY(Window.LastMessage().contains(QStringLiteral("README.md")));
        QCOMPARE(Window.Document()->Text(), Before);
    }
};

} // namespace folio

QTEST_MAIN(folio::TestAcceptance)
#include "test_acceptance.moc"
