#include "childrun.h"
#include "runwindow.h"

#include "dateengine/datereading.h"
#include "dateengine/datewriting.h"
#include "support/memorycard.h"

#include <QRandomGenerator>
#include <QSet>
#include <csignal>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

// The photos a run starts from, and each one as the run writes it.
struct PhotoSet {
    QStringList names;
    QList<QByteArray> before, after;
};

}  // namespace

class CrashSafety : public RunWindow {
protected:
    PhotoSet originals;

    void makeOriginals(int jpegs, int heics, QSize size = QSize(64, 48)) {
        QDir().mkpath(path("originals"));
        QDir().mkpath(path("reference"));
        for (int i = 0; i < jpegs; ++i) photo(QString("originals/j%1.jpg").arg(i, 2, 10, QChar('0')), "2015:03:04 05:06:07", size);
        for (int i = 0; i < heics; ++i) photo(QString("originals/h%1.heic").arg(i, 2, 10, QChar('0')), "2015:03:04 05:06:07", size);
        const QStringList photos = childPhotos(path("originals"));
        for (int i = 0; i < photos.size(); ++i) {
            const QString name = QFileInfo(photos[i]).fileName();
            const QString ref = path("reference/") + name;
            ASSERT_TRUE(QFile::copy(photos[i], ref));
            ASSERT_EQ(updateexiftooldatenonstore(ref, toolText(stagedFor(i).exif)), WriteResult::Written);
            originals.names << name;
            originals.before << bytesOf(photos[i]);
            originals.after << bytesOf(ref);
            ASSERT_NE(originals.before.last(), originals.after.last());
        }
    }

    QString freshCopy(const QString& folder) {
        QDir().mkpath(folder);
        for (const QString& name : originals.names) EXPECT_TRUE(QFile::copy(path("originals/") + name, folder + "/" + name));
        return folder;
    }

    // Kills runs at random moments; after each, the photos are read as the next load reads
    // them (through the names in the folder `reach` gives, the run's own by default), and each
    // must then be wholly old or wholly new, with nothing left beside them. Gives how many kills
    // landed in the middle of a run.
    int killRuns(const std::function<QString(int)>& folderOfTrial, int trials, int extraTrials,
                 const std::function<QString(const QString&)>& reach = {}) {
        const QString whole = folderOfTrial(-1);
        ChildRun child = startChildRun(whole, 0, true);
        EXPECT_TRUE(waitForGo(child));
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(waitForChild(child), 0);
        const qint64 length = std::max<qint64>(clock.elapsed(), 50);
        for (int i = 0; i < originals.names.size(); ++i)
            EXPECT_EQ(bytesOf(whole + "/" + originals.names[i]), originals.after[i]) << originals.names[i].toStdString();

        int killedMidway = 0;
        for (int trial = 0; trial < trials || (killedMidway <= 3 && trial < trials + extraTrials); ++trial) {
            SCOPED_TRACE(trial);
            const QString folder = folderOfTrial(trial);
            child = startChildRun(folder, 0, trial % 2 == 0);
            EXPECT_TRUE(waitForGo(child));
            QThread::usleep(QRandomGenerator::global()->bounded(quint32(length * 1000)));
            kill(child.pid, SIGKILL);
            waitForChild(child);
            reapOrphans();

            int rewritten = 0;
            const QString reached = reach ? reach(folder) : folder;
            for (int i = 0; i < originals.names.size(); ++i) {
                const QString p = reached + "/" + originals.names[i];
                EXPECT_TRUE(getfiledate(p, "pic"));
                const QByteArray now = bytesOf(p);
                const bool old = now == originals.before[i], renewed = now == originals.after[i];
                EXPECT_TRUE(old || renewed) << originals.names[i].toStdString() << " is torn";
                rewritten += renewed;
            }
            if (rewritten > 0 && rewritten < originals.names.size()) ++killedMidway;
            for (const QString& f : QSet<QString>{folder, reached}) {
                QStringList present =
                    QDir(f).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                present.sort();
                QStringList expected = originals.names;
                expected.sort();
                EXPECT_EQ(present, expected) << f.toStdString();
            }
        }
        return killedMidway;
    }
};

