#pragma once
// Each worker's row counter, current file name, done flag, range and thread, by worker number - 1.

#include "mainwindow/mainmodule.h"

#include <array>

struct WorkerSlots {
    std::atomic<std::int64_t>* counter;
    Guarded<QString>* name;
    std::atomic<bool>* done;
    std::atomic<std::int64_t>* first;
    std::atomic<std::int64_t>* last;
    Thread* thread;
};

inline std::array<WorkerSlots, 4> workerSlots(mainmodule& w) {
    return {{{&w.thecurrentno, &w.cfilename, &w.boliao, &w.fstx, &w.fend, &w.processThread1},
             {&w.thecurrentno1, &w.cfilename1, &w.boliao1, &w.sstx, &w.ssend, &w.processThread2},
             {&w.thecurrentno2, &w.cfilename2, &w.boliao2, &w.tttx, &w.ttend, &w.processThread3},
             {&w.thecurrentno3, &w.cfilename3, &w.boliao3, &w.fttx, &w.ftend, &w.processThread4}}};
}
