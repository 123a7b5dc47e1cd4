// e2e_trayprobe: exits 0 when the display offers a notification area, as the program itself asks.
#include <QApplication>
#include <QSystemTrayIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return QSystemTrayIcon::isSystemTrayAvailable() ? 0 : 1;
}
