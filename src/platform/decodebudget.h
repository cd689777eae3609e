#pragma once
// One memory budget that every picture decode of the process reserves from before it starts,
// so that the decodes running together (the thumbnail workers and the preview) never take
// more than the budget between them. A decode that needs more than the whole budget is refused.

#include <QtGlobal>

constexpr qint64 kDecodeBudgetBytes = qint64(560) << 20;
// Thumbnail decodes hold at most this much of the budget together, so that a screenful of
// large photos decodes a few at a time and stays small; the preview may take the rest.
constexpr qint64 kThumbnailShareBytes = qint64(160) << 20;

class DecodeReservation {
public:
    // Waits until the bytes fit within `share` of what all decodes hold (alone, when they need
    // more than the share); not granted when they exceed the whole budget.
    explicit DecodeReservation(qint64 bytes, qint64 share = kDecodeBudgetBytes);
    ~DecodeReservation();
    DecodeReservation(const DecodeReservation&) = delete;
    DecodeReservation& operator=(const DecodeReservation&) = delete;

    bool granted() const { return bytes_ > 0; }

private:
    qint64 bytes_ = 0;
};

// The most the decodes have held together since the program started.
qint64 decodeBudgetPeak();
