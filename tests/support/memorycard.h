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

// Test-wide: takes away rights of the superuser from this thread (and the threads and programs
// it starts), as an ordinary user has none; given back when the object goes. active() is false
// where they cannot be dropped.
class ScopedWithoutRights {
public:
    explicit ScopedWithoutRights(unsigned capabilityMask);
    ~ScopedWithoutRights();
    bool active() const { return active_; }

private:
    unsigned dropped_ = 0;
    bool active_ = false;
};

// The right to set the times of files it does not own.
struct ScopedWithoutFileOwnerRight : ScopedWithoutRights {
    ScopedWithoutFileOwnerRight();
};

// The right to pass over permissions: a folder without write permission cannot be written.
struct ScopedWithoutPermissionOverride : ScopedWithoutRights {
    ScopedWithoutPermissionOverride();
};
