#pragma once

#include "arduinoupload.h"

#include <QList>
#include <QString>

class QDialog;
class QUrl;
class QWidget;

// What the window asks of the desktop: message boxes, file dialogs, the
// serial ports and opening a document. The window talks to these only
// through this class, so that tests can answer in place of a user or a board.
class WindowServices
{
public:
    using SerialPort = ArduinoUpload::SerialPort;

    virtual ~WindowServices() = default;

    // A modal box with only the text and one OK button; returns when dismissed.
    virtual void message(QWidget *parent, const QString &text);
    // Runs a configured dialog modally; returns its QDialog::DialogCode.
    virtual int execDialog(QDialog &dialog);
    // The platform's dialog for choosing an existing file; empty when cancelled.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &filter);
    virtual QList<SerialPort> serialPorts();
    virtual void openUrl(const QUrl &url);
};
