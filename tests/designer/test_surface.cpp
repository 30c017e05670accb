// The design surface driven by mouse and keys: selection, moving and resizing with handles, snapping to
// the grid in millimetres and inches, keyboard steps, drops from the palette and the data list.
#include "designer/controlgeometry.h"
#include "designer/datatree.h"
#include "designer/designactions.h"
#include "designer/designdocument.h"
#include "designer/designerwindow.h"
#include "designer/designsurface.h"
#include "designer/propertycommand.h"
#include "platform/core/classregistry.h"
#include "support_designer.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace folio {

using namespace folio::test;

// Qt test fixture for the design surface. Each test function gets a new window with the shipped
// report1.qrd open. Its mouse and key events go straight to the surface widget. Document text,
// undo stack and selection are then checked against what the events should have done.
class TestSurface : public QObject
{
    Q_OBJECT

    std::unique_ptr<TDesignerWindow> W;
    // Both pointers are borrowed from W and are set again in init for every test, so they are only
    // valid while W lives.
    TDesignDocument* D = nullptr;
    TDesignSurface* S = nullptr;

    // Looks the control up by name on every call rather than caching it, because an edit that
    // reads the definition again replaces the component objects.
    TQRPrintable* Control(const QString& Name) { return Named<TQRPrintable>(*D, Name); }
    // Centre in surface widget coordinates, which is what the QTest mouse calls take.
    QPoint Centre(const QString& Name) { return S->WidgetRect(Control(Name)).center(); }
    // Presses at From and releases at To with the same modifiers, so Shift or Ctrl apply for the
    // whole gesture.
    void Drag(QPoint From, QPoint To, Qt::KeyboardModifiers Mods = {})
    {
        QTest::mousePress(S, Qt::LeftButton, Mods, From);
        // In steps, as a hand moves: the first step passes the drag distance.
        const QPoint Mid = From + (To - From) / 2;
        // The last move ends exactly at To, so the release happens where the pointer already is.
        QTest::mouseMove(S, Mid);
        QTest::mouseMove(S, To);
        QTest::mouseRelease(S, Qt::LeftButton, Mods, To);
    }
    // True when Value is a whole multiple of Step, within 1e-9 of a step. For example, with Step
    // 15.875, the value 158.75 gives 10 and passes, but 150 gives about 9.449 and fails. Step must
    // not be zero.
    static bool OnStep(long double Value, long double Step)
    {
        return std::fabs(Value / Step - std::round(Value / Step)) < 1e-9L;
    }
    // Keeps the order of the document's selection, so the comparisons below also check the order
    // in which controls were picked.
    QStringList SelectedNames()
    {
        QStringList N;
        for (TComponent* C : D->Selection())
            N << C->Name();
        return N;
    }

private Q_SLOTS:
    // Runs once before all tests. The message hook becomes a no-op, so any message the window
    // raises is dropped and nothing waits on a dialog.
    void initTestCase()
    {
        StartDesignerEngine();
        TDesignerWindow::ShowMessage = [](QWidget*, const QString&) {};
    }
    // Runs before every test, so each test starts from the unedited definition with an empty undo
    // stack. The wait for exposure matters because widget rectangles and mouse positions are only
    // meaningful once the window is laid out and shown.
    void init()
    {
        W = std::make_unique<TDesignerWindow>();
        D = W->Document();
        S = W->Surface();
        QVERIFY(W->OpenFile(ShippedDefinition(QStringLiteral("report1.qrd"))));
        W->show();
        QVERIFY(QTest::qWaitForWindowExposed(W.get()));
    }
    // Empties the undo stack and marks it clean before the window is destroyed, so the window is
    // torn down with no pending edits.
    void cleanup()
    {
        D->UndoStack()->clear();
        D->UndoStack()->setClean();
        W.reset();
    }

