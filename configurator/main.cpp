#include "quitonsignal.h"
#include "singleinstance.h"
#include "setupfiles.h"
#include "standardstreams.h"
#include "zintowindow.h"

#include <QApplication>
#include <QFileInfo>

// "ZINTOprog FILE" opens that set-up; without one the last set-up comes
// back. A second ZINTOprog hands its FILE to the first, which comes to the
// front, and ends.
int main(int argc, char *argv[])
{
    openClosedStandardStreams();
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString file = arguments.size() > 1 ? QFileInfo(arguments[1]).absoluteFilePath() : QString();
    SingleInstance instance(QStringLiteral("ZINTOprog.socket"));
    if (instance.handOver(file))
        return 0;
    instance.listen();
    QuitOnSignal quitOnSignal;

    ZintoWindow window;
    QObject::connect(&instance, &SingleInstance::handedOver, &window, [&window](const QString &handed) {
        window.showNormal();
        window.raise();
        window.activateWindow();
        if (!handed.isEmpty())
            window.setupFiles()->replaceWith(handed);
    });
    window.show();
    if (!file.isEmpty())
        window.setupFiles()->open(file);
    else
        window.setupFiles()->restoreLast();
    return app.exec();
}
