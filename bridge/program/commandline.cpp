/*
 * Turns the program's arguments into a CommandLine: options to run with, or an exit with a text to
 * show. parseCommandLine() declares the options to a QCommandLineParser, lets it split the
 * arguments, then checks the values one after another and copies them into BridgeOptions. The
 * first bad one ends the parse through failed(), so one error is told per run. The order of the
 * steps matters: the checks of --rate, --loop, --speed, --setup and --oscquery-listen look at
 * fields that earlier steps filled. Text crosses between std::string and QString as UTF-8 both
 * ways.
 */
#include "commandline.h"

#include "boardfacts.h"
#include "boardname.h"
#include "bridgeoptions.h"
#include "playback.h"

#include <QCommandLineParser>

#include <QCoreApplication>

#include <arpa/inet.h>

namespace option = zintoboard::bridgeoption;
using zintoboard::formatDestination;

namespace {

QString qt(const char *text)
{
    return QString::fromUtf8(text);
}

std::string std8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// The result is a new one, so no half-read options reach the caller.
CommandLine failed(const std::string &message)
{
    CommandLine result;
    result.exit = true;
    result.exitStatus = 2;
    result.error = "ZintoOSC: " + message;
    return result;
}

// An integer option from low to high.
bool readInt(const QString &text, int low, int high, int &value)
{
    // toInt() clears ok for empty text, trailing letters and numbers too large for an int, so
    // "80x" fails just as one out of range does. value is written on success only and keeps its
    // default otherwise.
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low || n > high)
        return false;
    value = n;
    return true;
}