    // Covers plain, Shift and Ctrl clicks, band clicks and rubber bands. It ends by checking that
    // selection alone records no undo step.
    void clicksAndRubberBandSelect()
    {
        QTest::mouseClick(S, Qt::LeftButton, {}, Centre(QStringLiteral("QRLabel1")));
        QCOMPARE(SelectedNames(), QStringList{QStringLiteral("QRLabel1")});
        QTest::mouseClick(S, Qt::LeftButton, Qt::ShiftModifier, Centre(QStringLiteral("QRDBText1")));
        QCOMPARE(SelectedNames(), (QStringList{QStringLiteral("QRLabel1"), QStringLiteral("QRDBText1")}));
        // Ctrl-click takes one out again.
        QTest::mouseClick(S, Qt::LeftButton, Qt::ControlModifier, Centre(QStringLiteral("QRLabel1")));
        QCOMPARE(SelectedNames(), QStringList{QStringLiteral("QRDBText1")});
        // A click on a band's empty part selects the band.
        const QRect Band = S->WidgetRect(D->FindByName(QStringLiteral("PageHeaderBand1")));
        QTest::mouseClick(S, Qt::LeftButton, {}, Band.topLeft() + QPoint(5, 5));
        QCOMPARE(SelectedNames(), QStringList{QStringLiteral("PageHeaderBand1")});
        // A rubber band over both bands' left part catches the data field but not the label.
        const QRect Detail = S->WidgetRect(D->FindByName(QStringLiteral("DetailBand1")));
        // Starts inside the page header's empty area, so the press begins a rubber band instead of
        // grabbing a control.
        Drag(Band.topLeft() + QPoint(2, 2), QPoint(Detail.left() + 80, Detail.bottom() - 2));
        QCOMPARE(SelectedNames(), QStringList{QStringLiteral("QRDBText1")});
        // With Shift it adds to what is selected.
        QTest::mouseClick(S, Qt::LeftButton, {}, Centre(QStringLiteral("QRLabel1")));
        Drag(Band.topLeft() + QPoint(2, 2), QPoint(Detail.left() + 80, Detail.bottom() - 2),
             Qt::ShiftModifier);
        QCOMPARE(SelectedNames(), (QStringList{QStringLiteral("QRLabel1"), QStringLiteral("QRDBText1")}));
        QCOMPARE(D->UndoStack()->count(), 0);
    }

    // Steps are in native units, where a millimetre is 10. An inch is then 254, and a sixteenth of
    // an inch is 254 / 16 = 15.875.
    void dragsSnapToTheGrid_data()
    {
        QTest::addColumn<QString>("Units");
        QTest::addColumn<double>("Step"); // native
        QTest::newRow("millimetres snap to whole millimetres") << QStringLiteral("MM") << 10.0;
        QTest::newRow("inches snap to sixteenths of an inch") << QStringLiteral("Inches") << 254.0 / 16;
    }
    void dragsSnapToTheGrid()
    {
        QFETCH(QString, Units);
        QFETCH(double, Step);
        TDesignActions& A = *W->Actions();
        // Setting Units through the actions changes the snap step. The next check shows snapping
        // is already on in the shipped definition.
        QVERIFY(A.SetProperty({D->Report()}, QStringLiteral("Units"), TDefValue::FromIdent(Units)));
        QVERIFY(A.Snapping());
        QCOMPARE(static_cast<double>(A.SnapStep()), Step);
        // Text and undo count are taken before any drag, so the undo checks at the end compare
        // against them.
        const QString BeforeMove = D->Text();
        const int Steps = D->UndoStack()->count();

        // Moving: the grabbed control lands on the grid.
        const TNativeRect Start = TControlGeometry::Bounds(Control(QStringLiteral("QRDBText1")));
        Drag(Centre(QStringLiteral("QRDBText1")), Centre(QStringLiteral("QRDBText1")) + QPoint(37, 23));
        // A move must change only the position: the width stays, and both left and top land on the
        // grid.
        const TNativeRect Moved = TControlGeometry::Bounds(Control(QStringLiteral("QRDBText1")));
        QVERIFY(OnStep(Moved.Left, Step));
        QVERIFY(OnStep(Moved.Top, Step));
        QVERIFY(Moved.Left > Start.Left);
        QVERIFY(Moved.Top > Start.Top);
        QCOMPARE(Moved.Width, Start.Width);

        // Resizing from the bottom-right handle: the right and bottom edges land on the grid.
        const QRect Handle = S->HandleRect(Control(QStringLiteral("QRDBText1")), 4);
        Drag(Handle.center(), Handle.center() + QPoint(41, 9));
        const TNativeRect Sized = TControlGeometry::Bounds(Control(QStringLiteral("QRDBText1")));
        QCOMPARE(Sized.Left, Moved.Left);
        QVERIFY(OnStep(Sized.Right(), Step));
        QVERIFY(OnStep(Sized.Bottom(), Step));
        QVERIFY(Sized.Width > Moved.Width);

        // Resizing from the top-left handle keeps the bottom-right corner.
        const QRect TopLeft = S->HandleRect(Control(QStringLiteral("QRDBText1")), 0);
        // Pulling the top-left handle up and left makes the control larger while its right and
        // bottom edges stay fixed.
        Drag(TopLeft.center(), TopLeft.center() + QPoint(-19, -7));
        const TNativeRect Grown = TControlGeometry::Bounds(Control(QStringLiteral("QRDBText1")));
        QCOMPARE(Grown.Right(), Sized.Right());
        QCOMPARE(Grown.Bottom(), Sized.Bottom());
        QVERIFY(OnStep(Grown.Left, Step));

        // Each drag is one edit; undoing them gives the text back.
        QCOMPARE(D->UndoStack()->count(), Steps + 3);
        for (int I = 0; I < 3; ++I)
            D->UndoStack()->undo();
        QCOMPARE(D->Text(), BeforeMove);
    }

