/*
 * Runs one command per process: run() picks a method by the first argument, and that method parses
 * the rest, reads its input file and returns the exit status. generate, program and receivers load
 * a Setup and work through a Codegen; csv streams a recording to standard output instead. Helpers
 * report their own errors: usageError() gives status 2 and fail() 1, while parse() and
 * chooseBoard() return false with the status to hand on. An upload runs in an event loop, which
 * watches a flag set by the signal handler.
 */
#include "zintocommand.h"

#include "arduinoupload.h"
#include "boardname.h"
#include "boardselections.h"
#include "codegen.h"
#include "conditionfile.h"
#include "csvexport.h"
#include "programjob.h"
#include "recordingheader.h"
#include "recordingreader.h"
#include "safewrite.h"
#include "serialports.h"
#include "setup.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// The receiver options stand here, in receiverKinds and in the two "choose one of" errors of
// receivers(); a new kind has to be added to each.
const char usageText[] =
    "Usage:\n"
    "  zinto modules                       the modules the sensor board takes: kind, name\n"
    "  zinto generate SETUP OUTDIR [--board NAME]\n"
    "                                      the sketch folder and every receiver into OUTDIR\n"
    "  zinto program SETUP [--port PORT] [--board NAME]\n"
    "                                      compile the sketch and upload it to the board\n"
    "  zinto receivers SETUP --max|--pd|--pd-extended|--sc [FILE]\n"
    "                                      one receiver, into FILE or to standard output\n"
    "  zinto csv RECORDING [--conditioning FILE]\n"
    "                                      a bridge's recording as CSV rows (time, connector,\n"
    "                                      values), raw or conditioned as FILE says\n"
    "  zinto --help | --version\n"
    "SETUP is a set-up file (.zinto) as the window saves it. NAME is the name the board\n"
    "announces, which its addresses then carry (/zinto/NAME/A0-Sound); with a set-up of\n"
    "several boards, the name of the board to generate or program (the receivers cover\n"
    "every board).\n";

// 0 until a signal comes, then its number. volatile sig_atomic_t is the type a handler may write
// while the program reads it.
volatile std::sig_atomic_t stopSignal = 0;

// Only stores the number: a signal handler may not call into Qt, so program() polls the flag and
// cancels the job from its event loop.
extern "C" void rememberSignal(int signal)
{
    stopSignal = signal;
}

// Ctrl+C or SIGTERM during an upload stops the IDE and lets the command end
// normally, so that the temporary sketch folder is removed.
void catchStopSignals()
{
    // Zeroed flags leave SA_RESTART off, so a system call that the signal interrupts may return
    // EINTR instead of going on.
    struct sigaction action = {};
    action.sa_handler = rememberSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Flushed at each call, so that upload progress shows at once even when standard output is a pipe
// or a file, which stdio buffers in blocks.
void writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void writeLine(const QString &line)
{
    writeOut(line.toUtf8() + '\n');
}

// One receiver format. Exactly one of makeText and makeFile is set and the other is null;
// receiverText() chooses by that.
struct Receiver
{
    // Without the leading dashes, as QCommandLineOption takes it; it also names the format in the
    // error message.
    const char *option;
    const char *fileName; // in generate's OUTDIR
    QString (*makeText)(Codegen &, int port);
    int (*makeFile)(Codegen &, int port, QIODevice *);
};

// generate() writes every entry in this order, and receivers() makes one option of each, so an
// entry added here reaches both commands.
const Receiver receiverKinds[] = {
    {"max", "receiver.maxpat", [](Codegen &c, int port) { return c.makePatcher(port); }, nullptr},
    {"pd", "receiver.pd", nullptr, [](Codegen &c, int port, QIODevice *d) { return c.makePdVanillaFile(port, d); }},
    {"pd-extended", "receiver-extended.pd", nullptr,
     [](Codegen &c, int port, QIODevice *d) { return c.makePdFile(port, d); }},
    {"sc", "receiver.scd", [](Codegen &c, int port) { return c.makeSupercollider(port); }, nullptr},
};

// The Pd generators write into a device; a buffer makes that text like the
// others'. False, with the reason in *error, when the generator failed.
bool receiverText(Codegen &codegen, const Receiver &kind, int port, QByteArray *text, QString *error)
{
    // makeText has no way to report a failure, so this branch always succeeds; makeFile reports
    // success as 0.
    if (kind.makeText) {
        *text = kind.makeText(codegen, port).toUtf8();
        return true;
    }
    // The buffer writes straight into *text, which may hold part of a receiver after a failure.
    // Callers pass an empty array and use it only when the result is true.
    QBuffer buffer(text);
    if (buffer.open(QIODevice::WriteOnly) && kind.makeFile(codegen, port, &buffer) == 0)
        return true;
    *error = QCoreApplication::translate("ZintoCommand", "The %1 receiver could not be generated.")
                 .arg(QLatin1String(kind.option));
    return false;
}

} // namespace

