#include "standardstreams.h"
#include "zintocommand.h"

#include <QCoreApplication>
#include <QLoggingCategory>

int main(int argc, char *argv[])
{
    openClosedStandardStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zinto"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZINTO_VERSION));
    // The generators log the files they copy; a command's output is its own.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    return ZintoCommand().run(app.arguments().mid(1));
}
