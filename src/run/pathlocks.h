#pragma once
// One writer per photo at a time: two rows naming the same file never write it at once.

#include <QString>

class PhotoWriteLock {
public:
    explicit PhotoWriteLock(const QString& path);  // waits while another worker writes the file
    ~PhotoWriteLock();
    PhotoWriteLock(const PhotoWriteLock&) = delete;
    PhotoWriteLock& operator=(const PhotoWriteLock&) = delete;

private:
    QString key;
};
