/*
 * Supplies the Pd-extended objects, namely the two that receive and strip the root and a function
 * that writes a route, and leaves placing and connecting them to PdPatch.
 */
#include "pdextendedgenerator.h"

#include "oscaddress.h"
#include "pdpatch.h"

QString PdExtendedGenerator::text(const BoardSelections &boards, int port)
{
    return PdPatch::text({QStringLiteral("dumpOSC %1").arg(port),
                          QStringLiteral("OSCroute ") + QString::fromStdString(zintoboard::oscRoot())},
                         boards, [](const QStringList &keys) {
                             // The keys "left" and "A0-Sound" give "OSCroute /left /A0-Sound ",
                             // one outlet per key in list order.
                             QString route = QStringLiteral("OSCroute ");
                             for (const QString &key : keys)
                                 route += '/' + key + ' ';
                             return route;
                         });
}