// Qt builds the usage line from the running application's arguments, so the
// help needs an application object for the moment it is written.
std::string helpText(const QCommandLineParser &parser, const std::vector<std::string> &arguments)
{
    // QCoreApplication wants writable strings and goes on using argc and argv while it lives.
    // Declared before it, copies, argv and argc are destroyed after it; the pointers lead into
    // copies, which must not change once they are taken.
    std::vector<std::string> copies = arguments;
    std::vector<char *> argv;
    for (std::string &a : copies)
        argv.push_back(a.data());
    int argc = int(argv.size());
    // Qt allows one application object at a time, so none may exist yet when the help is asked
    // for.
    QCoreApplication application(argc, argv.data());
    return std8(parser.helpText());
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string> &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        qt("Reads the ZINTO board over USB and sends each sensor's values as OSC messages over UDP.\n"
           "Without options: to %1:%2, from every board found.")
            .arg(QLatin1String(zintoboard::defaultHost))
            .arg(zintoboard::defaultPort));
    // An option declared with a value name as its third argument takes a value; one without, like
    // this, is a switch, of which only isSet() tells.
    const QCommandLineOption help({qt(option::helpShort), qt(option::help)}, qt("Shows this help and exits."));
    const QCommandLineOption version({qt(option::versionShort), qt(option::version)},
                                     qt("Shows the version and exits."));
    const QCommandLineOption to(qt(option::to),
                                qt("Sends to HOST:PORT (an IPv6 address in brackets: [::1]:9000). "
                                   "Repeat for several destinations."),
                                qt("HOST:PORT"));
    const QCommandLineOption bundleTo(qt(option::bundleTo),
                                      qt("Sends to HOST:PORT each report's messages in OSC bundles, time-tagged "
                                         "with the moment the report was read. Repeatable, beside --to."),
                                      qt("HOST:PORT"));
    const QCommandLineOption ttl(qt(option::ttl), qt("Hops (0 to 255) for multicast destinations."), qt("N"));
    const QCommandLineOption board(qt(option::board),
                                   qt("Reads only the board at PATH (see --list). Repeat for several boards."),
                                   qt("PATH"));
    const QCommandLineOption list(qt(option::list),
                                  qt("Lists the boards found (path, vendor, product, name) and exits."));
    const QCommandLineOption status(qt(option::status),
                                    qt("Writes the status stream (one JSON object per line) on standard output."));
    const QCommandLineOption simulate(qt(option::simulate),
                                      qt("Runs a simulated board with MODULE (the catalogue's name) on connector "
                                         "LABEL (A0..A3, D2..D8, I2C1..I2C4, UART). Repeatable; further "
                                         "LABEL=MODULE may follow without the option. BOARD/LABEL=MODULE puts "
                                         "it on the simulated board named BOARD, one board per name."),
                                      qt("LABEL=MODULE"));
    const QCommandLineOption rate(qt(option::rate), qt("Sample rate of the simulated board (default 100)."), qt("HZ"));
    const QCommandLineOption config(qt(option::config),
                                    qt("Conditions the values (mapping, smoothing, send on change, MIDI assignments) "
                                       "as FILE says; a changed FILE takes effect while the bridge runs."),
                                    qt("FILE"));
    const QCommandLineOption midi(qt(option::midi),
                                  qt("Sends the MIDI assignments of --config on the virtual MIDI port "
                                     "\"ZINTO\" (ALSA or JACK)."));
    const QCommandLineOption record(qt(option::record),
                                    qt("Records every report read from the boards into FILE, with its time and "
                                       "board, while the bridge runs as usual."),
                                    qt("FILE"));
    const QCommandLineOption replay(qt(option::replay),
                                    qt("Plays the recording FILE in place of a board, with its recorded timing."),
                                    qt("FILE"));
    const QCommandLineOption loop(qt(option::loop), qt("Plays the recording of --replay again and again."));
    // The limits are written out here and in the error message below, while the check takes them
    // from Playback: a change there needs both texts changed too.
    const QCommandLineOption speed(qt(option::speed),
                                   qt("Plays the recording of --replay F times as fast (0.01 to 100)."), qt("F"));
    const QCommandLineOption setup(qt(option::setup),
                                   qt("Keeps the set-up FILE (.zinto) the board runs in the header of --record."),
                                   qt("FILE"));
    const QCommandLineOption oscquery(qt(option::oscquery),
                                      qt("Describes the sensors to OSCQuery clients and sends them values over a "
                                         "WebSocket, on TCP port PORT (0: any free port, told at start)."),
                                      qt("PORT"));
    const QCommandLineOption oscqueryListen(qt(option::oscqueryListen),
                                            qt("Serves OSCQuery on the IP ADDRESS (default 127.0.0.1, this machine "
                                               "only; 0.0.0.0: every network)."),
                                            qt("ADDRESS"));
    parser.addOptions({help, version, to, bundleTo, ttl, board, list, status, simulate, rate, config, midi, record, replay, loop,
                       speed, setup, oscquery, oscqueryListen});

    // The first element must be the program's name, as in argv: parse() passes over it, and a real
    // option in its place would be lost.
    QStringList qtArguments;
    for (const std::string &a : arguments)
        qtArguments.append(QString::fromStdString(a));
    // parse() and not process(), which would print the error and end the program itself instead of
    // leaving that to the caller.
    if (!parser.parse(qtArguments))
        return failed(std8(parser.errorText()));

    CommandLine result;
    // Comes before the values are checked, so --help still works beside a bad --ttl; an unknown
    // option has failed already. Given both, the help wins.
    if (parser.isSet(help) || parser.isSet(version)) {
        result.exit = true;
        result.output = parser.isSet(help) ? helpText(parser, arguments) : std::string("ZintoOSC " ZINTO_VERSION "\n");
        return result;
    }
    // After --simulate, further LABEL=MODULE pairs may follow without the
    // option: --simulate "A0=Sound Sensor" D2=Button.
    const QStringList positional = parser.positionalArguments();
    // Qt gathers the arguments that belong to no option wherever they stand, so a pair in front of
    // --simulate is accepted as well as one after it.
    if (!positional.isEmpty() && !parser.isSet(simulate))
        return failed("unexpected argument \"" + std8(positional.first()) + "\"");

    BridgeOptions &options = result.options;
    // The --to values are all read before the --bundle-to ones, whatever their order on the
    // command line, so a place given both ways is noticed in the second pass. The pointer tells
    // which option a text came from.
    for (const QCommandLineOption *kind : {&to, &bundleTo})
        for (const QString &text : parser.values(*kind)) {
            zintoboard::Destination d;
            std::string error;
            if (!zintoboard::parseDestination(std8(text), d, error))
                return failed(error);
            d.bundles = kind == &bundleTo;
            // The same place both ways would get every value twice.
            for (const zintoboard::Destination &given : options.destinations)
                if (given.bundles != d.bundles && formatDestination(given) == formatDestination(d))
                    return failed("destination " + formatDestination(d) + " is given to both --to and --bundle-to");
            options.destinations.push_back(d);
        }
    // isSet() has to come first: the value of an absent option is empty, which readInt() would
    // refuse.
    if (parser.isSet(ttl) && !readInt(parser.value(ttl), 0, 255, options.ttl))
        return failed("bad --ttl \"" + std8(parser.value(ttl)) + "\" (expected 0 to 255)");
    for (const QString &text : parser.values(simulate) + positional) {
        const int equals = text.indexOf(QLatin1Char(option::simulateSeparator));
        // The first separator splits the text: in "A0=Sound Sensor" it is at 2, which gives "A0"
        // and "Sound Sensor". The test refuses a missing separator (-1), an empty label (0) and an
        // empty module (separator at the end).
        if (equals <= 0 || equals == text.size() - 1)
            return failed("bad --simulate \"" + std8(text) + "\" (expected LABEL=MODULE, as in \"A0=Sound Sensor\")");
        const QString label = text.left(equals);
        // The board's name is only checked here; the label is stored whole, as in "left/A0". A
        // slash at 0 counts as an empty board name and is checked too.
        const int slash = label.indexOf(QLatin1Char(option::simulateBoardSeparator));
        if (slash >= 0 && !zintoboard::isBoardName(std8(label.left(slash))))
            return failed("bad board name \"" + std8(label.left(slash)) + "\" in --simulate \"" + std8(text)
                          + "\" (expected " + zintoboard::boardNameRule() + ")");
        options.simulate.emplace_back(std8(label), std8(text.mid(equals + 1)));
    }
    if (parser.isSet(rate)) {
        if (options.simulate.empty())
            return failed("--rate applies only to a simulated board (--simulate)");
        if (!readInt(parser.value(rate), 1, 1000, options.rate))
            return failed("bad --rate \"" + std8(parser.value(rate)) + "\" (expected 1 to 1000)");
    }
    for (const QString &path : parser.values(board)) {
        if (path.isEmpty())
            return failed("--board needs a path");
        options.boards.push_back(std8(path));
    }
    if (!options.boards.empty() && !options.simulate.empty())
        return failed("--board and --simulate exclude each other");
    // An absent option gives an empty string, so this needs no isSet(). The check after it tells
    // an option given with an empty value from one not given; --record, --replay and --setup work
    // the same way. From there on, empty means not given.
    options.config = std8(parser.value(config));
    if (parser.isSet(config) && options.config.empty())
        return failed("--config needs a file");
    options.midi = parser.isSet(midi);
    options.record = std8(parser.value(record));
    if (parser.isSet(record) && options.record.empty())
        return failed("--record needs a file");
    options.replay = std8(parser.value(replay));
    if (parser.isSet(replay) && options.replay.empty())
        return failed("--replay needs a file");
    if (!options.replay.empty() && (!options.boards.empty() || !options.simulate.empty()))
        return failed("--replay excludes --board and --simulate");
    options.loop = parser.isSet(loop);
    if ((options.loop || parser.isSet(speed)) && options.replay.empty())
        return failed(std::string(options.loop ? "--loop" : "--speed") + " applies only to a recording (--replay)");
    if (parser.isSet(speed)) {
        bool ok = false;
        options.speed = parser.value(speed).toDouble(&ok);
        if (!ok || !(options.speed >= Playback::slowest && options.speed <= Playback::fastest))
            return failed("bad --speed \"" + std8(parser.value(speed)) + "\" (expected 0.01 to 100)");
    }
    options.setup = std8(parser.value(setup));
    if (parser.isSet(setup) && options.record.empty())
        return failed("--setup applies only to a recording (--record)");
    if (parser.isSet(setup) && options.setup.empty())
        return failed("--setup needs a file");
    // Port 0 is a real choice (any free port), so it cannot stand for "no server": a negative
    // value does, which the next check relies on.
    if (parser.isSet(oscquery) && !readInt(parser.value(oscquery), 0, 65535, options.oscquery))
        return failed("bad --oscquery \"" + std8(parser.value(oscquery)) + "\" (expected a port, 0 to 65535)");
    if (parser.isSet(oscqueryListen)) {
        if (options.oscquery < 0)
            return failed("--oscquery-listen applies only to the OSCQuery server (--oscquery)");
        options.oscqueryListen = std8(parser.value(oscqueryListen));
        // Large enough for an address of either family; the bytes are not used, only whether the
        // text parses. inet_pton() takes numeric addresses alone, so "localhost" is refused, and
        // so is "[::1]" with the brackets that --to wants.
        in6_addr parsed;
        if (::inet_pton(AF_INET, options.oscqueryListen.c_str(), &parsed) != 1
            && ::inet_pton(AF_INET6, options.oscqueryListen.c_str(), &parsed) != 1)
            return failed("bad --oscquery-listen \"" + options.oscqueryListen + "\" (expected an IP address)");
    }
    // Unlike --help, --list does not set exit here: finding the boards is left to the caller, and
    // the other options have been checked by then.
    options.list = parser.isSet(list);
    options.status = parser.isSet(status);
    return result;
}
