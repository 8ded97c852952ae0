#pragma once

#include <QCoreApplication>
#include <QStringList>

class Codegen;
class QCommandLineOption;
class QCommandLineParser;
class Setup;

// The zinto command line: one method per command. Results go to standard
// output, each error as one line on standard error; run() returns the exit
// status (0 success, 1 failure, 2 a command line that makes no sense).
class ZintoCommand
{
    Q_DECLARE_TR_FUNCTIONS(ZintoCommand)

public:
    int run(const QStringList &arguments);

private:
    int modules(const QStringList &arguments);
    int generate(const QStringList &arguments);
    int program(const QStringList &arguments);
    int receivers(const QStringList &arguments);
    int csv(const QStringList &arguments);

    // Parses one command's arguments; false (after saying why) when they
    // do not fit or when help was asked for (status then says which).
    bool parse(QCommandLineParser &parser, const QString &command, const QStringList &arguments,
               const QStringList &positionals, int required, int &status);
    bool loadSetup(const QString &path, Setup &setup);
    // --board NAME of generate and program: the board of a set-up of
    // several boards that is meant, which setup then holds alone, or the
    // name given to a set-up's one board; its name goes to codegen. False
    // (after saying why, status 2) for a name against the rule, and for a
    // set-up of several boards without one of its names.
    static QCommandLineOption boardOption();
    bool chooseBoard(const QCommandLineParser &parser, Setup &setup, Codegen &codegen, int &status);
    int usage();
    int usageError(const QString &problem);
    int fail(const QString &message);
};
