#pragma once

#include <thread>

class ZintoOSC;

// The pipeline run as the program runs it, on a thread of its own, for
// tests that feed it through its dispatcher (a reader loop, a scripted
// thread).
class PipelineThread
{
public:
    explicit PipelineThread(ZintoOSC &bridge);
    ~PipelineThread() { finish(); }
    PipelineThread(const PipelineThread &) = delete;
    PipelineThread &operator=(const PipelineThread &) = delete;

    // Ends run() once everything pushed before has been handled.
    void finish();

private:
    ZintoOSC &bridge;
    std::thread thread;
};