// A run killed at any moment leaves each photo wholly as it was or wholly rewritten (once the
// next access has put back what a killed write left), and no temporary file beside them.
TEST_F(CrashSafety, AKilledRunLeavesEveryPhotoWholeAndNoTemporaryFile) {
    makeOriginals(16, 4);
    adoptOrphans();
    const int killedMidway = killRuns(
        [&](int trial) { return freshCopy(path(trial < 0 ? QString("whole") : QString("trial%1").arg(trial))); }, 20, 40);
    // The kills did land in the middle of runs.
    EXPECT_GT(killedMidway, 3);
}

// The same where the photos are written in place: where each photo has a second name (through
// which the next load reaches it), and on memory cards (no extended attributes), where the JPEGs
// are rewritten in place and the HEICs through exiftool.
TEST_F(CrashSafety, AKilledInPlaceWriteLeavesEveryPhotoWhole) {
    // Larger than a cluster of the FAT card: its FUSE driver cannot lengthen a file that fits in
    // one (EPERM), so such a photo would go through exiftool instead.
    makeOriginals(8, 2, QSize(400, 300));
    for (const QByteArray& bytes : originals.before) ASSERT_GT(bytes.size(), 4096);
    adoptOrphans();
    struct Medium {
        const char* name;
        std::optional<ScopedMemoryCard::Kind> card;  // none: hard links on the test's own disk
    };
    const Medium media[] = {
        {"hard links", std::nullopt}, {"exFAT", ScopedMemoryCard::Kind::Exfat}, {"FAT", ScopedMemoryCard::Kind::Fat}};
    QStringList skipped;
    for (const Medium& medium : media) {
        SCOPED_TRACE(medium.name);
        std::optional<ScopedMemoryCard> card;
        if (medium.card) {
            card.emplace(path(QString("card-") + medium.name), *medium.card, 64);
            if (!card->mounted()) {
                skipped << QString("no %1 card: %2").arg(medium.name, card->why());
                continue;
            }
        }
        const QString base = card ? card->folder() : path("linked");
        const int killedMidway = killRuns(
            [&](int trial) {
                const QString folder = freshCopy(base + (trial < 0 ? QString("/whole") : QString("/trial%1").arg(trial)));
                if (!card) {
                    QDir().mkpath(folder + "-links");
                    for (const QString& n : originals.names)
                        EXPECT_EQ(::link(QFile::encodeName(folder + "/" + n).constData(),
                                         QFile::encodeName(folder + "-links/" + n).constData()),
                                  0);
                }
                return folder;
            },
            10, 20, card ? std::function<QString(const QString&)>() : [](const QString& folder) { return folder + "-links"; });
        EXPECT_GT(killedMidway, 3);
    }
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.join("; ").toStdString();
}

// The exit question's "Yes" during a run: each worker finishes the photo it is on, so every
// photo carries either all its old dates or all its new ones.
TEST_F(CrashSafety, ExitDuringARunLeavesNoPhotoHalfWritten) {
    makeOriginals(11, 0);
    const QString folder = freshCopy(path("exit"));
    for (const QString& name : originals.names)
        ASSERT_TRUE(setFileModificationDate(folder + "/" + name, DateValue{2000, 1, 1, 0, 0, 0}));
    ChildRun child = startChildRun(folder, 1, true, 1000);
    ASSERT_TRUE(waitForGo(child));
    EXPECT_EQ(waitForChild(child), 0);

    int written = 0, untouched = 0;
    for (int i = 0; i < originals.names.size(); ++i) {
        const QString p = folder + "/" + originals.names[i];
        const Staged s = stagedFor(i);
        if (bytesOf(p) == originals.before[i]) {
            EXPECT_EQ(modificationOf(p), "2000-01-01 00:00:00") << i;
            ++untouched;
        } else {
            EXPECT_EQ(bytesOf(p), originals.after[i]) << i;
            EXPECT_EQ(modificationOf(p), s.modification) << i;
            EXPECT_EQ(creationOf(p), s.creation) << i;
            ++written;
        }
    }
    EXPECT_GT(written, 0);
    EXPECT_GT(untouched, 0);
}
