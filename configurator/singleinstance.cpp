#include "singleinstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent),
      socketPath(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') + name)
{
}

bool SingleInstance::handOver(const QString &file)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(file.toUtf8() + '\n');
    return socket.waitForBytesWritten(1000);
}

bool SingleInstance::listen()
{
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by an instance that crashed answers no one: remove it.
    QLocalServer::removeServer(socketPath);
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return server->listen(socketPath);
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The window may answer the file with a dialog, whose event loop
        // would delete the socket under this slot: the socket is done with
        // first, and the file is handed on from the event loop.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QString file = QString::fromUtf8(socket->readLine()).chopped(1);
            socket->disconnectFromServer();
            QMetaObject::invokeMethod(this, [this, file] { emit handedOver(file); }, Qt::QueuedConnection);
        });
    }
}
