// The packer's progress window: runs the controller, shows its progress and
// ends the program. The exit code is errorFlag(): 0 after a complete run,
// 1 after a failed photo or a run stopped by closing the window, 2 when no
// order can be made (unreadable project, archive not writable).
//
// Threads: GUI only; the controller's signals arrive as queued calls.
#ifndef CDXSEMIPRODUCT_H
#define CDXSEMIPRODUCT_H

#include <QWidget>

class CDXController;
class CDXStorage;
namespace Ui {
class CDXSemiProductClass;
}

class CDXSemiProduct : public QWidget
{
    Q_OBJECT

public:
    explicit CDXSemiProduct(CDXStorage *storage, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CDXSemiProduct() override;

    void start();
    int errorFlag() const { return m_errorFlag; }
    CDXController *controller() const { return m_controller; }

public slots:
    void currentValue(int value);
    void changeStatus(const QString &stage);
    void emergencyExit(const QString &fileName, int page, const QString &reason = QString());
    void fatalExit(const QString &message);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void workerFinished();

private:
    void finish(int code);

    CDXController *m_controller = nullptr;
    CDXStorage *m_storage;
    int m_errorFlag = 0;
    Ui::CDXSemiProductClass *ui;
    bool m_done = false;       // the run's ending has been handled
    bool m_cancelled = false;  // closed by the user while running
};

#endif // CDXSEMIPRODUCT_H
