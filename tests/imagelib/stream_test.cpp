// Byte streams: one table of step sequences run over the memory, C-file and
// Qt-file kinds. Where the kinds differ by design (bounds of the memory
// streams, fseek's and QFile's own rules), a step gives each kind its answer.
#include "imagelib/vgstream.h"

#include "imagetest_helpers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Indexes each Step's want array and kKindNames, so the enum order must match the order of those
// entries and of each()'s parameters; KindCount is both the array length and the loop bound.
enum Kind { Mem, CFile, QtFile, KindCount };
const char *const kKindNames[] = {"memory", "C file", "Qt file"};

// Harness::run sends Read and SeekFwd to the input, and Write, Crop and NoCrop to the output; Seek
// and Free go to whichever of the two the case opened.
enum Op { Read, Write, Seek, SeekFwd, Crop, NoCrop, Free };

// Any Want field equal to this value is skipped by the test loop, so INT64_MIN itself can never be
// an expected value.
constexpr int64_t kAny = INT64_MIN;  // not checked

// Expected outcome of one step, read right after it. Status and position have no defaults, so
// every entry states them: {0, 6} checks status 0 and position 6, and the later fields stay kAny.
struct Want {
    int status;
    int64_t position;
    int64_t size = kAny;
    int64_t count = kAny;    // got or put
    // Compared with the output's ReallocCount, so the table gives it only in output cases.
    int64_t reallocs = kAny;
};

// One operation with its argument; the origin matters only to Seek. The want entries are indexed
// by Kind, so one step can expect different answers from each kind.
struct Step {
    Op op;
    int64_t arg;
    CVGBaseStream::SeekOrigin origin;
    Want want[KindCount];
};

// When output is true, the harness opens an output stream and data's length becomes the memory
// output's opening capacity. An empty content skips the final byte check.
struct Case {
    const char *name;
    bool output;
    std::string data;  // input bytes, or the memory output's opening capacity as filler
    std::vector<Step> steps;
    std::string content = {};  // expected output bytes at the end (outputs)
};

using O = CVGBaseStream;

// Repeats one expectation for every kind, for steps on which the three kinds agree.
Step all(Op op, int64_t arg, O::SeekOrigin origin, Want w)
{
    return {op, arg, origin, {w, w, w}};
}

// The order memory, C file, Qt file must follow the Kind enum.
Step each(Op op, int64_t arg, O::SeekOrigin origin, Want mem, Want cfile, Want qt)
{
    return {op, arg, origin, {mem, cfile, qt}};
}

const std::string kTen = "0123456789";

