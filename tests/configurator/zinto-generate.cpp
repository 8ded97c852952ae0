// zinto-generate: writes everything the configurator generates for one
// selection, for tests that feed it to real programs (the Arduino toolchain,
// SuperCollider, Pd).
//
// Usage:
//   zinto-generate OUTDIR                         every connector "No Device"
//   zinto-generate OUTDIR NAME1 ... NAME16        sixteen assignments in connector
//                                                 order A0-A3, D2-D8, I2C1-I2C4, UART
//   zinto-generate OUTDIR CONNECTOR=NAME ...      e.g. A0="Sound Sensor" D2=Button
//                                                 I2C1="IMU 9DOF" UART=GPS; the rest
//                                                 "No Device"
// CONNECTOR is one of A0..A3, D2..D8, I2C1..I2C4, UART. OUTDIR is created if
// needed and receives, for UDP port 9876:
//   zinto-sketch/          the sketch folder (templates and zinto-sketch.ino)
//   receiver.scd           SuperCollider code
//   receiver.pd            Pd vanilla patch
//   receiver-extended.pd   Pd-extended patch
//   receiver.maxpat        Max patcher
// Exit status 0 on success, 1 when something could not be written, 2 on a
// bad command line.

#include "codegen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

constexpr int port = 9876;

int usage(const QString &problem)
{
    std::fprintf(stderr, "zinto-generate: %s\nusage: zinto-generate OUTDIR [NAME1 ... NAME16 | CONNECTOR=NAME ...]\n",
                 qPrintable(problem));
    return 2;
}

int failed(const QString &what)
{
    std::fprintf(stderr, "zinto-generate: could not write %s\n", qPrintable(what));
    return 1;
}

// The connector's index for "A0", "D2", "I2C1", "UART" and so on; -1 if none.
int connectorIndex(const QString &label)
{
    for (int i = 0; i < Codegen::connectorCount; ++i) {
        if (QStringLiteral("Con") + label == QLatin1String(Codegen::connectors[i].identifier))
            return i;
    }
    return -1;
}

// Fills the slots from the selection arguments; an empty text on success,
// otherwise what is wrong.
QString assign(Codegen &codegen, const QStringList &selection)
{
    for (QString &slot : codegen.assignments)
        slot = QStringLiteral("No Device");
    const bool pairs = !selection.isEmpty() && selection.first().contains(QLatin1Char('='));
    if (!pairs) {
        if (selection.isEmpty())
            return QString();
        if (selection.size() != Codegen::connectorCount)
            return QStringLiteral("give sixteen assignments or CONNECTOR=NAME pairs");
        for (int i = 0; i < Codegen::connectorCount; ++i)
            codegen.assignments[i] = selection[i];
        return QString();
    }
    for (const QString &pair : selection) {
        const int equals = pair.indexOf(QLatin1Char('='));
        const int index = equals < 0 ? -1 : connectorIndex(pair.left(equals));
        if (index < 0)
            return QStringLiteral("not a CONNECTOR=NAME pair: ") + pair;
        codegen.assignments[index] = pair.mid(equals + 1);
    }
    return QString();
}

bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0 && file.flush();
}

bool writePd(const QString &path, Codegen &codegen, int (Codegen::*make)(int, QIODevice *))
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    (codegen.*make)(port, &file);
    return file.flush() && file.error() == QFileDevice::NoError;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return usage(QStringLiteral("no output directory"));
    const QString out = arguments.takeFirst();

    Codegen codegen;
    const QString problem = assign(codegen, arguments);
    if (!problem.isEmpty())
        return usage(problem);

    if (!QDir().mkpath(out))
        return failed(out);
    if (!codegen.generateCode() || !codegen.copySketchTo(out))
        return failed(out + QStringLiteral("/zinto-sketch"));
    const QString dir = out + QLatin1Char('/');
    if (!writeText(dir + "receiver.scd", codegen.makeSupercollider(port)))
        return failed(dir + "receiver.scd");
    if (!writePd(dir + "receiver.pd", codegen, &Codegen::makePdVanillaFile))
        return failed(dir + "receiver.pd");
    if (!writePd(dir + "receiver-extended.pd", codegen, &Codegen::makePdFile))
        return failed(dir + "receiver-extended.pd");
    if (!writeText(dir + "receiver.maxpat", codegen.makePatcher(port)))
        return failed(dir + "receiver.maxpat");
    return 0;
}
