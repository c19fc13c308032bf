// The reference of the startup figure: an empty Qt window, shown as a program shows its
// first window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Empty Window");
    window.resize(640, 400);
    window.show();
    return QApplication::exec();
}