// Each case runs once per kind, each time over a fresh stream and temporary folder. For example,
// in the growth case the memory output, opened with 4 bytes of capacity, is expected to report
// size 10 after a 6-byte write and size 14 after the crop and a 2-byte write, while the file kinds
// report exactly the bytes written.
const Case kCases[] = {
    {"ten bytes: the end only by a seek of 0 from the end",
     false,
     kTen,
     {
         each(Seek, 10, O::SeekBegin, {1, 0}, {0, 10}, {0, 10}),
         all(Seek, 0, O::SeekEnd, {0, 10, 10}),
         all(Read, 1, O::SeekCurrent, {1, 10, 10, 0}),
     }},
    {"seeks back from the end and from the current position",
     false,
     kTen,
     {
         // The memory and Qt inputs count the offset back from the end, fseek forward.
         each(Seek, 4, O::SeekEnd, {0, 6}, {0, 14}, {0, 6}),
         each(Seek, -4, O::SeekEnd, {1, 6}, {0, 6}, {0, 14}),
         all(Seek, 8, O::SeekBegin, {0, 8}),
         all(Seek, -4, O::SeekCurrent, {0, 4}),
         all(Read, 3, O::SeekCurrent, {0, 7, 10, 3}),
         all(Seek, -8, O::SeekCurrent, {1, 7}),
         each(SeekFwd, 3, O::SeekCurrent, {1, 7}, {0, 10}, {0, 10}),
     }},
    {"forward seek past the end",
     false,
     kTen,
     {
         all(Seek, 8, O::SeekBegin, {0, 8}),
         each(SeekFwd, 3, O::SeekCurrent, {1, 8}, {0, 11}, {0, 11}),
         each(Read, 2, O::SeekCurrent, {0, 10, 10, 2}, {1, 11, 10, 0}, {1, 11, 10, 0}),
     }},
    {"far past the end and offsets that would overflow",
     false,
     kTen,
     {
         each(Seek, int64_t(1) << 40, O::SeekBegin, {1, 0}, {0, int64_t(1) << 40}, {0, int64_t(1) << 40}),
         each(Read, 1, O::SeekCurrent, {0, 1, 10, 1}, {1, int64_t(1) << 40, 10, 0},
              {1, int64_t(1) << 40, 10, 0}),
         each(Seek, INT64_MAX, O::SeekCurrent, {1, 1}, {1, int64_t(1) << 40}, {1, int64_t(1) << 40}),
         each(Seek, INT64_MIN, O::SeekEnd, {1, 1}, {1, int64_t(1) << 40}, {1, int64_t(1) << 40}),
         all(Seek, INT64_MIN, O::SeekCurrent, {1, kAny}),
         // An unknown origin: fseek's mapping treats it as the current position.
         each(Seek, 3, O::SeekOrigin(3), {1, 1}, {0, (int64_t(1) << 40) + 3}, {1, int64_t(1) << 40}),
     }},
    {"empty data",
     false,
     "",
     {
         // Every seek of the memory input fails on an empty block.
         each(Seek, 0, O::SeekBegin, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}),
         each(Seek, 0, O::SeekEnd, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}),
         all(Read, 0, O::SeekCurrent, {0, 0, 0, 0}),
         all(Read, 1, O::SeekCurrent, {1, 0, 0, 0}),
     }},
    {"one byte",
     false,
     "x",
     {
         all(Read, 1, O::SeekCurrent, {0, 1, 1, 1}),
         all(Read, 1, O::SeekCurrent, {1, 1, 1, 0}),
         all(Seek, 0, O::SeekBegin, {0, 0}),
         each(Seek, 1, O::SeekBegin, {1, 0}, {0, 1}, {0, 1}),
         all(Seek, 0, O::SeekEnd, {0, 1}),
     }},
    {"free of an input",
     false,
     kTen,
     {
         all(Read, 4, O::SeekCurrent, {0, 4, 10, 4}),
         // Only the memory input owns something: the block is freed and forgotten.
         each(Free, 0, O::SeekCurrent, {0, 0, 0}, {0, 4, 10}, {0, 4, 10}),
     }},
    {"memory output grows by the whole write, then crops",
     true,
     "....",
     {
         each(Write, 6, O::SeekCurrent, {0, 6, 10, 6, 1}, {0, 6, 6, 6, 0}, {0, 6, 6, 6, 0}),
         all(Crop, 6, O::SeekCurrent, {0, 6, 6}),
         each(Write, 2, O::SeekCurrent, {0, 8, 14, 2, 2}, {0, 8, 8, 2, 0}, {0, 8, 8, 2, 0}),
     },
     "abcdefgh"},
    {"crop of an output that is not cropable",
     true,
     "....",
     {
         all(NoCrop, 0, O::SeekCurrent, {0, 0}),
         all(Write, 2, O::SeekCurrent, {0, 2, kAny, 2}),
         each(Crop, 1, O::SeekCurrent, {0, 2, 4}, {0, 2, 2}, {0, 2, 2}),
     },
     "ab"},
    {"output seeks",
     true,
     "..........",
     {
         all(Write, 10, O::SeekCurrent, {0, 10, 10, 10}),
         each(Seek, 11, O::SeekBegin, {1, 10}, {0, 11}, {0, 11}),
         all(Seek, 0, O::SeekEnd, {0, 10, 10}),
         all(Seek, -3, O::SeekCurrent, {0, 7}),
         all(Seek, -8, O::SeekCurrent, {1, 7}),
         all(Seek, 10, O::SeekBegin, {0, 10}),
         all(Seek, 0, O::SeekBegin, {0, 0}),
         all(Write, 3, O::SeekCurrent, {0, 3, 10, 3}),
         // A non-zero offset from the end: the memory output refuses it, fseek
         // adds it to the size and QFile's rule subtracts it.
         each(Seek, -2, O::SeekEnd, {1, 3}, {0, 8}, {0, 12}),
     },
     "klmdefghij"},
    {"empty output",
     true,
     "",
     {
         each(Seek, 0, O::SeekEnd, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}),
         all(Write, 0, O::SeekCurrent, {0, 0, 0, 0}),
         each(Write, 1, O::SeekCurrent, {0, 1, 1, 1, 1}, {0, 1, 1, 1, 0}, {0, 1, 1, 1, 0}),
     },
     "a"},
    {"free of an output",
     true,
     "....",
     {
         all(Write, 3, O::SeekCurrent, {0, 3, kAny, 3}),
         each(Free, 0, O::SeekCurrent, {0, 0, 0, kAny, 0}, {0, 3, 3}, {0, 3, 3}),
     }},
};

