/*
 * Carries out the window's desktop requests with real Qt dialogs, the serial port list and the
 * system's URL opener, keeping no state between calls.
 */
#include "windowservices.h"

#include <QDesktopServices>
#include <QDialog>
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

QMessageBox::StandardButton WindowServices::ask(QWidget *parent, const QString &text,
                                                QMessageBox::StandardButtons buttons)
{
    QMessageBox box(parent);
    box.setText(text);
    box.setStandardButtons(buttons);
    // With standard buttons set, exec returns the pressed button's own value, so the cast is
    // exact.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QList<WindowServices::SerialPort> WindowServices::serialPorts()
{
    QList<SerialPort> ports;
    // Ports without USB identifiers are listed too, with zeros for both numbers.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.vendorIdentifier(), info.productIdentifier(), info.portName()});
    return ports;
}

bool WindowServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