    // Turns snapping off through the report's SnapToGrid property and checks that a move equals
    // the raw pointer offset converted to native units.
    void withoutSnappingDragsFollowThePointer()
    {
        TDesignActions& A = *W->Actions();
        QVERIFY(A.SetProperty({D->Report()}, QStringLiteral("SnapToGrid"),
                              TDefValue::FromIdent(QStringLiteral("False"))));
        QVERIFY(!A.Snapping());
        const TNativeRect Start = TControlGeometry::Bounds(Control(QStringLiteral("QRLabel1")));
        Drag(Centre(QStringLiteral("QRLabel1")), Centre(QStringLiteral("QRLabel1")) + QPoint(10, 0));
        const TNativeRect Moved = TControlGeometry::Bounds(Control(QStringLiteral("QRLabel1")));
        // Ten screen pixels at 100 % and 96 pixels per inch.
        QCOMPARE(static_cast<double>(Moved.Left - Start.Left),
                 static_cast<double>(
                     10 * TControlGeometry::NativePerPixel(D->Report()->Page()->ScreenResolution(), 100)));
        QCOMPARE(Moved.Top, Start.Top);
    }

    // Both controls are selected, and only QRDBText1 is dragged. The label must shift by the same
    // native distance DX, and the whole move is one undo command.
    void draggingASelectionMovesAllOfIt()
    {
        QTest::mouseClick(S, Qt::LeftButton, {}, Centre(QStringLiteral("QRLabel1")));
        QTest::mouseClick(S, Qt::LeftButton, Qt::ShiftModifier, Centre(QStringLiteral("QRDBText1")));
        const TNativeRect L = TControlGeometry::Bounds(Control(QStringLiteral("QRLabel1")));
        const TNativeRect T = TControlGeometry::Bounds(Control(QStringLiteral("QRDBText1")));
        Drag(Centre(QStringLiteral("QRDBText1")), Centre(QStringLiteral("QRDBText1")) + QPoint(30, 0));
        const long double DX = TControlGeometry::Bounds(Control(QStringLiteral("QRDBText1"))).Left - T.Left;
        QVERIFY(DX > 0);
        QCOMPARE(TControlGeometry::Bounds(Control(QStringLiteral("QRLabel1"))).Left, L.Left + DX);
        QCOMPARE(SelectedNames().size(), 2);
        QCOMPARE(D->UndoStack()->count(), 1);
    }

