#include "pdvanillagenerator.h"

#include "oscaddress.h"
#include "pdpatch.h"

QString PdVanillaGenerator::text(const Selection &selection, int port)
{
    QStringList chain{QStringLiteral("netreceive -u -b %1").arg(port), QStringLiteral("oscparse"),
                      QStringLiteral("list trim")};
    const QString root = QString::fromStdString(zintoboard::oscRoot());
    for (const QString &part : root.split(QLatin1Char('/')))
        if (!part.isEmpty())
            chain << QStringLiteral("route ") + part;
    QString route = QStringLiteral("route");
    for (const SelectedConnector &used : selection)
        route += ' ' + used.connectorName();
    chain << route;
    return PdPatch::text(chain, selection);
}
