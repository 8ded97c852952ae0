#pragma once

#include "arduinoupload.h"

#include <QList>
#include <QMessageBox>
#include <QString>

class QDialog;
class QUrl;
class QWidget;

// What the window asks of the desktop: message boxes, questions, file dialogs, the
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
    // A modal question with the given buttons; returns the one pressed.
    virtual QMessageBox::StandardButton ask(QWidget *parent, const QString &text,
                                            QMessageBox::StandardButtons buttons);
    virtual QList<SerialPort> serialPorts();
    // False when no program could open it.
    virtual bool openUrl(const QUrl &url);
};
