#pragma once
// One memory budget that every picture decode of the process reserves from before it starts,
// so that the decodes running together (the thumbnail workers and the preview) never take
// more than the budget between them. A decode that needs more than the whole budget is refused.

#include <QtGlobal>

constexpr qint64 kDecodeBudgetBytes = qint64(560) << 20;

class DecodeReservation {
public:
    // Waits until the bytes are free; not granted when they exceed the whole budget.
    explicit DecodeReservation(qint64 bytes);
    ~DecodeReservation();
    DecodeReservation(const DecodeReservation&) = delete;
    DecodeReservation& operator=(const DecodeReservation&) = delete;

    bool granted() const { return bytes_ > 0; }

private:
    qint64 bytes_ = 0;
};

// The most the decodes have held together since the program started.
qint64 decodeBudgetPeak();