// Expects the arguments without the program's name. The command has to come first: "--board X
// generate" ends as the unknown command "--board".
int ZintoCommand::run(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usageError(tr("no command given"));
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help"))
        return usage();
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        writeLine(QStringLiteral("zinto ") + QCoreApplication::applicationVersion());
        return 0;
    }
    if (command == QLatin1String("modules"))
        return modules(rest);
    if (command == QLatin1String("generate"))
        return generate(rest);
    if (command == QLatin1String("program"))
        return program(rest);
    if (command == QLatin1String("receivers"))
        return receivers(rest);
    if (command == QLatin1String("csv"))
        return csv(rest);
    return usageError(tr("unknown command \"%1\"").arg(command));
}

int ZintoCommand::modules(const QStringList &arguments)
{
    // With no positional names and none required, parse() refuses everything here but the help
    // option.
    QCommandLineParser parser;
    int status = 0;
    if (!parse(parser, QStringLiteral("modules"), arguments, {}, 0, status))
        return status;
    const Modules catalogue;
    for (const Module &module : catalogue.all())
        writeLine(module.type + QLatin1Char('\t') + module.name);
    return 0;
}

int ZintoCommand::generate(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(boardOption());
    int status = 0;
    if (!parse(parser, QStringLiteral("generate"), arguments, {QStringLiteral("SETUP"), QStringLiteral("OUTDIR")}, 2,
               status))
        return status;
    Setup setup;
    if (!loadSetup(parser.positionalArguments()[0], setup))
        return 1;
    const QString out = parser.positionalArguments()[1];
    // mkpath() also makes missing parent folders and succeeds when the folder is there already, so
    // generating again into the same OUTDIR works.
    if (!QDir().mkpath(out))
        return fail(tr("Cannot create the folder %1.").arg(QDir::toNativeSeparators(out)));

    Codegen codegen;
    // Has to come before chooseBoard(), which may cut the set-up down to one board: the receivers
    // cover every board, the sketch only the chosen one.
    codegen.setReceiverBoards(boardSelections(Modules(), setup));
    if (!chooseBoard(parser, setup, codegen, status))
        return status;
    codegen.assign(setup);
    // The sketch is first written into Codegen's temporary folder and copied to OUTDIR only once
    // that has worked.
    if (!codegen.generateCode())
        return fail(ArduinoUpload::sketchNotWrittenMessage(codegen.getTemporaryDir()->path(), codegen.errorString()));
    if (!codegen.copySketchTo(out))
        return fail(tr("Cannot write the sketch folder into %1: %2.")
                        .arg(QDir::toNativeSeparators(out), codegen.errorString()));
    // Stops at the first receiver that fails; the sketch and the receivers written before it stay
    // in OUTDIR.
    for (const Receiver &kind : receiverKinds) {
        const QString path = QDir(out).filePath(QLatin1String(kind.fileName));
        QByteArray text;
        QString error;
        if (!receiverText(codegen, kind, setup.receiverPort(), &text, &error))
            return fail(error);
        if (!writeWholeFile(path, text, &error))
            return fail(tr("Cannot write %1: %2.").arg(QDir::toNativeSeparators(path), error));
    }
    return 0;
}

