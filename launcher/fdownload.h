// The list window of downloaded packages, opened with the J key.
#ifndef FDOWNLOAD_H
#define FDOWNLOAD_H

#include <QDialog>
#include <QStringList>

class Ui_fdownload;

class fdownload : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(fdownload)
public:
    explicit fdownload(QWidget *parent = nullptr);
    ~fdownload() override;

    // Appends one row per text, in order.
    void setList(const QStringList &list);

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui_fdownload *ui;
};

#endif // FDOWNLOAD_H
