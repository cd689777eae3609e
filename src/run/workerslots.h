#pragma once
// Each worker's row counter, current file name and done flag, by worker number - 1.

#include "mainwindow/mainmodule.h"

#include <array>

struct WorkerSlots {
    std::atomic<std::int64_t>* counter;
    Guarded<QString>* name;
    std::atomic<bool>* done;
};

inline std::array<WorkerSlots, 4> workerSlots(mainmodule& w) {
    return {{{&w.thecurrentno, &w.cfilename, &w.boliao},
             {&w.thecurrentno1, &w.cfilename1, &w.boliao1},
             {&w.thecurrentno2, &w.cfilename2, &w.boliao2},
             {&w.thecurrentno3, &w.cfilename3, &w.boliao3}}};
}
