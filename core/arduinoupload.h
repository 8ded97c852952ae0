#pragma once

#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// The pieces of programming the board through the Arduino IDE's command
// line, which ProgramJob puts together: finding the board and the IDE,
// building the command for bash, the stored IDE path, and the texts the user
// reads along the way.
class ArduinoUpload
{
    Q_DECLARE_TR_FUNCTIONS(ArduinoUpload)

public:
    struct SerialPort
    {
        quint16 vendorId;
        quint16 productId;
        QString portName;
    };

    static bool isLeonardo(const SerialPort &port);
    // The port name of the Leonardo listed last (the last plugged in, as a
    // rule); empty when there is none.
    static QString leonardoPort(const QList<SerialPort> &ports);

    // The "Arduino Path" setting: what the user chose as the IDE; empty
    // when nothing was chosen.
    static QString storedPath();
    // False when the settings store cannot be written (a read-only home):
    // the choice would be forgotten at the end of the run.
    static bool setStoredPath(const QString &path);

    // The IDE's program for what the user chose (the stored path), whether
    // it can be run or not; empty when there is none.
    static QString chosenFile(const QString &path);
    // The same when it can be run; empty otherwise.
    static QString executable(const QString &path);

    // The command line for bash that compiles the sketch in sketchFolder
    // and uploads it to /dev/portName.
    static QString command(const QString &executable, const QString &sketchFolder, const QString &portName);

    static QString duplicateI2cMessage();
    // labels: the connectors whose modules wire pins of the I2C bus.
    static QString sharedPinsMessage(const QStringList &labels);
    static QString noBoardMessage();
    static QString noIdeMessage();
    static QString notExecutableMessage(const QString &file);
    static QString sketchNotWrittenMessage(const QString &folder, const QString &reason);
    static QString startMessage();
    static QString bashFailedMessage(const QString &reason);
    // "done!" for a successful upload, otherwise why it failed.
    static QString endMessage(int exitCode, QProcess::ExitStatus exitStatus);
    static QString cancelledMessage();
};
