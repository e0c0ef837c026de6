// C-file and Qt-file streams.
#include "vgstream.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Maps the origin to a whence value, where any origin other than Begin or End becomes SEEK_CUR. It
// returns 0 on success and 1 on failure, the same status convention that every stream method here
// uses.
int stdSeek(FILE *file, int64_t offset, CVGBaseStream::SeekOrigin origin)
{
    int whence = origin == CVGBaseStream::SeekBegin ? SEEK_SET
               : origin == CVGBaseStream::SeekEnd   ? SEEK_END
                                                     : SEEK_CUR;
    return fseeko(file, off_t(offset), whence) == 0 ? 0 : 1;
}

// Finds the size by seeking to the end and reading the position there, then restores the saved
// position so the caller's place in the file is unchanged. If that restore fails, size is already
// set but the result is still 1.
int stdSize(FILE *file, uint64_t &size)
{
    if (!file)
        return 1;
    off_t saved = ftello(file);
    if (saved < 0 || fseeko(file, 0, SEEK_END) != 0)
        return 1;
    off_t end = ftello(file);
    if (end < 0)
        return 1;
    size = uint64_t(end);
    return fseeko(file, saved, SEEK_SET) == 0 ? 0 : 1;
}

// A negative ftello result means an error, and it is reported as 1 so that it never becomes a huge
// unsigned position.
int stdPosition(FILE *file, uint64_t &position)
{
    if (!file)
        return 1;
    off_t p = ftello(file);
    if (p < 0)
        return 1;
    position = uint64_t(p);
    return 0;
}

// QFile::seek only takes an absolute position, so the target is computed first with
// overflow-checked arithmetic. An overflow, a negative target or an unknown origin returns 1
// without moving the file.
int qtSeek(QFile &engine, int64_t offset, CVGBaseStream::SeekOrigin origin)
{
    int64_t target;
    bool overflow;
    switch (origin) {
    case CVGBaseStream::SeekCurrent: overflow = __builtin_add_overflow(engine.pos(), offset, &target); break;
    case CVGBaseStream::SeekBegin: target = offset; overflow = false; break;
    case CVGBaseStream::SeekEnd: overflow = __builtin_sub_overflow(engine.size(), offset, &target); break;
    default: return 1;
    }
    if (overflow || target < 0)
        return 1;
    return engine.seek(target) ? 0 : 1;
}

} // namespace

CVGStdFileInput::~CVGStdFileInput()
{
    Close();
}

int CVGStdFileInput::Open(const char *path)
{
    // Closing first releases any file that is already open, so an object can be reopened. inited
    // becomes true only after fopen succeeds.
    Close();
    if (!path)
        return 1;
    file = std::fopen(path, "rb");
    if (!file)
        return 1;
    inited = true;
    return 0;
}

int CVGStdFileInput::Close()
{
    if (file)
        std::fclose(file);
    file = nullptr;
    inited = false;
    return 0;
}

int CVGStdFileInput::Size(uint64_t &size)
{
    return stdSize(file, size);
}

int CVGStdFileInput::Position(uint64_t &position)
{
    return stdPosition(file, position);
}

int CVGStdFileInput::Read(void *buffer, uint64_t length, uint64_t &got)
{
    // fread returns a short count both at end of file and on error, and both cases report 1. got
    // still tells how many bytes arrived.
    got = file ? std::fread(buffer, 1, size_t(length), file) : 0;
    return got == length ? 0 : 1;
}

int CVGStdFileInput::Seek(int64_t offset, SeekOrigin origin)
{
    return file ? stdSeek(file, offset, origin) : 1;
}

CVGStdFileOutput::~CVGStdFileOutput()
{
    Close();
}

int CVGStdFileOutput::Open(const char *path)
{
    Close();
    if (!path)
        return 1;
    file = std::fopen(path, "wb");
    if (!file)
        return 1;
    inited = true;
    return 0;
}

int CVGStdFileOutput::Close()
{
    int status = 0;
    if (file && std::fclose(file) != 0)
        status = 1;  // the buffered tail could not be written
    file = nullptr;
    inited = false;
    return status;
}

int CVGStdFileOutput::Size(uint64_t &size)
{
    return stdSize(file, size);
}

int CVGStdFileOutput::Position(uint64_t &position)
{
    return stdPosition(file, position);
}

int CVGStdFileOutput::Write(const void *buffer, uint64_t length, uint64_t &put)
{
    // A short fwrite reports 1, and put holds the count that was actually accepted.
    put = file ? std::fwrite(buffer, 1, size_t(length), file) : 0;
    return put == length ? 0 : 1;
}

int CVGStdFileOutput::Seek(int64_t offset, SeekOrigin origin)
{
    if (!file)
        return 1;
    if (origin != SeekCurrent && origin != SeekBegin && origin != SeekEnd)
        return 0;
    return stdSeek(file, offset, origin);
}

QtStdFileInput::~QtStdFileInput()
{
    engine.close();
}

int QtStdFileInput::Open(const QString &name)
{
    // inited is cleared first, so a failed reopen leaves the object marked as not ready. fileTime
    // holds the last-modified time in milliseconds since the epoch.
    inited = false;
    engine.close();
    engine.setFileName(name);
    if (!engine.open(QIODevice::ReadOnly))
        return 1;
    fileTime = QFileInfo(engine).lastModified().toMSecsSinceEpoch();
    inited = true;
    return 0;
}

int QtStdFileInput::Size(uint64_t &size)
{
    size = uint64_t(engine.size());
    return 0;
}

int QtStdFileInput::Position(uint64_t &position)
{
    position = uint64_t(engine.pos());
    return 0;
}

int QtStdFileInput::Read(void *buffer, uint64_t length, uint64_t &got)
{
    // QFile::read returns -1 on error, so a negative result is clamped to 0 to keep got from
    // wrapping to a huge unsigned value.
    qint64 n = engine.read(static_cast<char *>(buffer), qint64(length));
    got = n > 0 ? uint64_t(n) : 0;
    return got == length ? 0 : 1;
}

int QtStdFileInput::Seek(int64_t offset, SeekOrigin origin)
{
    return qtSeek(engine, offset, origin);
}

QtStdFileOutput::~QtStdFileOutput()
{
    engine.close();
}

int QtStdFileOutput::Size(uint64_t &size)
{
    size = uint64_t(engine.size());
    return 0;
}

int QtStdFileOutput::Position(uint64_t &position)
{
    position = uint64_t(engine.pos());
    return 0;
}

int QtStdFileOutput::Write(const void *buffer, uint64_t length, uint64_t &put)
{
    // QFile::write can return -1, and the clamp keeps put at 0 in that case.
    qint64 n = engine.write(static_cast<const char *>(buffer), qint64(length));
    put = n > 0 ? uint64_t(n) : 0;
    return put == length ? 0 : 1;
}

int QtStdFileOutput::Seek(int64_t offset, SeekOrigin origin)
{
    return qtSeek(engine, offset, origin);
}
