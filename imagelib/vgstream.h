// Byte streams the codecs and containers read and write through.
// Every status is 0 on success and 1 on failure; no stream raises an error text.
#ifndef VGSTREAM_H
#define VGSTREAM_H

#include <cstdint>
#include <cstdio>

#include <QFile>
#include <QString>

class CVGBaseStream
{
public:
    enum SeekOrigin { SeekCurrent = 0, SeekBegin = 1, SeekEnd = 2 };

    virtual ~CVGBaseStream() {}

protected:
    bool inited = false;
};

class CVGBaseStreamInputFwd : public CVGBaseStream
{
};

class CVGBaseStreamInput : public CVGBaseStreamInputFwd
{
public:
    ~CVGBaseStreamInput() override {}
    virtual int Size(uint64_t &size) = 0;
    virtual int Position(uint64_t &position) = 0;
    virtual bool IsInited() { return inited; }
    virtual int Read(void *buffer, uint64_t length, uint64_t &got) = 0;
    virtual int SeekFwd(uint64_t count) { return Seek(int64_t(count), SeekCurrent); }
    virtual int Free() { return 0; }
    virtual int Seek(int64_t offset, SeekOrigin origin) = 0;
};

class CVGBaseStreamOutput : public CVGBaseStream
{
public:
    ~CVGBaseStreamOutput() override {}
    virtual int Size(uint64_t &size) = 0;
    virtual int Position(uint64_t &position) = 0;
    virtual bool IsInited() { return inited; }
    virtual int Write(const void *buffer, uint64_t length, uint64_t &put) = 0;
    virtual int Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int Free() { return 0; }
    virtual int Crop(uint64_t) { return 0; }
    virtual int Cropable(bool) { return 0; }
    virtual bool Cropable() { return false; }
    virtual int ReallocCount() { return 0; }
};

// Reads a caller's block of memory; the block is not copied and not owned
// (unless the caller hands it over through Free).
class CVGMemBuffInput : public CVGBaseStreamInput
{
public:
    CVGMemBuffInput() = default;
    ~CVGMemBuffInput() override;

    int Size(uint64_t &size) override;
    int Position(uint64_t &position) override;
    int Read(void *buffer, uint64_t length, uint64_t &got) override;
    int Free() override;
    int Seek(int64_t offset, SeekOrigin origin) override;
    virtual int Open(const char *data, uint64_t size);
    virtual int Close();

private:
    const char *data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

// Writes into a growing malloc'ed buffer; the buffer is taken with Data() or
// released with Free(), never on destruction.
class CVGMemBuffOutput : public CVGBaseStreamOutput
{
public:
    CVGMemBuffOutput() = default;
    ~CVGMemBuffOutput() override;

    int Size(uint64_t &size) override;
    int Position(uint64_t &position) override;
    int Write(const void *buffer, uint64_t length, uint64_t &put) override;
    int Seek(int64_t offset, SeekOrigin origin) override;
    int Free() override;
    int Crop(uint64_t length) override;
    int Cropable(bool value) override;
    bool Cropable() override;
    int ReallocCount() override;
    virtual int Open(uint64_t size);
    virtual int Close();
    virtual unsigned char *Data();
    virtual int SetPosition(uint64_t position);

private:
    unsigned char *data = nullptr;
    uint64_t size = 0;      // allocated capacity
    uint64_t position = 0;
    bool cropable = true;
    int reallocCount = 0;
};

class CVGStdFileInput : public CVGBaseStreamInput
{
public:
    CVGStdFileInput() = default;
    ~CVGStdFileInput() override;

    int Size(uint64_t &size) override;
    int Position(uint64_t &position) override;
    int Read(void *buffer, uint64_t length, uint64_t &got) override;
    int Seek(int64_t offset, SeekOrigin origin) override;
    virtual int Open(const char *path);
    virtual int Close();

private:
    FILE *file = nullptr;
};

class CVGStdFileOutput : public CVGBaseStreamOutput
{
public:
    CVGStdFileOutput() = default;
    ~CVGStdFileOutput() override;

    int Size(uint64_t &size) override;
    int Position(uint64_t &position) override;
    int Write(const void *buffer, uint64_t length, uint64_t &put) override;
    int Seek(int64_t offset, SeekOrigin origin) override;
    virtual int Open(const char *path);
    virtual int Close();

private:
    FILE *file = nullptr;
};

// Reads a file through Qt (the editor's usual input). Open records the file's
// modification time in `fileTime` (ms since the epoch).
class QtStdFileInput : public CVGBaseStreamInput
{
public:
    QtStdFileInput() = default;
    ~QtStdFileInput() override;

    int Size(uint64_t &size) override;
    int Position(uint64_t &position) override;
    int Read(void *buffer, uint64_t length, uint64_t &got) override;
    int Seek(int64_t offset, SeekOrigin origin) override;
    int Open(const QString &name);

    QFile engine;
    int64_t fileTime = 0;
};

// Writes a file through Qt; an existing file is emptied by Open.
class QtStdFileOutput : public CVGBaseStreamOutput
{
public:
    QtStdFileOutput() = default;
    ~QtStdFileOutput() override;

    int Size(uint64_t &size) override;
    int Position(uint64_t &position) override;
    int Write(const void *buffer, uint64_t length, uint64_t &put) override;
    int Seek(int64_t offset, SeekOrigin origin) override;
    int Open(const QString &name)
    {
        inited = false;
        engine.close();
        engine.setFileName(name);
        inited = engine.open(QIODevice::WriteOnly | QIODevice::Truncate);
        return inited ? 0 : 1;
    }

    QFile engine;
};

#endif // VGSTREAM_H
