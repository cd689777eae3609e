/*
 * Builds a throwaway exFAT volume from an image file on a loop device and mounts it through FUSE.
 * The constructor runs one external tool per step and stops at the first that fails, leaving the
 * reason in why_. The destructor undoes only what device_ and mounted_ record, and unmounts before
 * it detaches the loop device.
 */
#include "support/cardimage.h"

#include <QDir>
#include <QProcess>
#include <sys/prctl.h>

namespace {

bool run(const QString& program, const QStringList& arguments, QString* out = nullptr) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return true;
}

}  // namespace

ExfatCard::ExfatCard(int megabytes) {
    const QString image = dir_.filePath("card.img"), mnt = dir_.filePath("mnt");
    QDir().mkpath(mnt);
    if (!run("truncate", {"-s", QString("%1M").arg(megabytes), image}) || !run("mkfs.exfat", {image})) {
        why_ = "mkfs.exfat is missing or failed";
        return;
    }
    if (!run("losetup", {"-f", "--show", image}, &device_)) {
        why_ = "no loop device (not root?)";
        return;
    }
    // The FUSE daemon must not become this process's orphan to reap: a test that waits for all
    // its orphans would wait for it.
    int reaper = 0;
    prctl(PR_GET_CHILD_SUBREAPER, &reaper);
    // Cleared only around the mount, since the daemon is reparented when its launcher exits; the
    // old value goes back even if mounting failed.
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    const bool mounted = run("mount.exfat-fuse", {device_, mnt});
    prctl(PR_SET_CHILD_SUBREAPER, reaper);
    if (!mounted) {
        why_ = "mount.exfat-fuse failed (no FUSE?)";
        return;
    }
    mounted_ = true;
}

ExfatCard::~ExfatCard() {
    if (mounted_) run("fusermount", {"-u", folder()});
    if (!device_.isEmpty()) run("losetup", {"-d", device_});
}
