// The designer's document: shipped definitions saved unchanged, undo and redo to the exact text, atomic
// saves, paste of definition text and refused edits.
#include "designer/controlgeometry.h"
#include "designer/designactions.h"
#include "designer/designdocument.h"
#include "designer/expressioneditor.h"
#include "designer/paletteitems.h"
#include "designer/propertycommand.h"
#include "platform/core/errors.h"
#include "platform/core/writer.h"
#include "support_designer.h"

#include <QDir>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace folio {

using namespace folio::test;

// The value edits of valueEditsUndoOnTheSameTree.
enum TValueEdit { veMove, veResize, veAlign, veKeySteps, veCaption, veFontOfTwo, veRename, veReference };

class TestDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { StartDesignerEngine(); }

    void shippedDefinitionsSaveUnchanged_data()
    {
        QTest::addColumn<QString>("Definition");
        QTest::newRow("report 1 saves byte for byte as read")
            << ShippedDefinition(QStringLiteral("report1.qrd"));
        QTest::newRow("report 2 saves byte for byte as read")
            << ShippedDefinition(QStringLiteral("report2.qrd"));
    }
    void shippedDefinitionsSaveUnchanged()
    {
        QFETCH(QString, Definition);
        QTemporaryDir Dir;
        TDesignDocument D;
        D.Open(Definition);
        QVERIFY(!D.IsModified());
        const QString Out = Dir.filePath(QStringLiteral("saved.qrd"));
        D.SaveAs(Out);
        QCOMPARE(FileBytes(Out), FileBytes(Definition));
        QCOMPARE(D.FileName(), QFileInfo(Out).absoluteFilePath());
    }

    // Every kind of edit in a row, then undo to the start and redo to the end: each step's text comes back
    // exactly, and the tree read back writes that same text.
    void undoAndRedoGiveTheExactText()
    {
        // Texts[0] is the opened text, and each Step appends the text after one edit, so Texts[i]
        // is the expected text after i undoable edits.
        TDesignDocument D;
        D.Open(ShippedDefinition(QStringLiteral("report1.qrd")));
        TDesignActions A(&D);
        QStringList Texts{D.Text()};
        // Step fails unless the action reported success and changed the text. A silent no-op would
        // add an entry with no undo command behind it and break the count check below.
        const auto Step = [&](bool Done) {
            QVERIFY(Done);
            QVERIFY(D.Text() != Texts.last());
            Texts << D.Text();
        };
        // A palette key "band:N" names a band type by its enum number. Here it adds a summary
        // band, which the next Add then finds as SummaryBand1.
        Step(A.Add(TPaletteItems::FromKey(QStringLiteral("band:%1").arg(int(rbSummary)))) != nullptr);
        // The label is placed in the new band at the given point, so undo must remove the label
        // before it can remove the band.
        Step(A.Add(TPaletteItems::FromKey(QStringLiteral("class:TQRLabel")),
                   Named<TQRCustomBand>(D, QStringLiteral("SummaryBand1")), QPointF(123.4, 7)) != nullptr);
        D.Select(D.FindByName(QStringLiteral("QRDBText1")));
        Step(A.MoveBy(10, 5));
        // ResizeBy takes long double amounts, so fractional sizes such as 33.3 must survive the
        // trip through the text and back.
        Step(A.ResizeBy(33.3L, 1));
        Step(A.SetProperty(D.Selection(), QStringLiteral("Alignment"),
                           TDefValue::FromIdent(QStringLiteral("taRightJustify"))));
        // With two controls selected, the font style, align and same-size edits below each act on
        // both, yet each still counts as one undo step.
        D.SetSelection({D.FindByName(QStringLiteral("QRLabel1")), D.FindByName(QStringLiteral("QRDBText1"))});
        Step(A.SetProperty(D.Selection(), QStringLiteral("Font.Style"),
                           TDefValue::FromSet({QStringLiteral("fsBold")})));
        Step(A.Align(TDesignActions::AlignTops));
        Step(A.SameSize(true, false));
        D.Select(D.FindByName(QStringLiteral("QRLabel1")));
        Step(A.SetProperty(D.Selection(), QStringLiteral("Name"),
                           TDefValue::FromString(QStringLiteral("Heading"))));
        // Two keyboard moves (third argument true) merge into one undo command and are recorded as
        // a single Step. The count check below fails if they stay two.
        Step(A.MoveBy(0, 10, true) && A.MoveBy(0, 10, true));
        D.Select(D.FindByName(QStringLiteral("QRLabel2")));
        // Copy then paste duplicates QRLabel2, and the pasted copy becomes the selection that
        // SendToBack, the caption edit and DeleteSelection then act on.
        Step(A.Paste(A.CopyText()));
        Step(A.SendToBack());
        Step(A.SetProperty(D.Selection(), QStringLiteral("Caption"),
                           TDefValue::FromString(QStringLiteral("Total"))));
        Step(A.DeleteSelection());

        // Value edits and text edits interleave; at every step the text and the tree agree.
        QUndoStack* U = D.UndoStack();
        // Each Step added one command, so Texts holds exactly one entry more than the stack has
        // commands.
        QCOMPARE(U->count(), Texts.size() - 1);
        // Undo walks back from the last edit. After each undo, both the document's text and a
        // fresh write of its tree must equal the text recorded for that point.
        for (int I = Texts.size() - 2; I >= 0; --I) {
            U->undo();
            QCOMPARE(D.Text(), Texts[I]);
            QCOMPARE(TWriter().Write(D.Root()), Texts[I]);
        }
        // Undoing down to the opened state clears the modified flag, and the text again equals the
        // file's bytes.
        QVERIFY(!D.IsModified());
        QCOMPARE(D.Text().toUtf8(), FileBytes(ShippedDefinition(QStringLiteral("report1.qrd"))));
        // Redo replays forward and must rebuild every intermediate text exactly, ending modified.
        for (int I = 1; I < Texts.size(); ++I) {
            U->redo();
            QCOMPARE(D.Text(), Texts[I]);
            QCOMPARE(TWriter().Write(D.Root()), Texts[I]);
        }
        QVERIFY(D.IsModified());
    }

    // Edits that only set values are undone and redone on the same tree (no reading of the definition, no
    // Reloaded for the views), to the exact text of each end, however often.
    void valueEditsUndoOnTheSameTree_data()
    {
        QTest::addColumn<int>("Edit");
        QTest::addColumn<bool>("Values"); // kept as values; else as text (a setter changed more)
        QTest::newRow("a move sets the old boxes back") << int(veMove) << true;
        QTest::newRow("a resize sets the old boxes back") << int(veResize) << true;
        QTest::newRow("an alignment sets the old boxes back") << int(veAlign) << true;
        QTest::newRow("arrow-key steps merged undo as one") << int(veKeySteps) << true;
        QTest::newRow("a caption of an auto-sized label takes its width back too") << int(veCaption) << true;
        QTest::newRow("a font style that lets go of the parent font is kept as text")
            << int(veFontOfTwo) << false;
        QTest::newRow("a rename gives the old name back") << int(veRename) << true;
        QTest::newRow("a reference cleared names its component again") << int(veReference) << true;
    }
    // Values true means every command on the stack is a TPropertyCommand. False means at least one
    // is some other command, and the reload and identity checks at the end are skipped.
    void valueEditsUndoOnTheSameTree()
    {
        QFETCH(int, Edit);
        QFETCH(bool, Values);
        TDesignDocument D;
        D.Open(ShippedDefinition(QStringLiteral("report1.qrd")));
        TDesignActions A(&D);
        const QString Before = D.Text();
        TComponent* Label = D.FindByName(QStringLiteral("QRLabel1"));
        TComponent* Field = D.FindByName(QStringLiteral("QRDBText1"));
        // Both controls are selected before the edit, so the undo checks can confirm that this
        // selection (last item QRDBText1) is restored.
        D.SetSelection({Label, Field});
        bool Done = false;
        switch (Edit) {
        case veMove:
            Done = A.MoveBy(12.5L, -3);
            break;
        case veResize:
            Done = A.ResizeBy(40, 7.25L);
            break;
        case veAlign:
            Done = A.Align(TDesignActions::AlignCentresHorizontally);
            break;
        case veKeySteps:
            // Two merged moves followed by a resize step: moves and resizes do not merge with each
            // other, so two commands result.
            Done = A.MoveBy(10, 0, true) && A.MoveBy(0, 10, true) && A.ResizeBy(10, 0, true);
            break;
        case veCaption:
            Done = A.SetProperty({Label}, QStringLiteral("Caption"),
                                 TDefValue::FromString(QStringLiteral("A much longer heading than before")));
            break;
        case veFontOfTwo:
            Done = A.SetProperty(D.Selection(), QStringLiteral("Font.Style"),
                                 TDefValue::FromSet({QStringLiteral("fsItalic"), QStringLiteral("fsBold")}));
            break;
        case veRename:
            Done = A.SetProperty({Label}, QStringLiteral("Name"),
                                 TDefValue::FromString(QStringLiteral("Heading")));
            break;
        case veReference:
            // An empty identifier clears the DataSet reference, and undo must name the component
            // again.
            Done = A.SetProperty({Field}, QStringLiteral("DataSet"), TDefValue::FromIdent(QString()));
            break;
        }
        QVERIFY(Done);
        const QString After = D.Text();
        QVERIFY(After != Before);
        QUndoStack* U = D.UndoStack();
        QCOMPARE(U->count(), Edit == veKeySteps ? 2 : 1); // the resize steps are an edit of their own
        // Each command's type must agree with the row's Values flag.
        for (int I = 0; I < U->count(); ++I)
            QCOMPARE(dynamic_cast<const TPropertyCommand*>(U->command(I)) != nullptr, Values);
        // The spy is created after the edit, so it counts only reloads caused by undo and redo.
        QSignalSpy Reloads(&D, &TDesignDocument::Reloaded);
        // Two full rounds show that undo and redo repeat to the same texts, not just once.
        for (int Round = 0; Round < 2; ++Round) {
            while (U->canUndo())
                U->undo();
            QCOMPARE(D.Text(), Before);
            QCOMPARE(TWriter().Write(D.Root()), Before);
            // Undo restores the two-control selection that was in place before the edit.
            QCOMPARE(D.Selection().size(), 2);
            QCOMPARE(D.Selection().last()->Name(), QStringLiteral("QRDBText1"));
            while (U->canRedo())
                U->redo();
            QCOMPARE(D.Text(), After);
            QCOMPARE(TWriter().Write(D.Root()), After);
        }
        // Only value edits are checked for no Reloaded signal and an unchanged object.
        if (!Values)
            return;
        QCOMPARE(Reloads.count(), 0);
        // The same object survives every round, so the tree was not replaced.
        QCOMPARE(D.FindByName(QStringLiteral("QRDBText1")), Field);
    }

    void keyboardStepsMergeIntoOneEdit()
    {
        TDesignDocument D;
        D.Open(ShippedDefinition(QStringLiteral("report1.qrd")));
        TDesignActions A(&D);
        const QString Before = D.Text();
        D.Select(D.FindByName(QStringLiteral("QRLabel1")));
        // Five arrow-key steps of 10 merge into one command.
        for (int I = 0; I < 5; ++I)
            QVERIFY(A.MoveBy(10, 0, true));
        QCOMPARE(D.UndoStack()->count(), 1);
        // Left starts at 740.8333… and five steps of 10 add 50.
        QCOMPARE(TControlGeometry::Bounds(Named<TQRPrintable>(D, QStringLiteral("QRLabel1"))).Left,
                 740.8333333333333333L + 50);
        // One undo reverts all five steps at once.
        D.UndoStack()->undo();
        QCOMPARE(D.Text(), Before);
    }

    void titleStateFollowsTheUndoStack()
    {
        TDesignDocument D;
        D.Open(ShippedDefinition(QStringLiteral("report2.qrd")));
        TDesignActions A(&D);
        // ModifiedChanged fires once on the move and once on the undo back to the clean state, two
        // in total.
        QSignalSpy Modified(&D, &TDesignDocument::ModifiedChanged);
        D.Select(D.FindByName(QStringLiteral("QRLabel1")));
        QVERIFY(A.MoveBy(0, 10));
        QVERIFY(D.IsModified());
        D.UndoStack()->undo();
        QVERIFY(!D.IsModified());
        QCOMPARE(Modified.count(), 2);
        // Back at the clean state, the display name is the bare file name.
        QCOMPARE(D.DisplayName(), QStringLiteral("report2.qrd"));
    }

    // A save that cannot complete leaves the file it would replace whole, and says which file failed.
    void saveIsAtomic()
    {
        QTemporaryDir Dir;
        const QString Target = Dir.filePath(QStringLiteral("report.qrd"));
        // The test works on a copy in a temporary directory, so the shipped file is never touched.
        QFile::copy(ShippedDefinition(QStringLiteral("report1.qrd")), Target);
        // The copy is made writable by its owner whatever the source's permissions, so the final
        // save can replace it.
        QFile::setPermissions(Target, QFile::ReadOwner | QFile::WriteOwner);
        TDesignDocument D;
        D.Open(Target);
        TDesignActions A(&D);
        D.Select(D.FindByName(QStringLiteral("QRLabel1")));
        QVERIFY(A.MoveBy(0, 10));
        // The directory loses write permission while the file itself stays writable. The save is
        // still expected to fail, and nothing can be created or renamed in that directory.
        QFile::setPermissions(Dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        bool Failed = false;
        try {
            D.Save();
        } catch (const EPlatformError& E) {
            Failed = true;
            // The error must name the file that failed.
            QVERIFY2(E.Message().contains(QStringLiteral("report.qrd")), qPrintable(E.Message()));
        }
        // Permissions are restored before any check that could end the slot early, so the
        // temporary directory can still be removed.
        QFile::setPermissions(Dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (geteuid() != 0) // root writes anywhere
            QVERIFY(Failed);
        // A failed save left the target byte for byte as it was and kept the document modified.
        if (Failed) {
            QCOMPARE(FileBytes(Target), FileBytes(ShippedDefinition(QStringLiteral("report1.qrd"))));
            QVERIFY(D.IsModified());
        }
        // With the directory writable again, the save succeeds, writes exactly the document's text
        // and leaves no other file beside the target.
        D.Save();
        QCOMPARE(FileBytes(Target), D.Text().toUtf8());
        QCOMPARE(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.qrd")});
        QVERIFY(!D.IsModified());
    }

    void pasteDefinitionText_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Error");     // empty: pasted
        QTest::addColumn<QStringList>("Added"); // the names the pasted components get
        QTest::newRow("a hand-written label becomes a control on the band")
            << QStringLiteral("object Greeting: TQRLabel\n  Caption = 'Hello'\n  Left = 40\nend\n")
            << QString() << QStringList{QStringLiteral("Greeting")};
        // QRLabel1 already exists, so the pasted label gets the next free name, QRLabel2.
        QTest::newRow("a taken name is replaced by a new one")
            << QStringLiteral("object QRLabel1: TQRLabel\n  Caption = 'Again'\nend") << QString()
            << QStringList{QStringLiteral("QRLabel2")};
        QTest::newRow("references name components of the definition")
            << QStringLiteral("object Amount: TQRDBText\n  DataSet = Table1\n  DataField = 'MONEY'\nend\n"
                              "object Remark: TQRDBText\n  DataSet = Table1\n  DataField = 'MARK'\nend")
            << QString() << QStringList{QStringLiteral("Amount"), QStringLiteral("Remark")};
        QTest::newRow("a band goes onto the report")
            << QStringLiteral("object Totals: TQRBand\n  BandType = rbSummary\nend") << QString()
            << QStringList{QStringLiteral("Totals")};
        QTest::newRow("a syntax error names the clipboard line and column")
            << QStringLiteral("object Broken: TQRLabel\n  Caption = 'open\nend")
            << QStringLiteral("clipboard:2:13:") << QStringList{};
        QTest::newRow("a missing end is named as such")
            << QStringLiteral("object Broken: TQRLabel\n  Caption = 'x'\n")
            << QStringLiteral("an 'end' is missing") << QStringList{};
        // AutoSize takes a boolean, so the integer 12 is refused at its own line, 3.
        QTest::newRow("a value of the wrong kind is refused at its line")
            << QStringLiteral("object Bad: TQRLabel\n  Caption = 'x'\n  AutoSize = 12\nend")
            << QStringLiteral("clipboard:3:") << QStringList{};
        QTest::newRow("an unknown class is refused")
            << QStringLiteral("object X: TNoSuchControl\nend")
            << QStringLiteral("unknown class 'TNoSuchControl'") << QStringList{};
        QTest::newRow("a reference to a missing component is refused")
            << QStringLiteral("object Y: TQRDBText\n  DataSet = NoTable\nend") << QStringLiteral("NoTable")
            << QStringList{};
        QTest::newRow("plain text that is no definition is refused")
            << QStringLiteral("Hello world") << QStringLiteral("clipboard:") << QStringList{};
        QTest::newRow("a window cannot be pasted into a report")
            << QStringLiteral("object F: TForm2\nend") << QStringLiteral("cannot be pasted") << QStringList{};
    }
    void pasteDefinitionText()
    {
        QFETCH(QString, Text);
        QFETCH(QString, Error);
        QFETCH(QStringList, Added);
        TDesignDocument D;
        D.Open(ShippedDefinition(QStringLiteral("report1.qrd")));
        TDesignActions A(&D);
        // With DetailBand1 selected, pasted controls go onto that band and pasted bands go onto
        // the report.
        D.Select(D.FindByName(QStringLiteral("DetailBand1")));
        const QString Before = D.Text();
        QString Why;
        const bool Pasted = A.Paste(Text, &Why);
        // A refused paste leaves both the text and the undo stack untouched and explains itself in
        // Why.
        if (!Error.isEmpty()) {
            QVERIFY(!Pasted);
            QVERIFY2(Why.contains(Error), qPrintable(Why));
            QCOMPARE(D.Text(), Before);
            QCOMPARE(D.UndoStack()->count(), 0);
            return;
        }
        QVERIFY2(Pasted, qPrintable(Why));
        // The pasted components become the selection, in pasted order and under their final names.
        QStringList Selected;
        for (TComponent* C : D.Selection())
            Selected << C->Name();
        QCOMPARE(Selected, Added);
        for (const QString& Name : Added) {
            TComponent* C = D.FindByName(Name);
            QVERIFY(C);
            // Each pasted printable must sit on the selected band. Anything else must be one of
            // the report's bands.
            if (auto* P = qobject_cast<TQRPrintable*>(C))
                QCOMPARE(P->ParentBand(), Named<TQRCustomBand>(D, QStringLiteral("DetailBand1")));
            else
                QVERIFY(D.Report()->BandList().contains(qobject_cast<TQRCustomBand*>(C)));
        }
        // The whole paste is one undo step.
        D.UndoStack()->undo();
        QCOMPARE(D.Text(), Before);
    }

    // Pasted components that get new names (theirs are taken) keep referring to each other: the pasted child
    // band follows the pasted band, not the one it was copied from; references to components not pasted
    // keep naming those.
    void pastedReferencesFollowRenamedComponents()
    {
        TDesignDocument D;
        D.Open(ShippedDefinition(QStringLiteral("report1.qrd")));
        TDesignActions A(&D);
        D.Select(D.FindByName(QStringLiteral("DetailBand1")));
        const QString Before = D.Text();
        QString Why;
        // All three names are already taken. ParentBand is written in lower case, yet it must
        // still resolve to the pasted band.
        QVERIFY2(A.Paste(QStringLiteral("object DetailBand1: TQRBand\n  BandType = rbSummary\nend\n"
                                        "object Notes: TQRChildBand\n  ParentBand = detailband1\nend\n"
                                        "object QRDBText1: TQRDBText\n  DataSet = Table1\n"
                                        "  DataField = 'MONEY'\nend\n"),
                         &Why),
                 qPrintable(Why));
        QStringList Selected;
        for (TComponent* C : D.Selection())
            Selected << C->Name();
        // DetailBand1 becomes QRBand1 and QRDBText1 becomes QRDBText2. Notes was free and keeps
        // its name.
        QCOMPARE(Selected, (QStringList{QStringLiteral("QRBand1"), QStringLiteral("Notes"),
                                        QStringLiteral("QRDBText2")}));
        // The child band's ParentBand follows the rename to QRBand1 instead of naming the existing
        // DetailBand1.
        QCOMPARE(
            TPropertyCommand::Value(D.FindByName(QStringLiteral("Notes")), QStringLiteral("ParentBand")).Text,
            QStringLiteral("QRBand1"));
        // Table1 was not pasted, so the reference keeps naming the report's own Table1.
        QCOMPARE(TPropertyCommand::Value(D.FindByName(QStringLiteral("QRDBText2")), QStringLiteral("DataSet"))
                     .Text,
                 QStringLiteral("Table1"));
        QCOMPARE(
            TPropertyCommand::Value(D.FindByName(QStringLiteral("QRDBText2")), QStringLiteral("DataField"))
                .Text,
            QStringLiteral("MONEY"));
        D.UndoStack()->undo();
        QCOMPARE(D.Text(), Before);
    }

    // What is copied reads back as the same control: the text a user sees in an editor.
    void copiedTextIsTheControlsDefinition()
    {
        TDesignDocument D;
        D.Open(ShippedDefinition(QStringLiteral("report1.qrd")));
        TDesignActions A(&D);
        D.Select(D.FindByName(QStringLiteral("QRDBText1")));
        // The copied text is the control's object block as the definition writes it, from the
        // object line to the closing end and newline.
        const QString Text = A.CopyText();
        QVERIFY(Text.startsWith(QStringLiteral("object QRDBText1: TQRDBText\n  Left = 16\n")));
        QVERIFY(Text.contains(QStringLiteral("\n  DataSet = Table1\n")));
        QVERIFY(Text.endsWith(QStringLiteral("\nend\n")));
    }

    void refusedValuesChangeNothing_data()
    {
        QTest::addColumn<QString>("Component");
        QTest::addColumn<QString>("Path");
        QTest::addColumn<QString>("Value");
        QTest::addColumn<QString>("Message");
        // The test first links PageHeaderBand1 to DetailBand1, so linking DetailBand1 back closes
        // a circle.
        QTest::newRow("a band linked to itself in a circle")
            << QStringLiteral("DetailBand1") << QStringLiteral("LinkBand")
            << QStringLiteral("PageHeaderBand1") << QStringLiteral("Circular linking not allowed");
        QTest::newRow("a name already taken")
            << QStringLiteral("QRLabel1") << QStringLiteral("Name") << QStringLiteral("QRDBText1")
            << QStringLiteral("exists already");
        QTest::newRow("a name that is no identifier")
            << QStringLiteral("QRLabel1") << QStringLiteral("Name") << QStringLiteral("1abc")
            << QStringLiteral("not a valid");
        // DataSet accepts only datasets, so a label is refused.
        QTest::newRow("a reference of the wrong class")
            << QStringLiteral("QRDBText1") << QStringLiteral("DataSet") << QStringLiteral("QRLabel1")
            << QStringLiteral("is not a");
    }
    void refusedValuesChangeNothing()
    {
        QFETCH(QString, Component);
        QFETCH(QString, Path);
        QFETCH(QString, Value);
        QFETCH(QString, Message);
        TDesignDocument D;
        D.Open(ShippedDefinition(QStringLiteral("report1.qrd")));
        TDesignActions A(&D);
        // The first link of the circle is made here as an ordinary accepted edit, before Before
        // and Steps are taken.
        if (Path == QLatin1String("LinkBand"))
            QVERIFY(A.SetProperty({D.FindByName(QStringLiteral("PageHeaderBand1"))}, Path,
                                  TDefValue::FromIdent(Component)));
        const QString Before = D.Text();
        const int Steps = D.UndoStack()->count();
        QSignalSpy Refused(&D, &TDesignDocument::Refused);
        QString Why;
        // Name takes a string value; the other paths take identifiers.
        QVERIFY(!A.SetProperty({D.FindByName(Component)}, Path,
                               Path == QLatin1String("Name") ? TDefValue::FromString(Value)
                                                             : TDefValue::FromIdent(Value),
                               &Why));
        QVERIFY2(Why.contains(Message), qPrintable(Why));
        // The document emits Refused exactly once for the refused value.
        QCOMPARE(Refused.count(), 1);
        QCOMPARE(D.Text(), Before);
        QCOMPARE(D.UndoStack()->count(), Steps);
    }

    void alignAndSizeToTheFirstSelected_data()
    {
        QTest::addColumn<int>("How");          // TDesignActions::TAlign, or -1 same width, -2 same height
        QTest::addColumn<QString>("Expected"); // the second control's box: left top width height
        // QRLabel1 (the reference): 740.83 21.17 105.83 44.98; the pasted copy stands at 100 50 200 80.
        QTest::newRow("lefts") << int(TDesignActions::AlignLefts) << "740.833 50 200 80";
        // Right edges meet: 740.833 + 105.833 - 200 = 646.667.
        QTest::newRow("rights") << int(TDesignActions::AlignRights) << "646.667 50 200 80";
        QTest::newRow("tops") << int(TDesignActions::AlignTops) << "100 21.1667 200 80";
        // Bottoms meet: 21.1667 + 44.9792 - 80 = -13.8542, a negative Top that is kept as
        // computed.
        QTest::newRow("bottoms") << int(TDesignActions::AlignBottoms) << "100 -13.8542 200 80";
        // Centres meet across: 740.833 + 105.833/2 - 200/2 = 693.75.
        QTest::newRow("centres across")
            << int(TDesignActions::AlignCentresHorizontally) << "693.75 50 200 80";
        // Centres meet down: 21.1667 + 44.9792/2 - 80/2 = 3.65625.
        QTest::newRow("centres down") << int(TDesignActions::AlignCentresVertically) << "100 3.65625 200 80";
        QTest::newRow("same width") << -1 << "100 50 105.833 80";
        QTest::newRow("same height") << -2 << "100 50 200 44.9792";
    }
    void alignAndSizeToTheFirstSelected()
    {
        QFETCH(int, How);
        QFETCH(QString, Expected);
        TDesignDocument D;
        D.Open(ShippedDefinition(QStringLiteral("report1.qrd")));
        TDesignActions A(&D);
        D.Select(D.FindByName(QStringLiteral("PageHeaderBand1")));
        // Going by the box stated above, Size.Values lists height, left, top and width, so 80,
        // 100, 50, 200 give the box 100 50 200 80.
        QVERIFY(A.Paste(QStringLiteral(
            "object Other: TQRShape\n  Size.Values = (\n    80\n    100\n    50\n    200)\nend")));
        // QRLabel1 comes first in the selection, so it is the reference the other control is
        // aligned or sized to.
        D.SetSelection({D.FindByName(QStringLiteral("QRLabel1")), D.FindByName(QStringLiteral("Other"))});
        const TNativeRect Reference =
            TControlGeometry::Bounds(Named<TQRPrintable>(D, QStringLiteral("QRLabel1")));
        // A non-negative How is a TAlign value; -1 and -2 choose same width and same height.
        QVERIFY(How >= 0 ? A.Align(TDesignActions::TAlign(How)) : A.SameSize(How == -1, How == -2));
        const TNativeRect R = TControlGeometry::Bounds(Named<TQRPrintable>(D, QStringLiteral("Other")));
        // Printing to six significant digits keeps the comparison free of long double rounding.
        QCOMPARE(QStringLiteral("%1 %2 %3 %4")
                     .arg(double(R.Left), 0, 'g', 6)
                     .arg(double(R.Top), 0, 'g', 6)
                     .arg(double(R.Width), 0, 'g', 6)
                     .arg(double(R.Height), 0, 'g', 6),
                 Expected);
        // The reference control does not move.
        QCOMPARE(TControlGeometry::Bounds(Named<TQRPrintable>(D, QStringLiteral("QRLabel1"))), Reference);
        D.UndoStack()->undo();
        QCOMPARE(TControlGeometry::Bounds(Named<TQRPrintable>(D, QStringLiteral("Other"))).Left, 100.0L);
    }

    void bringToFrontAndSendToBackChangeThePrintOrder()
    {
        TDesignDocument D;
        D.Open(ShippedDefinition(QStringLiteral("report1.qrd")));
        TDesignActions A(&D);
        D.Select(D.FindByName(QStringLiteral("DetailBand1")));
        // The pasted shapes join DetailBand1 after its existing QRDBText1.
        QVERIFY(A.Paste(QStringLiteral("object Back: TQRShape\nend\nobject Front: TQRShape\nend")));
        // ChildPrintables gives the band's controls in print order, joined by spaces.
        const auto Order = [&D] {
            QStringList N;
            for (TQRPrintable* P : Named<TQRCustomBand>(D, QStringLiteral("DetailBand1"))->ChildPrintables())
                N << P->Name();
            return N.join(QLatin1Char(' '));
        };
        QCOMPARE(Order(), QStringLiteral("QRDBText1 Back Front"));
        D.Select(D.FindByName(QStringLiteral("QRDBText1")));
        // Bring to front moves the control to the end of the print order.
        QVERIFY(A.BringToFront());
        QCOMPARE(Order(), QStringLiteral("Back Front QRDBText1"));
        D.Select(D.FindByName(QStringLiteral("Front")));
        // Send to back moves the control to the start.
        QVERIFY(A.SendToBack());
        QCOMPARE(Order(), QStringLiteral("Front Back QRDBText1"));
        // The moved control stays selected.
        QCOMPARE(D.Selection().value(0)->Name(), QStringLiteral("Front"));
        D.UndoStack()->undo();
        D.UndoStack()->undo();
        QCOMPARE(Order(), QStringLiteral("QRDBText1 Back Front"));
    }

    void expressionsAreCheckedWhereTheFaultIs_data()
    {
        QTest::addColumn<QString>("Expression");
        QTest::addColumn<QString>("Message"); // empty: fine
        // Position is the zero-based index of the fault, or -1 when there is none.
        QTest::addColumn<int>("Position");
        QTest::newRow("a sound expression") << "SUM(1) + 2"
                                            << "" << -1;
        // NOFUNC starts at index 4 of "1 + NOFUNC(2)".
        QTest::newRow("an unknown function") << "1 + NOFUNC(2)"
                                             << "NOFUNC" << 4;
        // The bracket is missed at index 6, just past the end of "(1 + 2".
        QTest::newRow("a missing bracket at the end") << "(1 + 2"
                                                      << "Missing )" << 6;
        QTest::newRow("a bad number where it stands") << "2 * 12x"
                                                      << "Illegal character" << 4;
        // A type fault is charged to the start of the expression, index 0.
        QTest::newRow("strings do not multiply") << "'a' * 2"
                                                 << "Cannot multiply" << 0;
    }
    void expressionsAreCheckedWhereTheFaultIs()
    {
        QFETCH(QString, Expression);
        QFETCH(QString, Message);
        QFETCH(int, Position);
        // TExpressionCheck::Check runs without the dialog, and the editor below must report the
        // same fault.
        const TExpressionCheck C = TExpressionCheck::Check(Expression);
        if (Message.isEmpty()) {
            QVERIFY2(C.Message.isEmpty(), qPrintable(C.Message));
            return;
        }
        QVERIFY2(C.Message.contains(Message, Qt::CaseInsensitive), qPrintable(C.Message));
        QCOMPARE(C.Position, Position);
        // The dialog says the same, live, as the text changes.
        TExpressionEditor Editor(QStringLiteral("Test"), QStringLiteral("1"),
                                 {QStringLiteral("Table1.MONEY")}, nullptr);
        QCOMPARE(Editor.CheckText(), QStringLiteral("OK"));
        Editor.SetExpression(Expression);
        // The dialog counts characters from 1, so Position 4 reads "at character 5".
        QVERIFY(Editor.CheckText().contains(QStringLiteral("at character %1").arg(Position + 1)));
        QVERIFY(Editor.Functions()->count() >= 21);
        QCOMPARE(Editor.Fields()->count(), 1);
    }

    // Bands from the palette take their place in the print order whatever order they are added in.
    void addedBandsKeepThePrintOrder()
    {
        TDesignDocument D;
        D.Open(ShippedDefinition(QStringLiteral("report1.qrd")));
        TDesignActions A(&D);
        // The bands are added out of print order on purpose: page footer first, column header
        // last.
        for (TQRBandType T : {rbPageFooter, rbSummary, rbTitle, rbColumnHeader})
            QVERIFY(A.Add(TPaletteItems::FromKey(QStringLiteral("band:%1").arg(int(T)))));
        QStringList Order;
        for (TQRCustomBand* B : D.Report()->BandList())
            Order << B->Name();
        // Each new band is placed by its type rather than appended, and named after that type.
        QCOMPARE(Order, (QStringList{QStringLiteral("PageHeaderBand1"), QStringLiteral("TitleBand1"),
                                     QStringLiteral("ColumnHeaderBand1"), QStringLiteral("DetailBand1"),
                                     QStringLiteral("SummaryBand1"), QStringLiteral("PageFooterBand1")}));
        // Stacked in that order on the page.
        int Y = -1;
        // Y starts at -1 so a band at Top 0 passes; each later band must lie strictly lower than
        // the one before.
        for (TQRCustomBand* B : D.Report()->BandList()) {
            QVERIFY(B->Top() > Y);
            Y = B->Top();
        }
    }
};

} // namespace folio

QTEST_MAIN(folio::TestDocument)
#include "test_document.moc"
