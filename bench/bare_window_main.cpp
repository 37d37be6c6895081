// The start-up benchmark's baseline: a bare Qt program that opens one window
// of the size given ("bare_window 978 603") and waits to be ended.
#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("bare");
    window.setGeometry(50, 50, argc > 2 ? std::atoi(argv[1]) : 978, argc > 2 ? std::atoi(argv[2]) : 603);
    window.show();
    return QApplication::exec();
}
