#include "codegen.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace {

// Writes the number boxes and unpack objects of the used connectors in two
// rows at y = upperRow and upperRow + 40, fed from the outlets of the route
// object routeObject; the first of them becomes object firstObject. Returns
// the connect records, which belong after all objects.
QStringList writeValueObjects(QTextStream &out, const QVarLengthArray<Module, 256> &moduleList, int upperRow,
                              int routeObject, int firstObject)
{
    const int lowerRow = upperRow + 40;
    QStringList connections;
    int upper = 0;
    int lower = 0;
    int k = firstObject;
    for (int j = 0; j < moduleList.size(); ++j) {
        const int n = moduleList[j].channels.size();
        connections << QStringLiteral("#X connect %1 %2 %3 0;\n").arg(routeObject).arg(j).arg(k);
        if (n == 1) {
            out << "#X floatatom " << upper + 20 << ' ' << upperRow << " 5 0 0 0 - - -;\n";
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
            out << "#X floatatom " << lower + 20 << ' ' << lowerRow << " 5 0 0 0 - - -;\n";
            connections << QStringLiteral("#X connect %1 %2 %3 0;\n").arg(k).arg(i).arg(k + i + 1);
            lower += 60;
        }
        k += n + 1;
    }
    return connections;
}

} // namespace

int Codegen::makePdFile(int port, QFile *file)
{
    QVarLengthArray<int, 256> connectorList;
    QVarLengthArray<Module, 256> moduleList;
    getConnectorsAndModules(&connectorList, &moduleList);

    QTextStream out(file);
    out << "#N canvas 0 22 450 300 10;\n";
    out << "#X obj 20 20 dumpOSC " << port << ";\n";
    out << "#X obj 20 60 OSCroute /zinto;\n";
    out << "#X obj 20 100 OSCroute ";
    for (int j = 0; j < connectorList.size(); ++j)
        out << '/' << getConnectorName(connectorList[j], moduleList[j].shortname) << ' ';
    out << ";\n";
    for (const QString &connection : writeValueObjects(out, moduleList, 140, 2, 3))
        out << connection;
    out << "#X connect 0 0 1 0;\n";
    out << "#X connect 1 0 2 0;\n";
    return 0;
}

// The same receiver from objects built into Pd 0.51 and later. [oscparse]
// turns "/zinto/A0-Sound 0.5" into the list "zinto A0-Sound 0.5"; after
// [list trim] each [route] strips one word. The second [route] sends a
// connector's values on as a list (a single float for one value), so
// one-value connectors feed a number box and the others an [unpack].
int Codegen::makePdVanillaFile(int port, QFile *file)
{
    QVarLengthArray<int, 256> connectorList;
    QVarLengthArray<Module, 256> moduleList;
    getConnectorsAndModules(&connectorList, &moduleList);

    QTextStream out(file);
    out << "#N canvas 0 22 450 340 10;\n";
    out << "#X obj 20 20 netreceive -u -b " << port << ";\n";
    out << "#X obj 20 60 oscparse;\n";
    out << "#X obj 20 100 list trim;\n";
    out << "#X obj 20 140 route zinto;\n";
    out << "#X obj 20 180 route";
    for (int j = 0; j < connectorList.size(); ++j)
        out << ' ' << getConnectorName(connectorList[j], moduleList[j].shortname);
    out << ";\n";
    for (const QString &connection : writeValueObjects(out, moduleList, 220, 4, 5))
        out << connection;
    out << "#X connect 0 0 1 0;\n";
    out << "#X connect 1 0 2 0;\n";
    out << "#X connect 2 0 3 0;\n";
    out << "#X connect 3 0 4 0;\n";
    return 0;
}
