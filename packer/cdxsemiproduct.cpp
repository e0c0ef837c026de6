#include "cdxsemiproduct.h"

#include "cdxcontroller.h"
#include "cdxstorage.h"
#include "ui_cdxsemiproduct.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

CDXSemiProduct::CDXSemiProduct(CDXStorage *storage, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_storage(storage)
    , ui(new Ui::CDXSemiProductClass)
{
    ui->setupUi(this);
    // The project folder is the folder of the project file, whatever its name.
    storage->registerProtocol(QString::fromLatin1(kBookTag), QFileInfo(storage->projectPath).absolutePath());
    storage->setTmpFolder();
    QFile::copy(storage->projectPath, storage->folder(QString::fromLatin1(kTmpFolderName)) + kOriginalFileName);
    m_controller = new CDXController(storage);
    connect(m_controller, &CDXController::currentValue, this, &CDXSemiProduct::currentValue);
    connect(m_controller, &CDXController::stageComplete, this, &CDXSemiProduct::changeStatus);
    connect(m_controller, &CDXController::resizeFail, this, &CDXSemiProduct::emergencyExit);
    connect(m_controller, &CDXController::fatalError, this, &CDXSemiProduct::fatalExit);
    connect(m_controller, &QThread::finished, this, &CDXSemiProduct::workerFinished);
}

CDXSemiProduct::~CDXSemiProduct()
{
    delete m_controller;  // stops and awaits the worker first
    delete ui;
}

void CDXSemiProduct::start()
{
    m_controller->start(QThread::InheritPriority);
}

void CDXSemiProduct::currentValue(int value)
{
    const int total = m_controller->total();
    ui->lbCurrentValue->setText(QString::number(value) + QLatin1String(" / ") + QString::number(total));
    const int barValue = total > 0 ? qRound(double(value) / double(total) * 100.0) : 0;
    qDebug() << "pbValue ==" << barValue;
    ui->progressBar->setValue(barValue);
}

void CDXSemiProduct::changeStatus(const QString &stage)
{
    if (stage == QLatin1String("resize")) {
        qDebug() << "CDXSemiProduct::changeStatus - resize complete";
        ui->lbStatus->setText(QString::fromUtf8("Упаковываем макет ..."));
    } else if (stage == QLatin1String("pack")) {
        qDebug() << "CDXSemiProduct::changeStatus - pack complete";
        finish(m_cancelled ? 1 : 0);
    }
}

void CDXSemiProduct::emergencyExit(const QString &fileName, int page, const QString &reason)
{
    if (m_done)
        return;
    // Set before the box's own event loop runs: workerFinished() arrives there.
    m_done = true;
    m_errorFlag = 1;
    QString text = QString::fromUtf8("Ошибка на странице ") + QString::number(page) + QLatin1String(".\n")
        + QString::fromUtf8("Не удалось обработать фотографию ") + fileName;
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    qDebug().noquote() << "CDXSemiProduct::emergencyExit" << text;
    if (!m_cancelled)
        QMessageBox::critical(this, QString::fromUtf8("Ошибка!"), text, QMessageBox::Ok);
    finish(1);
}

void CDXSemiProduct::fatalExit(const QString &message)
{
    if (m_done)
        return;
    std::fprintf(stderr, "packer: %s\n", message.toLocal8Bit().constData());
    finish(2);
}

void CDXSemiProduct::closeEvent(QCloseEvent *event)
{
    // Closing during a run stops it: the worker ends at the next photo or
    // file, then workerFinished() ends the program with code 1.
    if (!m_done && m_controller->isRunning()) {
        qDebug() << "CDXSemiProduct::closeEvent - run cancelled";
        m_cancelled = true;
        m_controller->requestInterruption();
    }
    event->accept();
}

void CDXSemiProduct::workerFinished()
{
    // Queued after the worker's last signal, so a regular ending came first.
    if (!m_done)
        finish(1);
}

void CDXSemiProduct::finish(int code)
{
    m_done = true;  // the worker's later signals (finished) change nothing
    m_errorFlag = code;
    m_controller->wait();
    m_storage->removeTmpFolder();
    QApplication::quit();
}
