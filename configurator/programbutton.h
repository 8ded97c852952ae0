#pragma once

#include <QObject>

#include <memory>

class Codegen;
class ProgramJob;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class Setup;
class WindowLog;
class WindowServices;

// The Program button with its progress bar: a press programs a board of the
// set-up through the Arduino IDE, whose output goes to the log, and while
// the IDE runs the button reads Cancel and a press ends it.
class ProgramButton : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the messages and questions.
    ProgramButton(QPushButton *button, QProgressBar *progress, QTextBrowser *logView, WindowLog *log,
                  WindowServices *services, QWidget *window);
    // The IDE's group is ended with its signals cut first: none may reach a
    // window half destroyed.
    ~ProgramButton() override;

    const ProgramJob &job() const { return *ide; }
    // Programs board b of the set-up on the port chosen for it, or else on
    // the Leonardo found; the sketch carries the board's name. note: what
    // the log says about the board's rate, if anything.
    void program(Codegen &codegen, const Setup &setup, int b, const QString &note);
    bool isRunning() const;
    void cancel();

private:
    void ended(const QString &lastLine, bool succeeded);

    QPushButton *button;
    QProgressBar *progress;
    QTextBrowser *logView;
    WindowLog *log;
    WindowServices *services;
    QWidget *window;
    std::unique_ptr<ProgramJob> ide;
};
