/*
 * Builds a file system inside an image file and mounts it by running command-line tools, and
 * separately lowers the calling thread's capabilities. Both kinds of object undo in their
 * destructor what their constructor achieved, using the state it recorded. A failed step leaves a
 * reason or an inactive object rather than throwing, so callers check before relying on it.
 */
#include "support/memorycard.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <optional>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Runs a program to its end: its standard output, or nothing when it failed.
std::optional<QString> run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Mounts through a FUSE daemon that must not become this process's orphan to reap: a test that
// waits for all its orphans would wait for it.
bool mount(const QString& program, const QStringList& arguments) {
    int reaper = 0;
    prctl(PR_GET_CHILD_SUBREAPER, &reaper);
    // With the flag off, an orphaned daemon goes to another ancestor or init; the saved value is
    // put back whether or not the mount worked.
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    const bool mounted = run(program, arguments).has_value();
    prctl(PR_SET_CHILD_SUBREAPER, reaper);
    return mounted;
}

bool capabilities(__user_cap_data_struct (&data)[2], bool set) {
    // Version 3 passes 64 capability bits as two 32-bit structs, hence the array of two; pid 0
    // means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

}  // namespace

ScopedMemoryCard::ScopedMemoryCard(const QString& folder, Kind kind, int megabytes)
    : folder_(folder), image_(folder + ".img") {
    QDir().mkpath(folder_);
    QFile image(image_);
    // The shift turns megabytes into bytes: 16 becomes 16777216. Widening to qint64 first keeps
    // large sizes from overflowing int.
    if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(megabytes) << 20)) {
        why_ = "cannot make the image file";
        return;
    }
    image.close();
    // The ext4 and FAT drivers mount the image itself.
    const auto onImage = [&](const QString& mkfs, const QStringList& mkfsArguments, const QString& driver,
                             const QStringList& mountArguments) {
        if (run(mkfs, mkfsArguments) && mount(driver, mountArguments)) mounted_ = true;
        else why_ = mkfs + " or " + driver + " failed or is missing";
    };
    if (kind == Kind::Ext4) {
        onImage("mkfs.ext4", {"-q", image_}, "fuse2fs", {image_, folder_, "-o", "rw"});
        return;
    }
    if (kind == Kind::Fat) {
        onImage("mkfs.vfat", {image_}, "fusefat", {"-o", "rw+", image_, folder_});
        return;
    }
    if (!run("mkfs.exfat", {image_})) {
        why_ = "mkfs.exfat failed or is missing";
        return;
    }
    const auto device = run("losetup", {"-f", "--show", image_});
    if (!device || device->isEmpty()) {
        why_ = "no loop device";
        return;
    }
    // Recorded before the mount is tried, so the destructor detaches the loop device even when
    // mounting fails.
    device_ = *device;
    if (!mount("mount.exfat-fuse", {device_, folder_})) {
        why_ = "mount.exfat-fuse failed or is missing";
        return;
    }
    mounted_ = true;
}

ScopedMemoryCard::~ScopedMemoryCard() {
    // Goes in reverse of the setup: the mount holds the loop device, which in turn holds the image
    // file.
    if (mounted_) run("fusermount", {"-u", folder_});
    if (!device_.isEmpty()) run("losetup", {"-d", device_});
    QFile::remove(image_);
}

ScopedWithoutRights::ScopedWithoutRights(unsigned capabilityMask) {
    __user_cap_data_struct data[2]{};
    // Unless every requested right is in effect now, nothing is dropped, so the destructor can't
    // grant a right the thread lacked.
    if (!capabilities(data, false) || (data[0].effective & capabilityMask) != capabilityMask) return;
    // Only the effective set is cleared. The permitted set keeps the bits, which is what lets the
    // destructor raise them again.
    data[0].effective &= ~capabilityMask;
    active_ = capabilities(data, true);
    if (active_) dropped_ = capabilityMask;
}

ScopedWithoutRights::~ScopedWithoutRights() {
    if (!active_) return;
    __user_cap_data_struct data[2]{};
    if (capabilities(data, false)) {
        data[0].effective |= dropped_;
        capabilities(data, true);
    }
}

ScopedWithoutFileOwnerRight::ScopedWithoutFileOwnerRight() : ScopedWithoutRights(1u << CAP_FOWNER) {}

ScopedWithoutPermissionOverride::ScopedWithoutPermissionOverride()
    : ScopedWithoutRights(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH) {}