// Opens one stream of a kind over a case's start state; owns what the test made.
class Harness
{
public:
    // Opens one stream and records Open's result in m_status, which openStatus reports. Input
    // cases either copy data into a malloc'ed block or write it to a file first; output cases open
    // an empty stream.
    Harness(Kind kind, const Case &c, const imagetest::TempDir &dir) : m_kind(kind), m_output(c.output)
    {
        // One name per kind, so each kind uses its own path.
        m_path = dir.file(std::string("stream-") + kKindNames[kind]);
        if (!c.output) {
            if (kind == Mem) {
                // malloc'ed so that Free may release it (one byte for an empty block).
                m_block = static_cast<char *>(std::malloc(c.data.size() + 1));
                // With empty data nothing is copied, but the block is still a valid one-byte
                // allocation.
                std::memcpy(m_block, c.data.data(), c.data.size());
                // The concrete type is kept long enough to call its Open, then ownership moves to
                // m_in.
                auto *s = new CVGMemBuffInput;
                m_status = s->Open(m_block, c.data.size());
                m_in.reset(s);
            } else {
                // The file kinds read a real file holding exactly the case's bytes.
                imagetest::writeFile(m_path, std::vector<uint8_t>(c.data.begin(), c.data.end()));
                if (kind == CFile) {
                    auto *s = new CVGStdFileInput;
                    m_status = s->Open(m_path.c_str());
                    m_in.reset(s);
                } else {
                    auto *s = new QtStdFileInput;
                    m_status = s->Open(QString::fromStdString(m_path));
                    m_in.reset(s);
                }
            }
        } else if (kind == Mem) {
            auto *s = new CVGMemBuffOutput;
            // Only the filler's length matters: "...." opens with a capacity of 4 and "" with a
            // capacity of 0.
            m_status = s->Open(c.data.size());
            // A non-owning alias of m_out, kept for Data and Free on the concrete memory output.
            m_mem = s;
            m_out.reset(s);
        } else if (kind == CFile) {
            auto *s = new CVGStdFileOutput;
            m_status = s->Open(m_path.c_str());
            m_out.reset(s);
        } else {
            auto *s = new QtStdFileOutput;
            m_status = s->Open(QString::fromStdString(m_path));
            m_out.reset(s);
        }
    }

    // The body runs before the members are destroyed, so the memory output's buffer is freed while
    // m_out still exists.
    ~Harness()
    {
        if (m_mem)
            m_mem->Free();
        // Once a Free step has passed the block to the memory input, freeing it here as well would
        // release it twice.
        if (!m_blockFreed)
            std::free(m_block);
    }

    int openStatus() const { return m_status; }

    // Runs one step and returns the stream's status. count is zeroed first because only Read and
    // Write set it; the final return value is reached only by an Op value outside the enum.
    int run(const Step &step, uint64_t &count, const std::string &source)
    {
        count = 0;
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
        switch (step.op) {
        case Read: {
            // Taken before the read, because the read moves the position.
            uint64_t from = position();
            // The spare byte keeps the buffer non-empty when the requested length is 0.
            std::vector<char> buf(size_t(step.arg) + 1);
            int status = m_in->Read(buf.data(), uint64_t(step.arg), count);
            // Whatever arrived is the source's bytes at the old position.
            if (count) {
                // For example, after a seek to 8 and a seek of -4 from the current position, a
                // 3-byte read must return "456".
                EXPECT_EQ(std::string(buf.data(), size_t(count)), source.substr(size_t(from), size_t(count)));
            }
            return status;
        }
        case Write: {
            std::string bytes;
            // The letters continue from m_written, so a 6-byte write and then a 2-byte write give
            // "abcdefgh". In the seek case, 10 letters followed by a rewind and 3 more letters
            // give "klmdefghij".
            for (int64_t i = 0; i < step.arg; ++i)
                bytes += kLetters[(m_written + i) % 26];
            // Advances by the requested length, not by count, so the letter pattern does not
            // depend on how much the stream accepted.
            m_written += step.arg;
            return m_out->Write(bytes.data(), uint64_t(step.arg), count);
        }
        case Seek: return m_output ? m_out->Seek(step.arg, step.origin) : m_in->Seek(step.arg, step.origin);
        case SeekFwd: return m_in->SeekFwd(uint64_t(step.arg));
        case Crop: return m_out->Crop(uint64_t(step.arg));
        case NoCrop: {
            // Switches cropping off, then checks that the getter reports the change.
            int status = m_out->Cropable(false);
            EXPECT_FALSE(m_out->Cropable());
            return status;
        }
        case Free:
            // Only the memory input was given a block that the harness malloc'ed itself; the file
            // inputs own nothing of the harness's.
            if (m_kind == Mem && !m_output)
                m_blockFreed = true;
            return m_output ? m_out->Free() : m_in->Free();
        }
        return -1;
    }

