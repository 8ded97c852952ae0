#include "codegen.h"

#include <QIODevice>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

namespace {

// A number box 8 characters wide (enough for a GPS time such as 123519 or a
// position such as 4807.04) with its label above it. Pd's labels are single
// words: blanks become "_".
QString numberBox(int x, int y, QString label)
{
    label.replace(' ', '_');
    return QStringLiteral("#X floatatom %1 %2 8 0 0 2 %3 - -;\n").arg(x).arg(y).arg(label.isEmpty() ? "-" : label);
}

// How far a row moves on past an object with this label, in the patch's
// 10-point font.
int advance(int least, const QString &label)
{
    return std::max(least, 7 * int(label.size()) + 10);
}

// Writes a receiver patch: the chain objects one under the other (objects 0
// to chain.size() - 1, each feeding the next; the last routes by connector
// name, one outlet per used connector), then a row of number boxes and
// unpack objects under it and a row of number boxes for the unpack outlets.
// A one-value connector's number box is labelled with its connector name, an
// unpack object has a comment with it (written after all other objects, so
// that it takes no object number before them), and the number boxes under
// an unpack carry the channels' names.
bool writePatch(QIODevice *file, const QStringList &chain, const QVarLengthArray<int, 256> &connectorList,
                const QVarLengthArray<Module, 256> &moduleList)
{
    const int routeObject = chain.size() - 1;
    const int upperRow = 30 + 40 * chain.size();
    const int lowerRow = upperRow + 50;

    QTextStream out(file);
    out << "#N canvas 0 22 450 " << lowerRow + 120 << " 10;\n";
    for (int i = 0; i < chain.size(); ++i)
        out << "#X obj 20 " << 20 + 40 * i << ' ' << chain[i] << ";\n";

    QStringList connections;
    QStringList comments;
    int upper = 0;
    int lower = 0;
    int k = chain.size();
    for (int j = 0; j < moduleList.size(); ++j) {
        const int n = moduleList[j].channels.size();
        const QString name = Codegen::getConnectorName(connectorList[j], moduleList[j].shortname);
        connections << QStringLiteral("#X connect %1 %2 %3 0;\n").arg(routeObject).arg(j).arg(k);
        if (n == 1) {
            out << numberBox(upper + 20, upperRow, name);
            upper += advance(60, name);
            k += 1;
            continue;
        }
        comments << QStringLiteral("#X text %1 %2 %3;\n").arg(upper + 20).arg(upperRow - 20).arg(name);
        out << "#X obj " << upper + 20 << ' ' << upperRow << " unpack";
        for (int i = 0; i < n; ++i)
            out << " 0";
        out << ";\n";
        upper += advance(15 * n + 58, name);
        for (int i = 0; i < n; ++i) {
            const QString channel = moduleList[j].channelNames.value(i);
            out << numberBox(lower + 20, lowerRow, channel);
            connections << QStringLiteral("#X connect %1 %2 %3 0;\n").arg(k).arg(i).arg(k + i + 1);
            lower += advance(60, channel);
        }
        k += n + 1;
    }
    for (const QString &comment : comments)
        out << comment;
    for (const QString &connection : connections)
        out << connection;
    for (int i = 0; i < routeObject; ++i)
        out << "#X connect " << i << " 0 " << i + 1 << " 0;\n";
    out.flush();
    return out.status() == QTextStream::Ok;
}

} // namespace

int Codegen::makePdFile(int port, QIODevice *file)
{
    QVarLengthArray<int, 256> connectorList;
    QVarLengthArray<Module, 256> moduleList;
    getConnectorsAndModules(&connectorList, &moduleList);

    QString route = QStringLiteral("OSCroute ");
    for (int j = 0; j < connectorList.size(); ++j)
        route += '/' + getConnectorName(connectorList[j], moduleList[j].shortname) + ' ';
    return writePatch(file, {QStringLiteral("dumpOSC %1").arg(port), QStringLiteral("OSCroute /zinto"), route},
                      connectorList, moduleList)
               ? 0
               : -1;
}

// The same receiver from objects built into Pd 0.51 and later. [oscparse]
// turns "/zinto/A0-Sound 0.5" into the list "zinto A0-Sound 0.5"; after
// [list trim] each [route] strips one word. The second [route] sends a
// connector's values on as a list (a single float for one value), so
// one-value connectors feed a number box and the others an [unpack].
int Codegen::makePdVanillaFile(int port, QIODevice *file)
{
    QVarLengthArray<int, 256> connectorList;
    QVarLengthArray<Module, 256> moduleList;
    getConnectorsAndModules(&connectorList, &moduleList);

    QString route = QStringLiteral("route");
    for (int j = 0; j < connectorList.size(); ++j)
        route += ' ' + getConnectorName(connectorList[j], moduleList[j].shortname);
    return writePatch(file,
                      {QStringLiteral("netreceive -u -b %1").arg(port), QStringLiteral("oscparse"),
                       QStringLiteral("list trim"), QStringLiteral("route zinto"), route},
                      connectorList, moduleList)
               ? 0
               : -1;
}
