#pragma once
// One writer per photo at a time, whatever name reaches it (a link, a hard link): two rows naming
// the same file never write it at once. A thread that holds a photo's lock may take it again, so a run can hold it
// across the backup copy and both writes while each writer takes it for itself.

#include <QString>
#include <mutex>

class PhotoWriteLock {
public:
    explicit PhotoWriteLock(const QString& path);  // waits while another thread writes the file
    // Does not wait, nor takes a photo this thread holds already: owns() says whether it got it.
    PhotoWriteLock(const QString& path, std::try_to_lock_t);
    bool owns() const { return owned; }
    // The calling thread takes over every hold of this photo: a write begun on one thread and
    // finished on another.
    void moveToThisThread();
    ~PhotoWriteLock();
    PhotoWriteLock(const PhotoWriteLock&) = delete;
    PhotoWriteLock& operator=(const PhotoWriteLock&) = delete;

private:
    QString key;
    bool owned = true;
};
