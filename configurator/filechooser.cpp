/*
 * Runs the file dialogs for opening, saving and picking a folder. Each method sets up its own
 * QFileDialog and passes it to run(), which shows it through WindowServices and remembers the
 * choice for the next dialog's start.
 */
#include "filechooser.h"

#include "windowservices.h"
#include "windowsettings.h"

#include <QFileDialog>

namespace {

bool run(WindowServices *services, QFileDialog &dialog, const std::function<void(const QString &)> &notSaved)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Exactly one path must be selected, which is what lets the callers take first() once this
    // returns true.
    if (services->execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().size() != 1)
        return false;
    // Failing to remember the folder is only reported; the user's choice still counts.
    if (!WindowSettings::rememberChosen(dialog.selectedFiles().first()))
        notSaved(QFileDialog::tr("the folder of the last chosen file"));
    return true;
}

} // namespace

FileChooser::FileChooser(QWidget *parent, WindowServices *services, std::function<void(const QString &)> notSaved)
    : parent(parent), services(services), notSaved(std::move(notSaved))
{
}

QString FileChooser::open(const QString &caption, const QString &filter)
{
    QFileDialog dialog(parent, caption, WindowSettings::lastFolder(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(services, dialog, notSaved) ? dialog.selectedFiles().first() : QString();
}

QString FileChooser::save(const QString &caption, const QString &filter, const QString &suffix, const QString &folder)
{
    // A given folder changes only where this dialog starts; what is chosen is remembered all the
    // same.
    QFileDialog dialog(parent, caption, folder.isEmpty() ? WindowSettings::lastFolder() : folder, filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return run(services, dialog, notSaved) ? dialog.selectedFiles().first() : QString();
}

QString FileChooser::folder(const QString &caption)
{
    QFileDialog dialog(parent, caption, WindowSettings::lastFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(services, dialog, notSaved) ? dialog.selectedFiles().first() : QString();
}
