// folio-app: the desktop program.
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    return App.exec();
}
