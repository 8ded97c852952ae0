#include "supercollidergenerator.h"

#include "oscaddress.h"

#include <QStringList>

namespace {

// The receiver keeps each connector's latest values in ~zinto, keyed by
// address, for user code to read at its own pace, and posts the connectors
// that sent once a second instead of every message: at 100 Hz a post per
// message floods the post window and slows the language down. Running it
// again replaces the previous responders and poster instead of doubling
// them. The whole is one parenthesised block, so one evaluation runs it.
const char receiverTemplate[] =
    "// ZINTO receiver on UDP port %2. ~zinto holds each connector's latest values by address,\n"
    "// for example ~zinto['%3'][0]. The connectors that sent are posted once a\n"
    "// second; ~zintoPost = false stops that.\n"
    "(\n"
    "~zintoPost = true;\n"
    "~zinto = IdentityDictionary.new;\n"
    "~zintoAddresses = [%1];\n"
    "~zintoFresh = IdentitySet.new;\n"
    "~zintoResponders.do(_.free);\n"
    "~zintoResponders = ~zintoAddresses.collect { |address|\n"
    "    OSCFunc({ |msg|\n"
    "        ~zinto[msg[0]] = msg[1..];\n"
    "        ~zintoFresh.add(msg[0]);\n"
    "    }, address, recvPort: %2)\n"
    "};\n"
    "~zintoPoster.stop;\n"
    "~zintoPoster = Routine {\n"
    "    loop {\n"
    "        1.wait;\n"
    "        if (~zintoPost == true) {\n"
    "            ~zintoAddresses.do { |address|\n"
    "                if (~zintoFresh.includes(address)) {\n"
    "                    post(address); post(\" \");\n"
    "                    ~zinto[address].do { |value| post(value); post(\" \") };\n"
    "                    postln(\"\");\n"
    "                };\n"
    "            };\n"
    "        };\n"
    "        ~zintoFresh.clear;\n"
    "    };\n"
    "}.play(SystemClock);\n"
    ");\n";

} // namespace

QString SuperColliderGenerator::text(const BoardSelections &boards, int port)
{
    // A connector name appears once on a board even when it is used twice
    // (the I2C connectors share their label), as one responder serves both.
    QStringList addresses;
    for (const BoardSelection &board : boards) {
        for (const SelectedConnector &used : board.selection) {
            const std::string address =
                zintoboard::oscAddress(used.connectorName().toStdString(), board.board.toStdString());
            const QString quoted = QLatin1Char('\'') + QString::fromStdString(address) + QLatin1Char('\'');
            if (!addresses.contains(quoted))
                addresses << quoted;
        }
    }
    const std::string firstBoard = boards.isEmpty() ? std::string() : boards.first().board.toStdString();
    const QString example =
        QString::fromStdString(zintoboard::oscAddress(zintoboard::connectorName(1, "Sound"), firstBoard));
    return QString::fromLatin1(receiverTemplate)
        .arg(addresses.join(QStringLiteral(", ")), QString::number(port), example);
}
