#pragma once

#include <QProcess>

// The shell that runs the Arduino IDE, leader of a process group of its own:
// the IDE's launcher starts Java, which starts the compiler, and ending only
// the shell would leave those running. endGroup() ends them all.
class UploadProcess : public QProcess
{
public:
    // SIGTERM to the group, SIGKILL to what is left after the grace time;
    // returns when the shell has been reaped.
    void endGroup(int graceMs = 2000);

protected:
    void setupChildProcess() override;
};
