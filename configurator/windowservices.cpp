#include "windowservices.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QSerialPortInfo>
#include <QUrl>

void WindowServices::message(QWidget *parent, const QString &text)
{
    QMessageBox box(parent);
    box.setText(text);
    box.exec();
}

int WindowServices::execDialog(QDialog &dialog)
{
    return dialog.exec();
}

QString WindowServices::getOpenFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QList<WindowServices::SerialPort> WindowServices::serialPorts()
{
    QList<SerialPort> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.vendorIdentifier(), info.productIdentifier(), info.portName()});
    return ports;
}

void WindowServices::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
