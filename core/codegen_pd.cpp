#include "codegen.h"

#include <QIODevice>
#include <QStringList>
#include <QTextStream>

namespace {

// Writes a receiver patch: the chain objects one under the other (objects 0
// to chain.size() - 1, each feeding the next; the last routes by connector
// name, one outlet per used connector), then a row of number boxes and
// unpack objects under it and a row of number boxes for the unpack outlets.
// Number boxes are 8 characters wide, enough for a GPS time such as 123519
// or a position such as 4807.04.
bool writePatch(QIODevice *file, const QStringList &chain, const QVarLengthArray<Module, 256> &moduleList)
{
    const int routeObject = chain.size() - 1;
    const int upperRow = 20 + 40 * chain.size();
    const int lowerRow = upperRow + 40;

    QTextStream out(file);
    out << "#N canvas 0 22 450 " << lowerRow + 120 << " 10;\n";
    for (int i = 0; i < chain.size(); ++i)
        out << "#X obj 20 " << 20 + 40 * i << ' ' << chain[i] << ";\n";

    QStringList connections;
    int upper = 0;
    int lower = 0;
    int k = chain.size();
    for (int j = 0; j < moduleList.size(); ++j) {
        const int n = moduleList[j].channels.size();
        connections << QStringLiteral("#X connect %1 %2 %3 0;\n").arg(routeObject).arg(j).arg(k);
        if (n == 1) {
            out << "#X floatatom " << upper + 20 << ' ' << upperRow << " 8 0 0 0 - - -;\n";
            upper += 60;
            k += 1;
            continue;
        }
        out << "#X obj " << upper + 20 << ' ' << upperRow << " unpack";
        for (int i = 0; i < n; ++i)
            out << " 0";
        out << ";\n";
        upper += 15 * n + 58;
        for (int i = 0; i < n; ++i) {
            out << "#X floatatom " << lower + 20 << ' ' << lowerRow << " 8 0 0 0 - - -;\n";
            connections << QStringLiteral("#X connect %1 %2 %3 0;\n").arg(k).arg(i).arg(k + i + 1);
            lower += 60;
        }
        k += n + 1;
    }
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
                      moduleList)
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
                      moduleList)
               ? 0
               : -1;
}
