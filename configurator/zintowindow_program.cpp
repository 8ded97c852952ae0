#include "zintowindow.h"

#include "arduinoupload.h"
#include "codegen.h"
#include "idepathdialog.h"
#include "programjob.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

void ZintoWindow::programClicked()
{
    // While the IDE runs the button reads Cancel.
    if (programJob->isRunning()) {
        programJob->cancel();
        return;
    }
    // The current tab's board, on the port chosen for it or else on the
    // Leonardo found; the sketch carries the board's name.
    const int board = currentBoard();
    const Setup::Board programmed = model.setup().board(board);
    ProgramJob::Request request;
    request.port = programmed.port.isEmpty() ? ArduinoUpload::leonardoPort(services->serialPorts()) : programmed.port;
    request.idePath = arduinoPath();
    request.confirm = [this](const QString &warning) {
        return services->ask(this, warning, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    uploadPartialLine.clear();
    QString error;
    ProgramJob::Stop stop = ProgramJob::Stop::Selection;
    codegen->setBoardName(programmed.name);
    if (!programJob->start(*codegen, model.setup().boardAlone(board), request, &stop, &error)) {
        // Without a board the log says so too: it shows this press's outcome.
        if (stop == ProgramJob::Stop::Board)
            ui->textBrowser->setText(error);
        if (!error.isEmpty())
            services->message(this, error);
        return;
    }
    ui->textBrowser->setText(ArduinoUpload::startMessage());
    if (!programmed.name.isEmpty())
        ui->textBrowser->append(tr("The board \"%1\", on %2.").arg(programmed.name, request.port));
    const QString limit = rateLimit();
    if (!limit.isEmpty())
        ui->textBrowser->append(limit);
    ui->progressBar->setRange(0, 0);
    ui->pushButtonProgram->setText(tr("&Cancel"));
}

// Output arrives in pieces that split lines anywhere: only whole lines go
// to the log, the rest waits for the next piece (or the end). The log is
// written at most 30 times a second, so that an IDE printing fast costs a
// few large insertions instead of many small ones.
void ZintoWindow::appendOutput(QByteArray output)
{
    const int zero = output.indexOf('\0');
    if (zero >= 0)
        output.truncate(zero);
    uploadPartialLine += output;
    if (!logFlush) {
        logFlush = new QTimer(this);
        logFlush->setSingleShot(true);
        logFlush->setInterval(1000 / 30);
        connect(logFlush, &QTimer::timeout, this, &ZintoWindow::flushOutput);
    }
    if (!logFlush->isActive())
        logFlush->start();
}

void ZintoWindow::flushOutput()
{
    const int end = uploadPartialLine.lastIndexOf('\n');
    if (end < 0)
        return;
    appendLog(QString::fromUtf8(uploadPartialLine.left(end)).remove('\r'));
    uploadPartialLine.remove(0, end + 1);
}

// Plain text, one paragraph a line, whatever the text looks like; the view
// follows the end unless the user has scrolled up. The document keeps only
// the latest lines.
void ZintoWindow::appendLog(const QString &lines)
{
    QScrollBar *scrollBar = ui->textBrowser->verticalScrollBar();
    const bool atEnd = scrollBar->value() == scrollBar->maximum();
    QTextDocument *document = ui->textBrowser->document();
    // Lines that the document would drop at once are not inserted at all.
    int start = lines.size();
    for (int kept = 0; kept < document->maximumBlockCount() && start > 0; ++kept)
        start = lines.lastIndexOf('\n', start - 1);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (!document->isEmpty())
        cursor.insertBlock();
    cursor.insertText(start > 0 ? lines.mid(start + 1) : lines);
    if (atEnd)
        scrollBar->setValue(scrollBar->maximum());
}

void ZintoWindow::endUpload(const QString &lastLine, bool succeeded)
{
    if (!uploadPartialLine.isEmpty() && !uploadPartialLine.endsWith('\n'))
        uploadPartialLine += '\n';
    flushOutput();
    appendLog(lastLine);
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(succeeded ? 100 : 0);
    ui->pushButtonProgram->setText(tr("&Program"));
}

void ZintoWindow::actionPath()
{
    IdePathDialog dialog(this);
    if (services->execDialog(dialog) == QDialog::Accepted && dialog.selectedFiles().size() == 1
        && !ArduinoUpload::setStoredPath(dialog.selectedFiles().first()))
        settingsNotSaved(tr("the Arduino IDE's path"));
}

QString ZintoWindow::arduinoPath()
{
    return ArduinoUpload::storedPath();
}
