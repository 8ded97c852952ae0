#pragma once

#include "windowservices.h"

#include <QFileDialog>
#include <QStringList>
#include <QUrl>

#include <functional>

// Answers the window in place of a user and a board: records message
// boxes, questions and opened documents, offers a fixed list of serial ports, and
// answers file dialogs with a prepared choice or cancels them.
class FakeWindowServices : public WindowServices
{
public:
    void message(QWidget *parent, const QString &text) override;
    int execDialog(QDialog &dialog) override;
    QMessageBox::StandardButton ask(QWidget *parent, const QString &text,
                                    QMessageBox::StandardButtons buttons) override;
    QList<SerialPort> serialPorts() override { return ports; }
    bool openUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        return urlOpens;
    }

    QStringList messages;
    // Whether the window was visible when each message was shown.
    QList<bool> shownOverVisibleWindow;
    QList<SerialPort> ports;
    QList<QUrl> openedUrls;
    bool urlOpens = true;

    // Questions asked, and the answer given to each (while there is none
    // left, Discard where offered, else the first of the offered buttons).
    QStringList questions;
    QList<QMessageBox::StandardButton> answers;
    // Runs inside each question, as the event loop of a modal box would.
    std::function<void()> whileAsking;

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
};
