/*
 * Prefixes waits and failures with "ZintoOSC: " and passes them to a LineOutput held by reference,
 * which must outlive the log.
 */
#include "stderrlog.h"

#include "lineoutput.h"

StderrLog::StderrLog(LineOutput &output)
    : output(output)
{
}

void StderrLog::waitingForBoard(const std::string &path, long holderPid)
{
    output.write("ZintoOSC: " + path + " is read by another bridge (process " + std::to_string(holderPid)
                 + "); waiting for it to be free");
}

void StderrLog::failure(const std::string &message)
{
    output.write("ZintoOSC: " + message);
}
