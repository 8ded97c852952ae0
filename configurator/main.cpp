#include "zintowindow.h"

#include <QApplication>

// "ZINTOprog FILE" opens that set-up; without one the last set-up comes back.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ZintoWindow window;
    window.show();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        window.openSetupFile(arguments[1]);
    else
        window.restoreLastSetup();
    return app.exec();
}
