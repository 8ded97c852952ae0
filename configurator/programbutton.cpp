/*
 * Runs one programming job at a time and keeps the button, the progress bar and the log in step
 * with it. program() builds the request and starts the job, whose output then flows straight to
 * the log; ended() puts the widgets back when the job reports its end. The caller decides from
 * isRunning() whether a press means program() or cancel().
 */
#include "programbutton.h"

#include "arduinoupload.h"
#include "codegen.h"
#include "programjob.h"
#include "setup.h"
#include "windowlog.h"
#include "windowservices.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>

ProgramButton::ProgramButton(QPushButton *button, QProgressBar *progress, QTextBrowser *logView, WindowLog *log,
                             WindowServices *services, QWidget *window)
    : QObject(window), button(button), progress(progress), logView(logView), log(log), services(services),
      window(window), ide(new ProgramJob)
{
    connect(ide.get(), &ProgramJob::output, log, &WindowLog::appendOutput);
    connect(ide.get(), &ProgramJob::ended, this, &ProgramButton::ended);
}

ProgramButton::~ProgramButton()
{
    ide->disconnect();
    ide.reset();
}

bool ProgramButton::isRunning() const
{
    return ide->isRunning();
}

void ProgramButton::cancel()
{
    ide->cancel();
}

void ProgramButton::program(Codegen &codegen, const Setup &setup, int b, const QString &note)
{
    const Setup::Board programmed = setup.board(b);
    ProgramJob::Request request;
    request.port = programmed.port.isEmpty() ? ArduinoUpload::leonardoPort(services->serialPorts()) : programmed.port;
    request.idePath = ArduinoUpload::storedPath();
    // Passed along with the request, so the job can put a warning to the user; anything but OK
    // counts as a refusal.
    request.confirm = [this](const QString &warning) {
        return services->ask(window, warning, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    log->startOutput();
    QString error;
    ProgramJob::Stop stop = ProgramJob::Stop::Selection;
    codegen.setBoardName(programmed.name);
    // A failed start returns before the button and the bar are touched, so they need no resetting.
    if (!ide->start(codegen, setup.boardAlone(b), request, &stop, &error)) {
        // Without a board the log says so too: it shows this press's outcome.
        if (stop == ProgramJob::Stop::Board)
            logView->setText(error);
        if (!error.isEmpty())
            services->message(window, error);
        return;
    }
    logView->setText(ArduinoUpload::startMessage());
    if (!programmed.name.isEmpty())
        logView->append(tr("The board \"%1\", on %2.").arg(programmed.name, request.port));
    if (!note.isEmpty())
        logView->append(note);
    // An empty range makes the bar show activity without a percentage, until ended() gives it a
    // real range again.
    progress->setRange(0, 0);
    button->setText(tr("&Cancel"));
}

void ProgramButton::ended(const QString &lastLine, bool succeeded)
{
    log->endOutput();
    log->append(lastLine);
    progress->setRange(0, 100);
    progress->setValue(succeeded ? 100 : 0);
    button->setText(tr("&Program"));
}
