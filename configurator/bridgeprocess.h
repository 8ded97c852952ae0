#pragma once

#include <QCoreApplication>
#include <QProcess>

// The bridge's process. The window kills it when it closes; on Linux the
// kernel also ends it when the configurator ends any other way (a crash, a
// signal), so that a new start never finds an old bridge still sending.
class BridgeProcess : public QProcess
{
protected:
    void setupChildProcess() override;

private:
    // Read in the child: a parent other than this one there means the
    // window died before the parent-death signal was set.
    const qint64 window = QCoreApplication::applicationPid();
};
