#include "zintowindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ZintoWindow window;
    window.show();
    return app.exec();
}
