#include "codegen.h"

namespace {

// One responder per connector: prints the message's address and values on
// one line, so that the lines of several sensors can be told apart.
const char responderTemplate[] = "OSCFunc.new({\n"
                                 "    arg msg, time, addr, port;\n"
                                 "    for (0, msg.size - 1, {\n"
                                 "        arg index;\n"
                                 "        post(msg[index]);\n"
                                 "        post(\" \");\n"
                                 "    });\n"
                                 "    postln(\"\");\n"
                                 "}, \"/zinto/%1\", recvPort: %2);\n"
                                 "\n";

} // namespace

QString Codegen::makeSupercollider(int port)
{
    QVarLengthArray<int, 256> connectorList;
    QVarLengthArray<Module, 256> moduleList;
    getConnectorsAndModules(&connectorList, &moduleList);

    const QString responder = QString::fromLatin1(responderTemplate);
    QString code;
    for (int i = 0; i < connectorList.size(); ++i)
        code += responder.arg(getConnectorName(connectorList[i], moduleList[i].shortname), QString::number(port));
    return code;
}
