// The platform layer: file addresses from drops, and the OS probe, which must
// start no process.
#include "storage/cdxmacosinfo.h"
#include "storage/cdxmacosutils.h"
#include "common/testtime.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

TEST(GetUrlFromFileId, PathBasedAndDecoded)
{
    struct Row
    {
        const char *input;
        const char *expected;
    };
    const Row rows[] = {
        {"file:///tmp/a%20b.jpg", "file:///tmp/a b.jpg"},
        {"file:///tmp/plain.jpg", "file:///tmp/plain.jpg"},
        {"file:///tmp/100%25.jpg", "file:///tmp/100%.jpg"},
        {"file:///tmp/%C3%A9t%C3%A9.jpg", "file:///tmp/\xC3\xA9t\xC3\xA9.jpg"},
        {"FILE:///tmp/x.png", "file:///tmp/x.png"},
        {"file:/tmp/x.png", "file:///tmp/x.png"},
        {"file:///tmp/a b.jpg", "file:///tmp/a b.jpg"},
        // Not file addresses, or not a path: the empty text.
        {"http://example.com/a.jpg", ""},
        {"https://example.com/a.jpg", ""},
        {"/tmp/a.jpg", ""},
        {"file:a.jpg", ""},
        {"", ""},
        // Escapes that are not UTF-8 cannot become a path.
        {"file:///tmp/%FF.jpg", ""},
        {"file:///tmp/a%E2%82", ""},
    };
    CDXMacOSUtils utils;
    for (const Row &row : rows)
        EXPECT_EQ(utils.getUrlFromFileId(QString::fromUtf8(row.input)).toStdString(), row.expected) << row.input;
}

TEST(GetUrlFromFileId, KeepsSurrogatePairs)
{
    // U+1F4F7 (a camera) is one character outside the basic plane: two UTF-16 units.
    const QString url = CDXMacOSUtils().getUrlFromFileId("file:///tmp/%F0%9F%93%B7.jpg");
    EXPECT_EQ(url, QStringLiteral("file:///tmp/") + QString::fromUcs4(U"\U0001F4F7") + QStringLiteral(".jpg"));
    EXPECT_EQ(url.size(), int(sizeof("file:///tmp/.jpg")) - 1 + 2);
    EXPECT_TRUE(url.at(12).isHighSurrogate());
}

TEST(OsProbe, VersionRule)
{
    struct Row
    {
        const char *version;
        bool yosemite;
    };
    const Row rows[] = {
        {"10.10.5", true}, {"10.10", true}, {"10.9.5", false}, {"10.11", false}, {"12", false}, {"", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CDXMacOSInfo::isYosemiteVersion(row.version), row.yosemite) << row.version;
    EXPECT_EQ(CDXMacOSInfo().isYosemite(), CDXMacOSInfo::isYosemiteVersion(QSysInfo::productVersion()));
}

// From here on the process dies (SIGSYS) when it creates a process or runs a
// program; threads may still be made. Applies to every thread.
bool forbidNewProcesses()
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        // clone3 hides its flags in memory: refuse it, so the C library falls
        // back to clone, whose flags can be read.
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fork, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_vfork, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execve, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execveat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    return syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0;
}

// The probe's answer comes from QSysInfo: building it must not run a shell or
// any other program. Each case runs in a child process under the filter; the
// first shows that the filter catches a started program.
TEST(OsProbeDeathTest, StartsNoProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!forbidNewProcesses())
                std::_Exit(2);
            QProcess process;
            process.start(QStringLiteral("/bin/true"), QStringList());
            process.waitForFinished(scaledMs(5000));
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGSYS), "");
    EXPECT_EXIT(
        {
            if (!forbidNewProcesses())
                std::_Exit(2);
            CDXMacOSInfo probe;
            std::_Exit(probe.isYosemite() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
