#include "zintowindow.h"

#include "codegen.h"
#include "windowservices.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPixmap>
#include <QSplashScreen>
#include <QUrl>

void ZintoWindow::actionClipboard()
{
    setupCodegen();
    QApplication::clipboard()->setText(codegen->makePatcher(codegen->receiverPort()), QClipboard::Clipboard);
}

void ZintoWindow::actionSupercollider()
{
    setupCodegen();
    QApplication::clipboard()->setText(codegen->makeSupercollider(codegen->receiverPort()), QClipboard::Clipboard);
}

void ZintoWindow::actionSavePd()
{
    savePdPatch(&Codegen::makePdFile);
}

void ZintoWindow::actionSavePdVanilla()
{
    savePdPatch(&Codegen::makePdVanillaFile);
}

void ZintoWindow::savePdPatch(int (Codegen::*generator)(int, QFile *))
{
    setupCodegen();
    QFileDialog dialog(this, tr("Save PureData patch"), QDir::homePath());
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(".pd");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (services->execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().size() != 1)
        return;
    QFile file(dialog.selectedFiles().first());
    if (!file.open(QIODevice::WriteOnly)) {
        services->message(this, tr("Error. Could not write the Pd patch to %1: %2")
                                    .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        return;
    }
    (codegen.get()->*generator)(codegen->receiverPort(), &file);
    file.close();
}

void ZintoWindow::actionArduino()
{
    setupCodegen();
    QFileDialog dialog(this, tr("Save Arduino Code"), QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (services->execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().size() != 1)
        return;
    const QString folder = dialog.selectedFiles().first();
    if (writeSketch() && !codegen->copySketchTo(folder))
        services->message(this, tr("Error. Could not save the Arduino sketch into %1.")
                                    .arg(QDir::toNativeSeparators(folder)));
}

// The user guide ships with the application, beside the bridge.
void ZintoWindow::actionDocumentation()
{
    services->openUrl(QUrl::fromLocalFile(QDir::cleanPath(resourcesPath() + "/guide/index.html")));
}

// Each use opens a new splash screen; a click hides it.
void ZintoWindow::actionAbout()
{
    auto *splash = new QSplashScreen(QPixmap(":/gfx/gfx/zintoprog-about.png"));
    splash->show();
}
