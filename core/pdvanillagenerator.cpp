/*
 * Builds the chain of Pd vanilla objects that PdPatch stacks and connects in list order, followed
 * by its own routes made with the function passed in.
 */
#include "pdvanillagenerator.h"

#include "oscaddress.h"
#include "pdpatch.h"

QString PdVanillaGenerator::text(const BoardSelections &boards, int port)
{
    QStringList chain{QStringLiteral("netreceive -u -b %1").arg(port), QStringLiteral("oscparse"),
                      QStringLiteral("list trim")};
    const QString root = QString::fromStdString(zintoboard::oscRoot());
    // A root such as "/zinto" splits into an empty part and "zinto"; the empty one must not become
    // a route.
    for (const QString &part : root.split(QLatin1Char('/')))
        if (!part.isEmpty())
            chain << QStringLiteral("route ") + part;
    return PdPatch::text(chain, boards, [](const QStringList &keys) {
        QString route = QStringLiteral("route");
        for (const QString &key : keys)
            route += ' ' + key;
        return route;
    });
}
