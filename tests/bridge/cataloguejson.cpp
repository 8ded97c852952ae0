// Prints the board library's catalogue as JSON, for tests written in other
// languages that check what the bridge says of each module:
//   [{"name": ..., "kind": ..., "shortname": ..., "channels": [{"name", "unit", "low", "high"}]}]
#include "catalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>

int main()
{
    QJsonArray modules;
    for (const zintoboard::Module &module : zintoboard::catalogue()) {
        QJsonArray channels;
        for (const zintoboard::Channel &c : module.channels)
            channels.append(QJsonObject{{"name", QString::fromStdString(c.name)},
                                        {"unit", QString::fromStdString(c.unit)},
                                        {"low", c.low},
                                        {"high", c.high}});
        modules.append(QJsonObject{{"name", QString::fromStdString(module.name)},
                                   {"kind", zintoboard::kindName(module.kind)},
                                   {"shortname", QString::fromStdString(module.shortname)},
                                   {"channels", channels}});
    }
    std::cout << QJsonDocument(modules).toJson().toStdString();
    return 0;
}
