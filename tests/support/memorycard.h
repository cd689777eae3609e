#pragma once
// File systems of memory cards for tests, made from an image file beside the mount folder and
// mounted through FUSE (as root can here); unmounted and removed when the object goes. Where one
// cannot be made, mounted() is false and why() says what failed.

#include <QString>

class ScopedMemoryCard {
public:
    // exfat-fuse on a loop device; fusefat on the image; an ext4 disk (not a card) through fuse2fs
    enum class Kind { Exfat, Fat, Ext4 };
    explicit ScopedMemoryCard(const QString& folder, Kind kind = Kind::Exfat, int megabytes = 16);
    ~ScopedMemoryCard();
    ScopedMemoryCard(const ScopedMemoryCard&) = delete;
    ScopedMemoryCard& operator=(const ScopedMemoryCard&) = delete;

    bool mounted() const { return mounted_; }
    QString folder() const { return mounted_ ? folder_ : QString(); }  // empty when not mounted
    QString why() const { return why_; }

private:
    QString folder_, image_, device_, why_;
    bool mounted_ = false;
};

// Test-wide: takes away this thread's right to set the times of files it does not own (as an
// ordinary user has none), for the threads it starts too; given back when the object goes.
// active() is false where the right cannot be dropped.
class ScopedWithoutFileOwnerRight {
public:
    ScopedWithoutFileOwnerRight();
    ~ScopedWithoutFileOwnerRight();
    bool active() const { return active_; }

private:
    bool active_ = false;
};