    // A drag is undone by setting the boxes back on the same tree: the views keep their components.
    void undoingADragKeepsTheTree()
    {
        const QString Before = D->Text();
        TQRPrintable* Label = Control(QStringLiteral("QRLabel1"));
        Drag(Centre(QStringLiteral("QRLabel1")), Centre(QStringLiteral("QRLabel1")) + QPoint(40, 3));
        const QString After = D->Text();
        QVERIFY(After != Before);
        QCOMPARE(D->UndoStack()->count(), 1);
        // The drag was recorded as a property command, and the spy below confirms that undoing and
        // redoing it never reloads the document.
        QVERIFY(dynamic_cast<const TPropertyCommand*>(D->UndoStack()->command(0)));
        QSignalSpy Reloads(D, &TDesignDocument::Reloaded);
        D->UndoStack()->undo();
        QCOMPARE(D->Text(), Before);
        D->UndoStack()->redo();
        QCOMPARE(D->Text(), After);
        QCOMPARE(Reloads.count(), 0);
        // The same object is returned, which shows undo and redo edited the existing tree in
        // place.
        QCOMPARE(Control(QStringLiteral("QRLabel1")), Label);
    }

    // A control carried over another band lands on it where it was let go, as one edit that undoes to
    // the exact text.
    void draggingOntoAnotherBandMovesTheControlThere()
    {
        const QString Before = D->Text();
        auto* Header = Named<TQRCustomBand>(*D, QStringLiteral("PageHeaderBand1"));
        const QRect Detail = S->WidgetRect(D->FindByName(QStringLiteral("DetailBand1")));
        const QPoint From = Centre(QStringLiteral("QRLabel1"));
        QCOMPARE(Control(QStringLiteral("QRLabel1"))->ParentBand(), Header);
        // Keeps roughly the same horizontal position but puts the pointer in the middle of the
        // detail band.
        const QPoint To(From.x() + 20, Detail.center().y());
        Drag(From, To);
        TQRPrintable* Moved = Control(QStringLiteral("QRLabel1"));
        QVERIFY(Moved);
        QCOMPARE(Moved->ParentBand(), Named<TQRCustomBand>(*D, QStringLiteral("DetailBand1")));
        // The tree was read afresh: the header band is found again.
        QVERIFY(
            !Named<TQRCustomBand>(*D, QStringLiteral("PageHeaderBand1"))->ChildPrintables().contains(Moved));
        // The control's rectangle is widened by six pixels on each side before the check, so a
        // drop that snapped slightly away from the pointer still counts as under it.
        QVERIFY2(S->WidgetRect(Moved).adjusted(-6, -6, 6, 6).contains(To), "it lies under the pointer");
        // A step of 10 is the default one-millimetre grid of the shipped definition.
        QVERIFY(OnStep(TControlGeometry::Bounds(Moved).Top, 10));
        QCOMPARE(SelectedNames(), QStringList{QStringLiteral("QRLabel1")});
        QCOMPARE(D->UndoStack()->count(), 1);
        const QString After = D->Text();
        D->UndoStack()->undo();
        QCOMPARE(D->Text(), Before);
        // Undo puts the label back in the page header band, looked up again by name.
        QCOMPARE(Control(QStringLiteral("QRLabel1"))->ParentBand(),
                 Named<TQRCustomBand>(*D, QStringLiteral("PageHeaderBand1")));
        D->UndoStack()->redo();
        QCOMPARE(D->Text(), After);
    }

