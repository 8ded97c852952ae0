#include "pdextendedgenerator.h"

#include "oscaddress.h"
#include "pdpatch.h"

QString PdExtendedGenerator::text(const Selection &selection, int port)
{
    QString route = QStringLiteral("OSCroute ");
    for (const SelectedConnector &used : selection)
        route += '/' + used.connectorName() + ' ';
    return PdPatch::text({QStringLiteral("dumpOSC %1").arg(port),
                          QStringLiteral("OSCroute ") + QString::fromStdString(zintoboard::oscRoot()), route},
                         selection);
}