int ZintoCommand::program(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption portOption(QStringLiteral("port"), tr("The board's serial port, such as ttyACM0."),
                                        QStringLiteral("PORT"));
    parser.addOption(portOption);
    parser.addOption(boardOption());
    int status = 0;
    if (!parse(parser, QStringLiteral("program"), arguments, {QStringLiteral("SETUP")}, 1, status))
        return status;
    Setup setup;
    if (!loadSetup(parser.positionalArguments()[0], setup))
        return 1;

    // The board is chosen before the port is looked up, because only then is board(0) the one
    // meant in a set-up of several.
    Codegen codegen;
    if (!chooseBoard(parser, setup, codegen, status))
        return status;

    // The command names ports under /dev, as the window does; without
    // --port, the port the set-up chose for the board, or the Leonardo found.
    ProgramJob::Request request;
    request.port = parser.isSet(portOption)        ? parser.value(portOption)
                   : !setup.board(0).port.isEmpty() ? setup.board(0).port
                                                    : ArduinoUpload::leonardoPort(serialPorts());
    // The job gets the bare name: "/dev/ttyACM0" loses its first five characters and becomes
    // "ttyACM0".
    if (request.port.startsWith(QLatin1String("/dev/")))
        request.port = request.port.mid(5);
    request.idePath = ArduinoUpload::storedPath();
    ProgramJob job;
    // Starts as a newline, so that a job without any output gets no blank line before the closing
    // message.
    char lastByte = '\n';
    QObject::connect(&job, &ProgramJob::output, [&](const QByteArray &output) {
        writeOut(output);
        if (!output.isEmpty())
            lastByte = output.back();
    });
    QEventLoop loop;
    // Set when the job has ended. If that happens before loop.exec(), the quit() has no effect,
    // and without this flag the loop would then wait for a signal that has already passed.
    bool over = false;
    QString end;
    bool succeeded = false;
    QObject::connect(&job, &ProgramJob::ended, [&](const QString &lastLine, bool success) {
        over = true;
        end = lastLine;
        succeeded = success;
        loop.quit();
    });
    QString error;
    if (!job.start(codegen, setup, request, nullptr, &error))
        return fail(error);
    // Only after a successful start: until here Ctrl+C is not caught, as there is no running job
    // to cancel.
    catchStopSignals();
    writeLine(ArduinoUpload::startMessage());
    QTimer stopWatch;
    // The handler does not wake the loop, so the flag is looked at every 100 ms. cancel() is
    // repeated at each tick until the job emits ended, the only thing that quits the loop.
    QObject::connect(&stopWatch, &QTimer::timeout, [&] {
        if (stopSignal)
            job.cancel();
    });
    stopWatch.start(100);
    if (!over)
        loop.exec();
    // The closing line stands on a line of its own.
    if (lastByte != '\n')
        writeOut("\n");

    // Tested before succeeded: once a signal has come, the command reports a stop even if the
    // upload finished in the meantime.
    if (stopSignal) {
        fail(tr("Upload stopped."));
        // The shell's convention for a command ended by a signal: SIGINT (2) gives 130, SIGTERM
        // (15) gives 143. The 1 that fail() returns is dropped.
        return 128 + stopSignal;
    }
    if (!succeeded)
        return fail(end);
    writeLine(end);
    return 0;
}

int ZintoCommand::receivers(const QStringList &arguments)
{
    QCommandLineParser parser;
    for (const Receiver &kind : receiverKinds)
        parser.addOption(QCommandLineOption(QLatin1String(kind.option)));
    int status = 0;
    // One positional is required and two are allowed, so FILE may be left out.
    if (!parse(parser, QStringLiteral("receivers"), arguments, {QStringLiteral("SETUP"), QStringLiteral("[FILE]")}, 1,
               status))
        return status;
    // Exactly one option has to be set: a second match ends the loop with an error, and none
    // leaves this null.
    const Receiver *chosen = nullptr;
    for (const Receiver &kind : receiverKinds) {
        if (!parser.isSet(QLatin1String(kind.option)))
            continue;
        if (chosen)
            return usageError(tr("receivers: choose one of --max, --pd, --pd-extended and --sc"));
        chosen = &kind;
    }
    if (!chosen)
        return usageError(tr("receivers: choose one of --max, --pd, --pd-extended and --sc"));

    Setup setup;
    if (!loadSetup(parser.positionalArguments()[0], setup))
        return 1;
    Codegen codegen;
    // No board is chosen in this command; the receiver is made for all boards of the set-up.
    codegen.setReceiverBoards(boardSelections(Modules(), setup));
    // value(1) gives an empty string when FILE is missing, which then means standard output.
    const QString path = parser.positionalArguments().value(1);
    QByteArray text;
    QString error;
    // The whole text is made before anything is written, so a failing generator leaves standard
    // output empty and an existing FILE as it was.
    if (!receiverText(codegen, *chosen, setup.receiverPort(), &text, &error))
        return fail(error);
    if (path.isEmpty()) {
        writeOut(text);
        return 0;
    }
    if (!writeWholeFile(path, text, &error))
        return fail(tr("Cannot write %1: %2.").arg(QDir::toNativeSeparators(path), error));
    return 0;
}

