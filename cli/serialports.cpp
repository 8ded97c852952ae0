/*
 * Lists the ports afresh on each call, through QSerialPortInfo; with none present the list is
 * empty.
 */
#include "serialports.h"

#include <QSerialPortInfo>

QList<ArduinoUpload::SerialPort> serialPorts()
{
    QList<ArduinoUpload::SerialPort> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.vendorIdentifier(), info.productIdentifier(), info.portName()});
    return ports;
}
