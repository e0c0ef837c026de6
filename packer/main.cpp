// The packer: turns a saved project into an order archive.
//   packer <project file> <archive> [",extra1,extra2"]
// Exit code: 0 archive written, 1 a photo failed (or the run was stopped),
// 2 no order can be made (bad arguments, unreadable project, archive not writable).
#include "cdxsemiproduct.h"
#include "cdxstorage.h"

#include <QApplication>
#include <QDebug>
#include <QTextCodec>
#include <cstdio>
#include <malloc.h>

int main(int argc, char *argv[])
{
    // Photo buffers go back to the system when freed. With glibc's sliding
    // threshold, buffers of a few megabytes freed on a worker stay in its
    // arena: the resident size grew past what the memory budget counts.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Arguments, file names and 8-bit texts are UTF-8 whatever the locale says.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    if (argc < 3) {
        std::fprintf(stderr, "usage: packer <project file> <archive.zip> [,extra1,extra2]\n");
        return 2;
    }
    QApplication app(argc, argv);
    // The window is the program's only view; closing it must not end the loop
    // before the worker has stopped.
    QApplication::setQuitOnLastWindowClosed(false);

    int code;
    {
        CDXStorage storage;
        const QStringList args = QApplication::arguments();
        storage.projectPath = args.at(1);
        storage.outputPath = args.at(2);
        if (args.size() >= 4) {
            storage.addAdditionalFiles(args.at(3));
            qDebug() << "storage.additionalFiles = " << storage.additionalFiles;
        }
        CDXSemiProduct window(&storage);
        window.show();
        window.start();
        QApplication::exec();
        code = window.errorFlag();
    }
    return code;
}