int ZintoCommand::csv(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption conditioningOption(
        QStringLiteral("conditioning"), tr("Conditions the values as FILE (a conditioning file or set-up) says."),
        QStringLiteral("FILE"));
    parser.addOption(conditioningOption);
    int status = 0;
    if (!parse(parser, QStringLiteral("csv"), arguments, {QStringLiteral("RECORDING")}, 1, status))
        return status;
    // Stays null without --conditioning, and the rows then carry the raw values.
    std::shared_ptr<ConditioningConfig> config;
    std::string error;
    // Read as the bridge reads --config: a FIFO or a device is refused.
    if (parser.isSet(conditioningOption)) {
        config = std::make_shared<ConditioningConfig>();
        if (!ConditionFile::read(QFile::encodeName(parser.value(conditioningOption)).toStdString(), *config, error))
            return fail(QString::fromStdString(error));
    }
    RecordingReader reader;
    // The reader takes the path as bytes; encodeName() gives them in the encoding Qt uses for file
    // names.
    const std::string recording = QFile::encodeName(parser.positionalArguments()[0]).toStdString();
    if (!reader.open(recording, error) || !checkRecordingHeader(recording, reader.header(), error))
        return fail(QString::fromStdString(error));
    // The check after this closes stdout, so nothing may be written there later. It asks ferror()
    // as well because a write that failed earlier need not make the last flush fail.
    CsvExport::write(reader, config, stdout);
    // A full disk or a closed reader shows only here, in the buffered
    // rows' flush or at the close.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::fclose(stdout) != 0)
        return fail(tr("Cannot write the CSV: %1.").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // A recording cut off or damaged is exported up to there, and where it
    // ends is said as the bridge says it when it plays the recording.
    if (!reader.complete())
        std::fprintf(stderr, "zinto: %s\n", reader.end().c_str());
    // A recording that ends early still counts as success; only the line on standard error tells
    // it from a whole one.
    return 0;
}

// Callers add their own options first. positionals names all the arguments allowed, the first
// "required" of them mandatory. status is set only when the result is false.
bool ZintoCommand::parse(QCommandLineParser &parser, const QString &command, const QStringList &arguments,
                         const QStringList &positionals, int required, int &status)
{
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    // QCommandLineParser skips the first entry as the program's name, so "zinto" fills that place.
    // parse() is used because process() would end the program itself on an error.
    if (!parser.parse(QStringList{QStringLiteral("zinto")} + arguments)) {
        status = usageError(command + QStringLiteral(": ") + parser.errorText());
        return false;
    }
    // Looked at before the arguments are counted, so "generate --help" prints the usage instead of
    // complaining about SETUP.
    if (parser.isSet(help)) {
        status = usage();
        return false;
    }
    const int given = parser.positionalArguments().size();
    // Names just what is lacking: generate with one argument has given 1 and required 2, so mid(1,
    // 1) yields "OUTDIR missing".
    if (given < required) {
        status = usageError(tr("%1: %2 missing").arg(command, positionals.mid(given, required - given).join(' ')));
        return false;
    }
    if (given > positionals.size()) {
        status = usageError(tr("%1: unexpected argument \"%2\"").arg(command, parser.positionalArguments()[positionals.size()]));
        return false;
    }
    return true;
}

// chooseBoard() looks the option up as "board", so a command that calls it has to add this option
// before parsing.
QCommandLineOption ZintoCommand::boardOption()
{
    return QCommandLineOption(QStringLiteral("board"), tr("The name the board announces."), QStringLiteral("NAME"));
}

bool ZintoCommand::chooseBoard(const QCommandLineParser &parser, Setup &setup, Codegen &codegen, int &status)
{
    const bool given = parser.isSet(QStringLiteral("board"));
    // Without --board the set-up's first board supplies the name.
    const QString name = given ? parser.value(QStringLiteral("board")) : setup.boardName(0);
    if (setup.boardCount() > 1) {
        QStringList names;
        for (int b = 0; b < setup.boardCount(); ++b)
            names << setup.boardName(b);
        const int chosen = setup.boardIndex(name);
        // With several boards the first one's name is not taken by default: --board has to be
        // given and has to match.
        if (!given || chosen < 0) {
            status = usageError(tr("the set-up has several boards (%1): choose one with --board NAME")
                                    .arg(names.join(QStringLiteral(", "))));
            return false;
        }
        // From here on the chosen board is board(0), which program() relies on for the port.
        setup = setup.boardAlone(chosen);
    }
    // An empty name is refused only when typed as --board ""; one that comes from the set-up is
    // left to setBoardName() to judge.
    if ((given && name.isEmpty()) || !codegen.setBoardName(name)) {
        status = usageError(tr("bad board name \"%1\" (expected %2)")
                                .arg(name, QString::fromStdString(zintoboard::boardNameRule())));
        return false;
    }
    return true;
}

// Prints the reason itself, so callers only return 1.
bool ZintoCommand::loadSetup(const QString &path, Setup &setup)
{
    QString error;
    if (setup.load(path, &error))
        return true;
    fail(error);
    return false;
}

int ZintoCommand::usage()
{
    writeOut(usageText);
    return 0;
}

// Returns the status rather than exiting, so that callers unwind normally. Errors go to standard
// error and stay out of a redirected receiver or CSV.
int ZintoCommand::usageError(const QString &problem)
{
    std::fprintf(stderr, "zinto: %s (see zinto --help)\n", qPrintable(problem));
    return 2;
}

int ZintoCommand::fail(const QString &message)
{
    std::fprintf(stderr, "zinto: %s\n", qPrintable(message));
    return 1;
}
