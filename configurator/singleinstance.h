#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One ZINTOprog per user: the first one listens on a local socket; a later
// one hands its set-up file (or an empty line) to the first and ends, and the
// first comes to the front.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // name: the socket's file name in the user's runtime folder.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);

    // True when another instance took the file; this one should end then.
    bool handOver(const QString &file);
    // Becomes the instance that later ones hand over to.
    bool listen();

signals:
    void handedOver(const QString &file);

private:
    void accept();

    QString socketPath;
    QLocalServer *server = nullptr;
};
