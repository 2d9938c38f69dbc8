// The program entry: a placeholder window until the main window arrives.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Pyrolux");
    QLabel window("Pyrolux");
    window.setWindowTitle("Pyrolux 2020");
    window.resize(1024, 768);
    window.setAlignment(Qt::AlignCenter);
    window.show();
    return QApplication::exec();
}
