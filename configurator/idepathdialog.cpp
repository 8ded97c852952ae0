/*
 * Accepts a folder where QFileDialog in ExistingFile mode would only enter it: accept() closes the
 * dialog itself once holdsIde() approves the single selection.
 */
#include "idepathdialog.h"

#include <QDir>
#include <QFileInfo>

IdePathDialog::IdePathDialog(QWidget *parent)
    : QFileDialog(parent, tr("Set Arduino Path"))
{
    setFileMode(QFileDialog::ExistingFile);
    setOption(QFileDialog::DontUseNativeDialog); // a native dialog would not ask accept()
    setNameFilters({tr("Arduino IDE (arduino arduino-cli Arduino.app)"), tr("All files (*)")});
}

bool IdePathDialog::holdsIde(const QString &folder)
{
    const QFileInfo info(folder);
    // An .app folder passes by name alone; any other, say /opt/ide, needs a file /opt/ide/arduino.
    return info.isDir() && (info.fileName().endsWith(QLatin1String(".app")) || QFileInfo(QDir(folder).filePath("arduino")).isFile());
}

void IdePathDialog::accept()
{
    const QStringList chosen = selectedFiles();
    if (chosen.size() == 1 && holdsIde(chosen.first())) {
        done(QDialog::Accepted);
        return;
    }
    QFileDialog::accept();
}
