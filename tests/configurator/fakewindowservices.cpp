/*
 * Stands in for the message boxes, dialogs and questions a window would show, answering at once
 * from values a test sets beforehand and keeping what was asked for the test to compare.
 */
#include "fakewindowservices.h"

#include <QWidget>

void FakeWindowServices::message(QWidget *parent, const QString &text)
{
    messages.append(text);
    shownOverVisibleWindow.append(parent && parent->isVisible());
}

int FakeWindowServices::execDialog(QDialog &dialog)
{
    auto *asFileDialog = qobject_cast<QFileDialog *>(&dialog);
    if (!asFileDialog)
        return answerDialog ? answerDialog(dialog) : QDialog::Rejected;
    QFileDialog &fileDialog = *asFileDialog;
    dialogCaption = fileDialog.windowTitle();
    dialogFileMode = fileDialog.fileMode();
    dialogAcceptMode = fileDialog.acceptMode();
    dialogOptions = fileDialog.options();
    dialogDefaultSuffix = fileDialog.defaultSuffix();
    dialogStartDirectory = fileDialog.directory().path();
    // The dialog's set-up is recorded before this exit, so a test can check a cancelled dialog
    // too.
    if (dialogChoice.isEmpty())
        return QDialog::Rejected;
    // The dialog itself turns the typed name into the selected path,
    // adding its default suffix as it would for a user.
    fileDialog.setDirectory(dialogDirectory);
    fileDialog.selectFile(dialogChoice);
    return QDialog::Accepted;
}

QMessageBox::StandardButton FakeWindowServices::ask(QWidget *, const QString &text,
                                                    QMessageBox::StandardButtons buttons)
{
    questions.append(text);
    if (whileAsking)
        whileAsking();
    // Taken from the front after whileAsking has run, so the callback can still queue the answer
    // to this very question.
    if (!answers.isEmpty())
        return answers.takeFirst();
    if (buttons & QMessageBox::Discard)
        return QMessageBox::Discard;
    // The lowest set bit wins: Save (0x800) with Cancel (0x400000) gives Save.
    for (int bit = 0; bit < 32; ++bit)
        if (buttons & (1u << bit))
            return static_cast<QMessageBox::StandardButton>(1u << bit);
    return QMessageBox::NoButton;
}