    uint64_t position()
    {
        uint64_t p = 0;
        // A failed Position query counts as a test failure, and 0 is reported in its place.
        EXPECT_EQ(m_output ? m_out->Position(p) : m_in->Position(p), 0);
        return p;
    }
    uint64_t size()
    {
        uint64_t s = 0;
        EXPECT_EQ(m_output ? m_out->Size(s) : m_in->Size(s), 0);
        return s;
    }
    int reallocs() { return m_out->ReallocCount(); }

    // The bytes written, read back after the stream is closed.
    std::string content(size_t n)
    {
        // For the memory output, n bytes are read straight from its buffer.
        if (m_mem)
            return std::string(reinterpret_cast<char *>(m_mem->Data()), n);
        // Destroys the output before the file is read, so afterwards the harness has no output for
        // further steps.
        m_out.reset();
        std::vector<uint8_t> bytes = imagetest::readFile(m_path);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    Kind m_kind;
    bool m_output;
    std::string m_path;
    int m_status = -1;
    // Owned by the harness until a Free step on the memory input takes it over.
    char *m_block = nullptr;
    bool m_blockFreed = false;
    int64_t m_written = 0;
    CVGMemBuffOutput *m_mem = nullptr;
    std::unique_ptr<CVGBaseStreamInput> m_in;
    std::unique_ptr<CVGBaseStreamOutput> m_out;
};

} // namespace

// Runs every case against every kind. Because the open check is an ASSERT, a failed open ends the
// whole test, not just the current case.
TEST(Streams, CaseTableOverAllKinds)
{
    for (const Case &c : kCases) {
        for (int k = 0; k < KindCount; ++k) {
            // Failure messages name the case and the kind, and the inner trace adds the step
            // index.
            SCOPED_TRACE(std::string(c.name) + " / " + kKindNames[k]);
            imagetest::TempDir dir;
            Harness h(Kind(k), c, dir);
            ASSERT_EQ(h.openStatus(), 0);
            for (size_t i = 0; i < c.steps.size(); ++i) {
                SCOPED_TRACE("step " + std::to_string(i));
                const Step &step = c.steps[i];
                const Want &w = step.want[k];
                uint64_t count = 0;
                // The case's data is the source that read bytes are compared with.
                EXPECT_EQ(h.run(step, count, c.data), w.status);
                // The position is checked after failed steps too, which is how the table shows
                // that a refused seek leaves the position where it was.
                if (w.position != kAny) {
                    EXPECT_EQ(int64_t(h.position()), w.position);
                }
                if (w.size != kAny) {
                    EXPECT_EQ(int64_t(h.size()), w.size);
                }
                if (w.count != kAny) {
                    EXPECT_EQ(int64_t(count), w.count);
                }
                if (w.reallocs != kAny) {
                    EXPECT_EQ(h.reallocs(), w.reallocs);
                }
            }
            // Cases with no expected content, such as the freed output, skip this check.
            if (!c.content.empty()) {
                EXPECT_EQ(h.content(c.content.size()), c.content);
            }
        }
    }
}

