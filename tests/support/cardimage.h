#pragma once
// A memory-card file system for a test: an exFAT image in TMPDIR, mounted through FUSE, unmounted
// and removed again when the object goes.

#include <QString>
#include <QTemporaryDir>

class ExfatCard {
public:
    explicit ExfatCard(int megabytes = 64);
    ~ExfatCard();
    ExfatCard(const ExfatCard&) = delete;
    ExfatCard& operator=(const ExfatCard&) = delete;

    // Empty when the card could not be made (no root, no FUSE); why() then says why.
    QString folder() const { return mounted_ ? dir_.filePath("mnt") : QString(); }
    QString why() const { return why_; }

private:
    QTemporaryDir dir_;
    QString device_, why_;
    bool mounted_ = false;
};
