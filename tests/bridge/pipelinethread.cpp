#include "pipelinethread.h"

#include "zintoosc.h"

PipelineThread::PipelineThread(ZintoOSC &bridge)
    : bridge(bridge), thread([&bridge] { bridge.run(); })
{
}

void PipelineThread::finish()
{
    if (!thread.joinable())
        return;
    // Work waits behind every event pushed before it.
    bridge.post([this] { bridge.stop(); });
    thread.join();
}
