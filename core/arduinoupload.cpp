/*
 * Covers the parts of an upload that need no running process: it recognises the board among the
 * serial ports, turns the stored IDE choice into a program, builds the line for bash and supplies
 * the texts the user reads. The methods are static and share nothing but the settings store; an
 * empty string stands for nothing found. A path goes from storedPath through executable, which
 * asks chosenFile, into command, where it meets the port from leonardoPort. The command method
 * checks neither value, so a caller has to rule out empty ones first.
 */
#include "arduinoupload.h"

#include "boardfacts.h"
#include "sketchfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {

// storedPath and setStoredPath open the store with the same names and key. Changing one of the
// three makes a path saved earlier unreachable.
const char organisation[] = "org.zinto";
const char application[] = "ZINTOprog";
const char pathKey[] = "Arduino Path";

// Double-quoted for bash: inside double quotes only $ ` \ and " still
// mean something, so escaping those hands the text over as one word.
QString shellQuoted(QString text)
{
    // The backslash has to come first. Taken later, it would double the backslashes just put
    // before the other characters: $a would become \$a and then \\$a, which bash expands again.
    for (const char *special : {"\\", "$", "`", "\""})
        text.replace(special, QString("\\") + special);
    return '"' + text + '"';
}

} // namespace

bool ArduinoUpload::isLeonardo(const SerialPort &port)
{
    using namespace zintoboard;
    // Either product number will do, so a board that is sitting in its bootloader is still
    // recognised; the vendor may be any in the list.
    return std::find(usbVendors.begin(), usbVendors.end(), port.vendorId) != usbVendors.end()
           && (port.productId == usbProduct || port.productId == usbBootloaderProduct);
}

QString ArduinoUpload::leonardoPort(const QList<SerialPort> &ports)
{
    QString portName;
    // The loop runs on after a match, so that a later Leonardo replaces an earlier one.
    for (const SerialPort &port : ports)
        if (isLeonardo(port))
            portName = port.portName;
    return portName;
}

QString ArduinoUpload::storedPath()
{
    const QVariant value = QSettings(organisation, application).value(pathKey);
    return value.isNull() ? QString() : value.toString();
}

bool ArduinoUpload::setStoredPath(const QString &path)
{
    QSettings settings(organisation, application);
    settings.setValue(pathKey, path);
    // setValue changes only the copy in memory. sync writes it out, so status can report a failed
    // write before this returns.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// macOS: the chosen Arduino.app holds the IDE inside the bundle. Elsewhere
// the choice is the IDE's executable or the folder that holds `arduino`, and
// with nothing chosen the `arduino` on the PATH.
QString ArduinoUpload::chosenFile(const QString &path)
{
#ifdef Q_OS_MACOS
    const QFileInfo chosen(path);
    // An arduino-cli is a plain program without a bundle around it, so its path is taken as it
    // stands.
    return chosen.fileName() == "arduino-cli" ? path : path + "/Contents/MacOS/Arduino";
#else
    // Tested before the path is looked at as a file or folder; findExecutable itself gives an
    // empty string when the PATH has no such program.
    if (path.isEmpty())
        return QStandardPaths::findExecutable("arduino");
    // A folder /opt/ide becomes /opt/ide/arduino, while a path to a file, or to nothing that
    // exists, passes through unchanged for executable to judge.
    return QFileInfo(path).isDir() ? QDir(path).filePath("arduino") : path;
#endif
}

QString ArduinoUpload::executable(const QString &path)
{
    const QFileInfo ide(chosenFile(path));
    // isFile is needed as well, because folders normally carry the execute permission too.
    return ide.isFile() && ide.isExecutable() ? ide.filePath() : QString();
}

QString ArduinoUpload::command(const QString &executable, const QString &sketchFolder, const QString &portName)
{
    // The port name comes without its folder: ttyACM0 becomes "/dev/ttyACM0", quotes included.
    const QString port = shellQuoted("/dev/" + portName);
    // Arduino IDE 2 has no command line of its own; its users have arduino-cli.
    if (QFileInfo(executable).fileName() == "arduino-cli")
        return shellQuoted(executable) + " compile --fqbn arduino:avr:leonardo --upload --port " + port
               + " --verbose " + shellQuoted(sketchFolder);
    // Debian's packaged IDE builds its AVR core against a C library whose
    // float.h lacks DECIMAL_DIG: without this setting no sketch compiles.
    const QString debianCore = QFileInfo(executable).canonicalFilePath() == "/usr/bin/arduino"
                                   ? " --pref compiler.cpp.extra_flags=-DDECIMAL_DIG=17"
                                   : "";
    // The IDE is given the sketch file itself, where arduino-cli above gets the folder around it.
    // Paths are quoted one by one, so blanks in them do not split the command.
    return shellQuoted(executable) + debianCore + " --board arduino:avr:leonardo --upload " + "--port " + port
           + " --verbose-build " + " --verbose-upload " + shellQuoted(sketchFolder + '/' + SketchFolder::sketchFile());
}

QString ArduinoUpload::duplicateI2cMessage()
{
    return tr("Duplicate I2C modules. Please only attach one sensor module of a kind to the I2C slots.");
}

QString ArduinoUpload::sharedPinsMessage(const QStringList &labels)
{
    // A single arg call fills both places marked %1. Two labels D2 and D3 would read "D2 and D3"
    // in each.
    return tr("Warning: %1 shares pins 2 and 3 with the I2C connectors (SDA and SCL on the Leonardo). The module "
              "on %1 and the I2C modules will disturb each other; please use another digital connector.")
        .arg(labels.join(tr(" and ")));
}

QString ArduinoUpload::noBoardMessage()
{
    return tr("No Arduino Leonardo detected. Please plug it into the USB connector and hit \"Program\" again.");
}

QString ArduinoUpload::noIdeMessage()
{
    return tr("Plesase set path of the Arduino IDE with \"Settings - Arduino Path ...\". ZINTOprog needs a current "
              "version of the Arduino IDE. You can download the Arduino IDE from "
              "https://www.arduino.cc/en/software ");
}

QString ArduinoUpload::notExecutableMessage(const QString &file)
{
    return tr("The Arduino IDE %1 is not executable. Please make it executable (chmod +x) or choose another with "
              "\"Settings - Arduino Path ...\".")
        .arg(QDir::toNativeSeparators(file));
}

QString ArduinoUpload::sketchNotWrittenMessage(const QString &folder, const QString &reason)
{
    // Both texts go in with one call. With two chained calls, a %2 inside the folder's name would
    // be taken for the place of the reason.
    return tr("Error. Could not write the Arduino sketch into the temporary folder %1: %2")
        .arg(QDir::toNativeSeparators(folder), reason);
}

QString ArduinoUpload::startMessage()
{
    return tr("executing...");
}

QString ArduinoUpload::bashFailedMessage(const QString &reason)
{
    return tr("Upload failed: /bin/bash could not be started (%1).").arg(reason);
}

QString ArduinoUpload::endMessage(int exitCode, QProcess::ExitStatus exitStatus)
{
    // Asked first because the exit code means nothing after a crash.
    if (exitStatus == QProcess::CrashExit)
        return tr("Upload failed: the Arduino IDE crashed.");
    if (exitCode != 0)
        return tr("Upload failed: the Arduino IDE exited with code %1.").arg(exitCode);
    return tr("done!");
}

QString ArduinoUpload::cancelledMessage()
{
    return tr("Upload cancelled.");
}