    // The data list reads the definition again when its datasets change, not when a control moves.
    void theDataListFollowsDatasetsOnly()
    {
        TDataTree* Data = W->Data();
        // The wait lets any refresh already pending from opening the file happen before the
        // starting count is taken.
        QTest::qWait(400);
        const int Start = Data->RefreshCount();
        QTest::mouseClick(S, Qt::LeftButton, {}, Centre(QStringLiteral("QRLabel1")));
        QTest::keyClick(S, Qt::Key_Right);
        Drag(Centre(QStringLiteral("QRLabel1")), Centre(QStringLiteral("QRLabel1")) + QPoint(30, 0));
        D->UndoStack()->undo();
        QTest::qWait(400);
        QCOMPARE(Data->RefreshCount(), Start);
        // A separate actions object on the same document is enough to trigger the change, so the
        // data list reacts to the document and not to the window's actions.
        TDesignActions A(D);
        QVERIFY(A.SetProperty({D->FindByName(QStringLiteral("Table1"))}, QStringLiteral("TableName"),
                              TDefValue::FromString(QStringLiteral("other.dbf"))));
        // QTRY_COMPARE polls because the data list refreshes some time after the dataset changes,
        // not at once.
        QTRY_COMPARE(Data->RefreshCount(), Start + 1);
    }

