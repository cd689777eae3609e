#pragma once
// One memory budget that every picture decode of the process reserves from before it starts,
// so that the decodes running together (the thumbnail workers and the preview) never take
// more than the budget between them. A decode that needs more than the whole budget is refused.

#include <QtGlobal>
#include <functional>

constexpr qint64 kDecodeBudgetBytes = qint64(560) << 20;
// Thumbnail decodes hold at most this much of the budget together, so that a screenful of
// large photos decodes a few at a time and stays small; the preview may take the rest.
constexpr qint64 kThumbnailShareBytes = qint64(160) << 20;

// How many thumbnails are decoded side by side: the machine's cores but the GUI thread's, four
// at most (more would only wait for room in the thumbnail share).
int thumbnailDecoderCount();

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

// While one is alive, the reservations asked for on its thread are refused when the decode is no
// longer wanted by the time there is room for it: a thumbnail whose row scrolled away while it
// waited; and the decoders that ask (decodeWantedHere) give up partway. `wanted` is asked under
// the budget's lock and from the decoders' own threads, so it must be quick, take no lock and
// be safe to call from any thread.
class DecodeWanted {
public:
    explicit DecodeWanted(std::function<bool()> wanted);
    ~DecodeWanted();
    DecodeWanted(const DecodeWanted&) = delete;
    DecodeWanted& operator=(const DecodeWanted&) = delete;

    // Whether a reservation was refused because the decode was no longer wanted.
    bool dropped() const { return dropped_; }

private:
    friend class DecodeReservation;
    friend std::function<bool()> decodeWantedHere();
    std::function<bool()> wanted_;
    DecodeWanted* outer_;
    bool dropped_ = false;
};

// The check of the decode under way on this thread, to be asked on any thread while it runs:
// false once it is no longer wanted. Empty when nothing asks.
std::function<bool()> decodeWantedHere();

// The most the decodes have held together since the program started.
qint64 decodeBudgetPeak();
