#pragma once

#include "windowservices.h"

#include <QFileDialog>
#include <QStringList>
#include <QUrl>

#include <functional>

// Answers the window in place of a user and a board: records message
// boxes and opened documents, offers a fixed list of serial ports, and
// answers file dialogs with a prepared choice or cancels them.
class FakeWindowServices : public WindowServices
{
public:
    void message(QWidget *parent, const QString &text) override;
    int execDialog(QDialog &dialog) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &filter) override;
    QList<SerialPort> serialPorts() override { return ports; }
    void openUrl(const QUrl &url) override { openedUrls.append(url); }

    QStringList messages;
    // Whether the window was visible when each message was shown.
    QList<bool> shownOverVisibleWindow;
    QList<SerialPort> ports;
    QList<QUrl> openedUrls;

    // The next file dialog: cancelled when dialogChoice is empty, otherwise
    // dialogChoice is typed into it inside dialogDirectory and accepted.
    QString dialogDirectory;
    QString dialogChoice;
    // What the last file dialog was set up with.
    QString dialogCaption;
    QFileDialog::FileMode dialogFileMode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode dialogAcceptMode = QFileDialog::AcceptOpen;
    QFileDialog::Options dialogOptions;
    QString dialogDefaultSuffix;
    QString dialogStartDirectory;

    // Answers every dialog that is not a file dialog; rejects it when unset.
    std::function<int(QDialog &)> answerDialog;

    // The answer of the open-file dialog ("Set Arduino Path"): empty cancels.
    QString openFileChoice;
    QString openFileCaption;
};
