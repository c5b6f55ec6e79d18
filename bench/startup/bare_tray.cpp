// The floor for the client's start-up: a bare Qt 6 tray program with what the
// client cannot do without at start, and nothing of the client. It shows a
// tray icon with a menu, connects to HOST PORT and sends one byte.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTcpSocket>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 3) {
        return 2;
    }
    QMenu menu;
    menu.addAction(QStringLiteral("Настройки"));
    menu.addAction(QStringLiteral("Выход"));
    QPixmap picture(32, 32);
    picture.fill(Qt::darkGreen);
    QSystemTrayIcon tray{QIcon(picture)};
    tray.setContextMenu(&menu);
    tray.setToolTip(QStringLiteral("Кормилус"));
    tray.show();
    QTcpSocket socket;
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&socket] { socket.write("$"); });
    socket.connectToHost(QString::fromLocal8Bit(argv[1]), quint16(QByteArray(argv[2]).toUInt()));
    return app.exec();
}