    void arrowKeysMoveAndShiftResizes()
    {
        QTest::mouseClick(S, Qt::LeftButton, {}, Centre(QStringLiteral("QRLabel1")));
        const TNativeRect Start = TControlGeometry::Bounds(Control(QStringLiteral("QRLabel1")));
        QTest::keyClick(S, Qt::Key_Right);
        QTest::keyClick(S, Qt::Key_Right);
        QTest::keyClick(S, Qt::Key_Down);
        TNativeRect R = TControlGeometry::Bounds(Control(QStringLiteral("QRLabel1")));
        // Each arrow key moves the control by one snap step, which is 10 native units in the
        // shipped millimetre grid.
        QCOMPARE(R.Left, Start.Left + 20); // two grid steps of 1 mm
        QCOMPARE(R.Top, Start.Top + 10);
        QCOMPARE(D->UndoStack()->count(), 1); // the steps merge
        // Ctrl: one screen pixel.
        QTest::keyClick(S, Qt::Key_Left, Qt::ControlModifier);
        R = TControlGeometry::Bounds(Control(QStringLiteral("QRLabel1")));
        // With Ctrl the move ignores the grid and is one screen pixel, converted at the page's
        // screen resolution and 100 % zoom.
        QCOMPARE(static_cast<double>(R.Left),
                 static_cast<double>(
                     Start.Left + 20 -
                     TControlGeometry::NativePerPixel(D->Report()->Page()->ScreenResolution(), 100)));
        // Shift: the size changes, the place stays.
        const TNativeRect Before = R;
        QTest::keyClick(S, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(S, Qt::Key_Down, Qt::ShiftModifier);
        R = TControlGeometry::Bounds(Control(QStringLiteral("QRLabel1")));
        QCOMPARE(R.Left, Before.Left);
        // Shift with Right widens and Shift with Down heightens, each by one grid step, and the
        // left edge does not move.
        QCOMPARE(R.Width, Before.Width + 10);
        QCOMPARE(R.Height, Before.Height + 10);
        // Del removes it; undo brings it back.
        QTest::keyClick(S, Qt::Key_Delete);
        QVERIFY(!D->FindByName(QStringLiteral("QRLabel1")));
        D->UndoStack()->undo();
        QVERIFY(D->FindByName(QStringLiteral("QRLabel1")));
    }

    // Pressing Escape while the button is still down cancels the move, so the later release
    // changes nothing and adds no undo step.
    void escapeDuringADragPutsItBack()
    {
        const QString Before = D->Text();
        const QPoint From = Centre(QStringLiteral("QRLabel1"));
        QTest::mousePress(S, Qt::LeftButton, {}, From);
        QTest::mouseMove(S, From + QPoint(20, 20));
        QTest::mouseMove(S, From + QPoint(40, 20));
        QTest::keyClick(S, Qt::Key_Escape);
        QTest::mouseRelease(S, Qt::LeftButton, {}, From + QPoint(40, 20));
        QCOMPARE(D->Text(), Before);
        QCOMPARE(D->UndoStack()->count(), 0);
    }

    // An undo that reads the definition afresh in the middle of a drag ends the drag: what the mouse held
    // belongs to the old tree, and letting go must neither touch it nor record anything.
    void anUndoDuringADragEndsIt()
    {
        // Deleting QRDBText1 creates one undoable edit. Undoing it in the middle of the drag below
        // is what reads the definition again.
        QTest::mouseClick(S, Qt::LeftButton, {}, Centre(QStringLiteral("QRDBText1")));
        QVERIFY(W->Action(QStringLiteral("actionDelete")));
        QTest::keyClick(S, Qt::Key_Delete);
        const QString Deleted = D->Text();
        const QPoint From = Centre(QStringLiteral("QRLabel1"));
        QTest::mousePress(S, Qt::LeftButton, {}, From);
        QTest::mouseMove(S, From + QPoint(20, 0));
        QTest::mouseMove(S, From + QPoint(40, 0));
        // The document is in live editing while the drag is in progress. The undo must end that
        // state.
        QVERIFY(D->LiveEditing());
        D->UndoStack()->undo();
        QVERIFY(!D->LiveEditing());
        const QString Undone = D->Text();
        QVERIFY(Undone != Deleted);
        QTest::mouseMove(S, From + QPoint(60, 0));
        QTest::mouseRelease(S, Qt::LeftButton, {}, From + QPoint(60, 0));
        QCOMPARE(D->Text(), Undone);
        // Index 0 means the delete was undone and the release pushed nothing new.
        QCOMPARE(D->UndoStack()->index(), 0);
        // And the next drag works as ever.
        Drag(Centre(QStringLiteral("QRLabel1")), Centre(QStringLiteral("QRLabel1")) + QPoint(30, 0));
        QVERIFY(D->Text() != Undone);
        QCOMPARE(D->UndoStack()->count(), 1);
    }

    void dropsMakeControls()
    {
        const QRect Detail = S->WidgetRect(D->FindByName(QStringLiteral("DetailBand1")));
        // Sends the enter and drop events synchronously, so the stack-held QMimeData outlives both
        // events.
        const auto Drop = [this](const QString& Format, const QByteArray& Data, QPoint At) {
            QMimeData Mime;
            Mime.setData(Format, Data);
            QDragEnterEvent Enter(At, Qt::CopyAction, &Mime, Qt::LeftButton, {});
            QApplication::sendEvent(S, &Enter);
            QDropEvent Drop(At, Qt::CopyAction, &Mime, Qt::LeftButton, {});
            QApplication::sendEvent(S, &Drop);
        };
        // A field payload names the dataset and then the field, on separate lines. The new control
        // takes the field as its DataField, lands in the band under the point and snaps to the
        // grid.
        Drop(QStringLiteral("application/x-folio-field"), "Table1\nMONEY",
             Detail.topLeft() + QPoint(300, 10));
        auto* Field = qobject_cast<TQRPrintable*>(D->Selection().value(0));
        QVERIFY(Field);
        QCOMPARE(Field->property("DataField").toString(), QStringLiteral("MONEY"));
        QCOMPARE(Field->ParentBand(), Named<TQRCustomBand>(*D, QStringLiteral("DetailBand1")));
        QVERIFY(OnStep(TControlGeometry::Bounds(Field).Left, 10));
        // A palette payload names what to make. Here it is a class, and the new control becomes
        // the selection.
        Drop(QStringLiteral("application/x-folio-palette"), "class:TQRShape",
             Detail.topLeft() + QPoint(500, 5));
        QCOMPARE(StoredClassName(D->Selection().value(0)), QStringLiteral("TQRShape"));
        // A band payload carries the band type as its integer value. Dropping it below the detail
        // band adds a summary band to the report.
        Drop(QStringLiteral("application/x-folio-palette"),
             QByteArray("band:") + QByteArray::number(int(rbSummary)), Detail.bottomLeft() + QPoint(10, 40));
        QVERIFY(D->Report()->FindBandOfType(rbSummary));
        // Each of the three drops is one undo command.
        QCOMPARE(D->UndoStack()->count(), 3);
    }
};

} // namespace folio

// QTEST_MAIN builds the application object and runs the test slots. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(folio::TestSurface)
#include "test_surface.moc"
