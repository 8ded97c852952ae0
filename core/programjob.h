#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Codegen;
class QProcess;
class Setup;
class UploadProcess;

// Programming the board once, as the window's Program button and the zinto
// command both do it: the selection's checks, the sketch written into the
// generator's folder, the board's port, the IDE, then the IDE compiling and
// uploading in a shell. The upload runs in the event loop; its output and
// its end arrive as signals. Ending or destroying the job ends the IDE with
// everything it started.
class ProgramJob : public QObject
{
    Q_OBJECT

public:
    // Where start() stopped before the upload.
    enum class Stop { Selection, Declined, Sketch, Board, Ide };

    struct Request
    {
        // The board's serial port under /dev; empty when no board was found.
        QString port;
        // The "Arduino Path" setting: what the user chose as the IDE.
        QString idePath;
        // Asked with a warning about modules that disturb each other; false
        // stops. Without it the upload goes on.
        std::function<bool(const QString &warning)> confirm;
    };

    explicit ProgramJob(QObject *parent = nullptr);
    ~ProgramJob() override;

    // Checks the selection, writes its sketch with codegen and starts the
    // IDE; output() and ended() follow. False when it stopped before the
    // upload: *stop then says where and *error why (empty when confirm
    // declined); either may be null. An upload that still runs is cancelled
    // first.
    bool start(Codegen &codegen, const Setup &setup, const Request &request, Stop *stop, QString *error);
    bool isRunning() const;
    // Ends the IDE and what it started; ended() comes before it returns.
    void cancel();
    // The shell of the latest upload; null before the first.
    const QProcess *process() const;

signals:
    // The IDE's output as it was read, standard error merged into it.
    void output(const QByteArray &bytes);
    // The upload's closing line: "done!" (succeeded), why it failed, or
    // that it was cancelled.
    void ended(const QString &lastLine, bool succeeded);

private:
    std::unique_ptr<UploadProcess> shell;
    bool cancelled = false;
};
