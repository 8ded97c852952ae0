#pragma once

#include <QProcess>

// The bridge's process. The window kills it when it closes; on Linux the
// kernel also ends it when the configurator ends any other way (a crash, a
// signal), so that a new start never finds an old bridge still sending.
class BridgeProcess : public QProcess
{
protected:
    void setupChildProcess() override;
};
