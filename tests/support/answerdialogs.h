#pragma once
// Answers modal dialogs from tests: the dialog opens inside the code under test, so the answer runs from a
// timer once the dialog's own event loop turns.

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace folio::test {

// Runs Answer on the next modal dialog of class T that opens (once the event loop turns).
template <typename T> void AnswerNext(std::function<void(T*)> Answer)
{
    auto* Timer = new QTimer;
    Timer->setInterval(10);
    QObject::connect(Timer, &QTimer::timeout, [Timer, Answer] {
        if (auto* W = qobject_cast<T*>(QApplication::activeModalWidget()); W && W->isVisible()) {
            Timer->stop();
            Timer->deleteLater();
            const QPointer<QDialog> Dialog = qobject_cast<QDialog*>(W);
            Answer(W);
            // An answer cut short by a failed check must not leave the dialog waiting for a user.
            if (Dialog && Dialog->isVisible())
                Dialog->reject();
        }
    });
    Timer->start();
}

// Chooses Path in a file dialog. The name goes into the name box directly: selectFile leaves the box alone
// while it has the focus, and the dialog would then answer with its folder.
inline void PickFile(QFileDialog* Dlg, const QString& Path)
{
    Dlg->selectFile(Path);
    if (auto* Name = Dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        Name->setText(QFileInfo(Path).absoluteFilePath());
}

} // namespace folio::test
