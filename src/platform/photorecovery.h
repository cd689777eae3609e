#pragma once
// A photo written in place is never left torn. Before its bytes are touched, a copy of the photo
// as it was is flushed beside it under a hidden name; the copy goes once the new photo is on
// disk and reads back whole. A write that was killed leaves the copy, and the next access of the
// photo (under its write lock) settles it. The room a larger photo needs is taken first, by
// writing.

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

// The photo is as it was.
struct PhotoWriteError : std::runtime_error {
    enum Why {
        Failed,
        NoRoom,             // the disk (or the user's quota) is full
        FolderNotWritable,  // no file can be made beside the photo
    };
    PhotoWriteError(const char* what, Why why) : std::runtime_error(what), why(why) {}
    PhotoWriteError(const char* what, bool noRoom) : PhotoWriteError(what, noRoom ? NoRoom : Failed) {}
    Why why;
};

// Whether a write failed with this errno for want of room. Some drivers say "not permitted" or
// give an I/O error on a full card (the FUSE FAT one does): such a failure counts when the file
// system of fd (or, without one, of the path's folder) has no block left for the user. Asked
// before the failed write is undone.
bool isNoRoom(int error, const QString& path, int fd = -1);

// Whether the open file holds exactly these bytes as read from the disk, past
// the page cache: some drivers take a write they have no room for and flush it without an error.
bool readsBackAs(int fd, const QByteArray& expected);

// Whether the file system of the path's folder has room for that many more bytes.
bool hasRoomFor(const QString& path, qint64 bytes);

// Removes a file that a write made and could not finish. It is emptied first: on a full disk
// some drivers (fuse2fs) refuse, for want of room, to remove a file that still holds blocks.
void discardUnfinishedFile(const QByteArray& nativePath);

// The hidden name of the photo's recovery copy.
QString recoveryCopyPath(const QString& path);

// The hidden name a new photo has beside the old one until it is swapped in.
QString swapFilePath(const QString& path);

// Settles what an interrupted write of the photo left, under whichever name the photo is reached
// (the copy stands beside the name written through): where the photo is as the write would have
// left it, or as it was, the copy goes; where it is torn, the copy is put back; where it has been
// changed since, it is left as it is and the copy kept under another name, with a notice. False
// when a copy was to be put back and could not be: the photo may be torn.
bool restoreInterruptedWrite(const QString& path);

// The write that saved the copy beside the photo failed: the photo gets the copy back, whatever it
// holds now. False when that could not be done.
bool undoFailedWrite(const QString& path);

// What a photo written in place begins with until its write is over.
QByteArray unfinishedWriteHead();

// Told, from any thread, of a copy kept beside a photo changed since its write was interrupted.
void setKeptCopyNotice(std::function<void(const QString& photo, const QString& copy)> notice);

// Flushes a copy of the photo's bytes (and its file times) beside it, recording the photo's
// identity and, where given, what the write is going to leave. Throws PhotoWriteError.
void saveRecoveryCopy(const QString& path, const QByteArray& before, const QByteArray* written = nullptr);

// The new photo is on disk: flushes it and removes the recovery copy.
void dropRecoveryCopy(const QString& path);

// Writes the new bytes over the photo in the same file (links, owner and attributes stay), with
// a recovery copy. Throws PhotoWriteError, the photo then as it was.
void rewriteInPlace(const QString& path, const QByteArray& before, const QByteArray& after);

// Whether a photo's bytes hold together to their end: a JPEG with its scan's end marker, a PNG
// with its end chunk, a HEIF whose boxes fill the file. Other content counts as whole.
bool photoLooksWhole(const QByteArray& bytes);
bool photoFileLooksWhole(const QString& path);
