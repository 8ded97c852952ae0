#pragma once

#include <QProcess>

// The shell that runs the Arduino IDE, leader of a process group of its own:
// the IDE's launcher starts Java, which starts the compiler, and ending only
// the shell would leave those running. endGroup() ends them all.
//
// On Linux the process QProcess starts is a watcher in that group, which
// forks the shell and passes on its exit status: should the program that
// started the upload die without ending the group (SIGKILL, a crash, the X
// server gone), the kernel tells the watcher, which ends the group as
// endGroup() would. A parent-death signal on the shell alone would not do:
// it reaches neither Java nor the compiler.
class UploadProcess : public QProcess
{
public:
    // How long the group has after SIGTERM before SIGKILL.
    static constexpr int graceMs = 2000;

    // SIGTERM to the group, SIGKILL to what is left after the grace time;
    // returns when the shell has been reaped.
    void endGroup();

protected:
    void setupChildProcess() override;
};
