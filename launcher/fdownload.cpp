/*
 * Dialog holding a list widget filled from setList, retranslated when the application's language
 * changes.
 */
#include "fdownload.h"

#include "ui_fdownload.h"

fdownload::fdownload(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_fdownload)
{
    ui->setupUi(this);
}

fdownload::~fdownload()
{
    delete ui;
}

void fdownload::setList(const QStringList &list)
{
    for (const QString &text : list)
        ui->listWidget->insertItem(ui->listWidget->count(), text);
}

void fdownload::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