// Every Open failure must return 1 and leave the stream not inited. An output's Open must empty an
// existing file, and the Qt input must report the file's modification time in milliseconds.
TEST(Streams, OpenFailuresAndFileTime)
{
    imagetest::TempDir dir;
    const std::string missing = dir.file("missing.bin");
    const std::string inMissingFolder = dir.file("no/such/folder.bin");

    CVGMemBuffInput mem;
    // A null buffer is refused even though a non-zero length is given.
    EXPECT_EQ(mem.Open(nullptr, 5), 1);
    EXPECT_FALSE(mem.IsInited());

    CVGStdFileInput cin;
    EXPECT_EQ(cin.Open(missing.c_str()), 1);
    EXPECT_FALSE(cin.IsInited());
    CVGStdFileOutput cout;
    EXPECT_EQ(cout.Open(inMissingFolder.c_str()), 1);
    EXPECT_FALSE(cout.IsInited());

    QtStdFileInput qin;
    EXPECT_EQ(qin.Open(QString::fromStdString(missing)), 1);
    EXPECT_FALSE(qin.IsInited());
    QtStdFileOutput qout;
    EXPECT_EQ(qout.Open(QString::fromStdString(inMissingFolder)), 1);
    EXPECT_FALSE(qout.IsInited());

    // An existing file is emptied by the outputs' Open.
    const std::string path = dir.file("data.bin");
    ASSERT_TRUE(imagetest::writeFile(path, {1, 2, 3, 4, 5}));
    {
        QtStdFileOutput out;
        ASSERT_EQ(out.Open(QString::fromStdString(path)), 0);
        // The preset 99 would show up if Size failed to write the value.
        uint64_t size = 99;
        EXPECT_EQ(out.Size(size), 0);
        EXPECT_EQ(size, 0u);
    }
    ASSERT_TRUE(imagetest::writeFile(path, {1, 2, 3, 4, 5}));
    {
        CVGStdFileOutput out;
        ASSERT_EQ(out.Open(path.c_str()), 0);
        // The C output is closed explicitly before the file is read back.
        EXPECT_EQ(out.Close(), 0);
    }
    EXPECT_TRUE(imagetest::readFile(path).empty());

    ASSERT_TRUE(imagetest::writeFile(path, {1, 2, 3}));
    // The time has a non-zero millisecond part, so fileTime must keep millisecond precision to
    // compare equal.
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(1500000000123);
    {
        // The QFile is scoped so that it is closed before qin opens the same file.
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // The same qin object whose earlier Open failed is reused here.
    ASSERT_EQ(qin.Open(QString::fromStdString(path)), 0);
    EXPECT_TRUE(qin.IsInited());
    EXPECT_EQ(qin.fileTime, stamp.toMSecsSinceEpoch());
}

TEST(Streams, MemoryOutputBufferIsTakenOver)
{
    CVGMemBuffOutput out;
    // A capacity of 2 forces the 5-byte write to grow the buffer.
    ASSERT_EQ(out.Open(2), 0);
    uint64_t put = 0;
    ASSERT_EQ(out.Write("hello", 5, put), 0);
    uint64_t position = 0;
    out.Position(position);
    // Cropping to the write position of 5 leaves a buffer holding exactly the bytes written.
    ASSERT_EQ(out.Crop(position), 0);
    unsigned char *taken = out.Data();
    ASSERT_EQ(out.Close(), 0);  // forgets, frees nothing
    EXPECT_EQ(out.Data(), nullptr);
    EXPECT_FALSE(out.IsInited());
    EXPECT_EQ(std::string(reinterpret_cast<char *>(taken), 5), "hello");
    // After Close, the caller owns the buffer and releases it with std::free.
    std::free(taken);

    // Unchecked position, then a write: the buffer grows to hold it.
    ASSERT_EQ(out.Open(4), 0);
    // Positions past the capacity of 4 are accepted without a check.
    EXPECT_EQ(out.SetPosition(6), 0);
    ASSERT_EQ(out.Write("ab", 2, put), 0);
    uint64_t size = 0;
    out.Size(size);
    // The table's rule for growth is checked here: a 2-byte write at position 6 of a 4-byte buffer
    // leaves a size of 12.
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(std::memcmp(out.Data() + 6, "ab", 2), 0);
    // A crop to a length with no room for its extra byte is refused, not a free.
    EXPECT_EQ(out.Crop(UINT64_MAX), 1);
    // The refused crop leaves the buffer in place, so the following Free still has it to release.
    EXPECT_NE(out.Data(), nullptr);
    out.Free();
}
