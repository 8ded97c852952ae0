/*
 * Reads, checks, edits and writes a set-up. load() gets the text through read() and hands it to
 * fromJson(), which fills a fresh Setup, with readBoard() for one board's fields and readBoards()
 * for a list, and assigns it over this one only after the last check; save() passes toJson() to
 * writeWholeFile(). The first board lives in the set-up's own fields and the later ones in
 * laterBoards; board() and putBoard() hide that split, so setPort() and its like copy a board out,
 * change it and store it back. A connector's place in connectorLabels() also indexes modules and
 * zintoboard::connectors.
 */
#include "setup.h"

#include "boardfacts.h"
#include "boardname.h"
#include "catalogue.h"
#include "connectors.h"
#include "destination.h"
#include "modules.h"
#include "safewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

const QString formatName = QStringLiteral("zinto-setup");

bool isSampleRate(int hz)
{
    return std::find(zintoboard::sampleRates.begin(), zintoboard::sampleRates.end(), hz) != zintoboard::sampleRates.end();
}

// "100, 200, 500 or 1000"
QString sampleRateList()
{
    QStringList rates;
    for (int rate : zintoboard::sampleRates)
        rates << QString::number(rate);
    // Taken off so that join() puts commas between the others only; the table must hold at least
    // one rate.
    const QString last = rates.takeLast();
    return rates.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

bool isDevice(const QString &selection)
{
    return zintoboard::isDevice(selection.toStdString());
}

const Modules &catalogue()
{
    // Built on the first call and shared by every later one.
    static const Modules modules;
    return modules;
}

// The modules and the sample rate of one board: the top level of a format 1
// file, each board of a format 2 file. Fields left out take their defaults,
// so that a hand-written file can name just the connectors it uses.
bool readBoard(const QJsonObject &object, const QString &source, Setup::Board *board, QString *error)
{
    // Writes error without a null check, so callers must pass a real string, as fromJson() does
    // with its own why.
    const auto fail = [&](const QString &what) {
        *error = what;
        return false;
    };
    const QString notASetup = QStringLiteral("%1 is not a ZINTO set-up").arg(source);
    const QJsonValue connectorsValue = object.value(QLatin1String("connectors"));
    // A missing field is allowed and reads as an empty object below, so the loop does not run; a
    // field of another type, null included, is refused.
    if (!connectorsValue.isUndefined() && !connectorsValue.isObject())
        return fail(notASetup + QStringLiteral(": \"connectors\" is not an object."));
    const QJsonObject connectors = connectorsValue.toObject();
    for (auto it = connectors.begin(); it != connectors.end(); ++it) {
        const int index = Setup::connectorLabels().indexOf(it.key());
        if (index < 0)
            return fail(QStringLiteral("%1 names an unknown connector \"%2\".").arg(source, it.key()));
        if (!it.value().isString())
            return fail(notASetup + QStringLiteral(": the module on %1 is not a name.").arg(it.key()));
        const QString name = it.value().toString();
        // An explicit "No Device" leaves the entry as the caller prepared it, so board must come
        // in with its defaults already filled.
        if (!isDevice(name))
            continue;
        const Module module = catalogue().moduleForName(name);
        if (module.name.isEmpty())
            return fail(QStringLiteral("%1 names an unknown module \"%2\" on %3.").arg(source, name, it.key()));
        // index came from the labels, which are built from this same table in the same order, so
        // it finds the connector's kind directly.
        const QLatin1String kind(zintoboard::kindName(zintoboard::connectors[index].kind));
        if (module.type != kind)
            return fail(QStringLiteral("%1 puts \"%2\" on %3, which takes %4 modules only.")
                            .arg(source, module.name, it.key(), kind));
        board->modules[index] = module.name; // the catalogue's spelling
    }

    const QJsonValue rateValue = object.value(QLatin1String("sampleRate"));
    if (!rateValue.isUndefined()) {
        // toInt(0) gives 0 for a text or a fraction such as 100.5, and 0 is no supported rate. On
        // a refusal the bad rate is already in board, which the callers then drop.
        board->sampleRate = rateValue.toInt(0);
        if (!rateValue.isDouble() || !isSampleRate(board->sampleRate))
            return fail(QStringLiteral("%1 has an unsupported sample rate; use %2 Hz.").arg(source, sampleRateList()));
    }
    return true;
}

QJsonObject boardJson(const Setup::Board &board)
{
    QJsonObject connectors;
    // Unused connectors are left out; readBoard() gives them their default again.
    for (int i = 0; i < zintoboard::connectorCount; ++i) {
        if (isDevice(board.modules[i]))
            connectors.insert(Setup::connectorLabels()[i], board.modules[i]);
    }
    return QJsonObject{{QLatin1String("connectors"), connectors}, {QLatin1String("sampleRate"), board.sampleRate}};
}

// The boards of a format 2 file, each added under its name as the window
// adds one, so that the names follow one rule.
bool readBoards(const QJsonValue &boardsValue, const QString &source, Setup *read, QString *error)
{
    const auto fail = [&](const QString &what) {
        *error = what;
        return false;
    };
    const QString notASetup = QStringLiteral("%1 is not a ZINTO set-up").arg(source);
    const QJsonArray boards = boardsValue.toArray();
    // An empty list is refused as well, because a set-up has at least one board.
    if (!boardsValue.isArray() || boards.isEmpty())
        return fail(notASetup + QStringLiteral(": \"boards\" is not a list of boards."));
    for (int b = 0; b < boards.size(); ++b) {
        if (!boards[b].isObject())
            return fail(notASetup + QStringLiteral(": board %1 is not an object.").arg(b + 1));
        const QJsonObject object = boards[b].toObject();
        const QJsonValue name = object.value(QLatin1String("name"));
        const QJsonValue port = object.value(QLatin1String("port"));
        if (!name.isUndefined() && !name.isString())
            return fail(notASetup + QStringLiteral(": the name of board %1 is not a text.").arg(b + 1));
        // A missing port is fine and ends up empty; a port that is present must pass isPortName(),
        // so an empty text is refused.
        if (!port.isUndefined() && !(port.isString() && Setup::isPortName(port.toString())))
            return fail(QStringLiteral("%1 has a bad port for board %2; use a serial port's name, such as ttyACM0.")
                            .arg(source)
                            .arg(b + 1));
        // A missing name reads as empty, which only a board alone in the list may have. The check
        // below asks a fresh set-up about board 1, where an empty name is refused, so the message
        // carries the right board's number.
        const QString named = name.toString();
        // Checked first: the first board would be refused only when the
        // second is added, under the second's number.
        if (boards.size() > 1 && named.isEmpty())
            return fail(
                QStringLiteral("%1, board %2: %3.").arg(source).arg(b + 1).arg(Setup().boardNameProblem(1, named)));
        // Starts from the first board of a fresh set-up, which has an entry for each connector. A
        // plain Board has an empty modules list, and readBoard() writes into it by index.
        Setup::Board board = Setup().board(0);
        const QString where = named.isEmpty() ? source : QStringLiteral("%1 (board \"%2\")").arg(source, named);
        if (!readBoard(object, where, &board, error))
            return false;
        QString problem;
        // The fresh set-up already has board 0, so the first entry renames it and the later ones
        // are added. With "left" and "right", renameBoard(0, "left") comes first, then
        // addBoard("right") makes board 1; the other way round, the add would be refused for want
        // of a first name.
        if (b > 0 ? !read->addBoard(named, &problem) : !read->renameBoard(0, named, &problem))
            return fail(QStringLiteral("%1, board %2: %3.").arg(source).arg(b + 1).arg(problem));
        // These setters drop changes to a board that does not exist, so they must come after the
        // add above.
        read->setSampleRate(b, board.sampleRate);
        read->setPort(b, port.toString());
        for (int k = 0; k < zintoboard::connectorCount; ++k)
            read->setModule(b, Setup::connectorLabels()[k], board.modules[k]);
    }
    return true;
}

} // namespace

const QString Setup::noDevice = QString::fromLatin1(zintoboard::noDevice);

const QStringList &Setup::connectorLabels()
{
    // Built once, from the connector table in its own order. Code here uses a label's index for
    // modules and for that table alike, so the two orders must stay the same.
    static const QStringList labels = [] {
        QStringList list;
        for (const zintoboard::Connector &connector : zintoboard::connectors)
            list << QString::fromLatin1(connector.label);
        return list;
    }();
    return labels;
}

Setup::Setup()
    : destinations{QStringLiteral("%1:%2").arg(QLatin1String(zintoboard::defaultHost)).arg(zintoboard::defaultPort)}
{
    // Fills one entry per connector. The edits index modules without a size check, so the list
    // must keep this length.
    for (int i = 0; i < zintoboard::connectorCount; ++i)
        modules << noDevice;
}

QString Setup::module(const QString &label) const
{
    // An unknown label gives index -1, for which value() returns an empty string.
    return modules.value(connectorLabels().indexOf(label));
}

bool Setup::setModule(const QString &label, const QString &module)
{
    // The match is exact: "A0" is found, "a0" is not.
    const int index = connectorLabels().indexOf(label);
    if (index < 0)
        return false;
    // The name is stored unchecked; only readBoard() compares names with the catalogue and the
    // connector's kind.
    modules[index] = module;
    return true;
}

void Setup::takeSelection(const Setup &other)
{
    // The first board's name and port, the later boards and the destinations stay as they are.
    modules = other.modules;
    sampleRate = other.sampleRate;
}

Setup::Board Setup::board(int b) const
{
    // The result is a copy put together from separate fields, so changing it has no effect until
    // putBoard() stores it.
    if (b == 0)
        return Board{firstName, modules, sampleRate, firstPort};
    // Board 1 is laterBoards[0]. value() returns a default Board outside the list, a negative b
    // included, and its empty modules list marks it as no real board.
    return laterBoards.value(b - 1);
}

void Setup::putBoard(int b, const Board &board)
{
    // setSampleRate() and setPort() have no range check of their own and rely on this one to make
    // a bad b harmless.
    if (b < 0 || b >= boardCount())
        return;
    if (b > 0) {
        laterBoards[b - 1] = board;
        return;
    }
    // A field added to Board must be copied here and in board(), or the first board loses it on
    // every edit.
    firstName = board.name;
    modules = board.modules;
    sampleRate = board.sampleRate;
    firstPort = board.port;
}

int Setup::boardIndex(const QString &name) const
{
    // Compares exactly, case included. An empty name finds the unnamed board if there is one.
    for (int b = 0; b < boardCount(); ++b)
        if (boardName(b) == name)
            return b;
    return -1;
}

bool Setup::setModule(int b, const QString &label, const QString &module)
{
    Board changed = board(b);
    const int index = connectorLabels().indexOf(label);
    // A real board has an entry per connector, so an empty list means that b names no board;
    // indexing it would fail.
    if (index < 0 || changed.modules.isEmpty())
        return false;
    changed.modules[index] = module;
    putBoard(b, changed);
    return true;
}

void Setup::setSampleRate(int b, int rate)
{
    Board changed = board(b);
    changed.sampleRate = rate;
    putBoard(b, changed);
}

void Setup::setPort(int b, const QString &port)
{
    Board changed = board(b);
    changed.port = port;
    putBoard(b, changed);
}

QString Setup::boardNameProblem(int b, const QString &name) const
{
    // With one board, b = 0 is that board itself, but b = 1 is a second one about to be added,
    // which needs a name.
    const bool alone = boardCount() == 1 && b == 0;
    if (name.isEmpty())
        return alone ? QString() : QStringLiteral("each of several boards needs a name");
    if (!zintoboard::isBoardName(name.toStdString()))
        return QStringLiteral("\"%1\" is no board name (use %2)")
            .arg(name, QString::fromStdString(zintoboard::boardNameRule()));
    // A board found under its own number does not count, so a rename to the present name is
    // accepted.
    const int holder = boardIndex(name);
    if (holder >= 0 && holder != b)
        return QStringLiteral("another board is named \"%1\"").arg(name);
    // Applies to an addition only: with one unnamed board, adding "right" is refused until
    // renameBoard(0, "left") has been done. Otherwise an unnamed board would stand among several.
    if (b == boardCount() && firstName.isEmpty())
        return QStringLiteral("the first board needs a name before another is added");
    return QString();
}

// Names as QSerialPortInfo gives them; the Arduino IDE gets "/dev/" and the
// name, so a path or anything a shell would read is never one.
bool Setup::isPortName(const QString &port)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$"));
    return name.match(port).hasMatch();
}

bool Setup::addBoard(const QString &name, QString *error)
{
    // boardCount() is the number the new board will get, and it tells boardNameProblem() that this
    // is an addition.
    const QString problem = boardNameProblem(boardCount(), name);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    // Needs the full list of entries, as in the constructor; the rate keeps its default and the
    // port stays empty.
    Board added;
    added.name = name;
    for (int i = 0; i < zintoboard::connectorCount; ++i)
        added.modules << noDevice;
    laterBoards << added;
    return true;
}

bool Setup::renameBoard(int b, const QString &name, QString *error)
{
    // boardNameProblem() also takes boardCount(), and putBoard() would drop the change silently,
    // so without this check a rename there could report success.
    if (b < 0 || b >= boardCount())
        return false;
    const QString problem = boardNameProblem(b, name);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    Board changed = board(b);
    changed.name = name;
    putBoard(b, changed);
    return true;
}

bool Setup::removeBoard(int b)
{
    if (boardCount() == 1 || b < 0 || b >= boardCount())
        return false;
    // The second board moves into the first board's fields and the rest move down by one: of
    // "left", "right" and "back", removing 0 leaves "right" as 0 and "back" as 1. Board numbers
    // held elsewhere are stale after any removal but the last board's.
    if (b == 0)
        putBoard(0, laterBoards.takeFirst());
    else
        laterBoards.removeAt(b - 1);
    return true;
}

Setup Setup::boardAlone(int b) const
{
    // The copy brings the destinations, bundles and conditioning along.
    Setup alone = *this;
    alone.laterBoards.clear();
    // Reads the board from this set-up, not from alone, whose later boards are already gone.
    alone.putBoard(0, board(b));
    return alone;
}

const QStringList &Setup::fields()
{
    // Covers both formats: "connectors" and "sampleRate" stand at the top level in format 1,
    // "boards" in format 2. Keep it in step with fromJson(), which ignores other fields without
    // refusing the file.
    static const QStringList known = {"format", "version", "boards", "connectors", "sampleRate", "destinations",
                                      "bundles", "conditioning"};
    return known;
}

bool Setup::fromJson(const QByteArray &document, const QString &source, QString *error)
{
    const auto fail = [&](const QString &what) {
        if (error)
            *error = what;
        return false;
    };
    const QString notASetup = QStringLiteral("%1 is not a ZINTO set-up").arg(source);

    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
    const QJsonObject root = json.object();
    if (parseError.error != QJsonParseError::NoError || !json.isObject()
        || root.value(QLatin1String("format")).toString() != formatName)
        return fail(notASetup + QLatin1Char('.'));

    const QJsonValue versionValue = root.value(QLatin1String("version"));
    // A fraction or a text becomes 0 and is refused below, as are negative numbers.
    const int version = versionValue.toInt(0);
    if (!versionValue.isDouble() || version < 1)
        return fail(notASetup + QStringLiteral(": it has no valid format version."));
    // Checked before any other field is read, since a later format may give them another meaning.
    if (version > formatVersion)
        return fail(QStringLiteral("%1 comes from a newer ZINTO (set-up format %2); this one reads format %3.")
                        .arg(source)
                        .arg(version)
                        .arg(formatVersion));

    // Everything is read into this fresh set-up, so missing fields keep the constructor's defaults
    // and a failure at any step leaves *this untouched.
    Setup read;
    QString why;
    // In format 1 the root object is itself the board, so it goes to readBoard() whole; the board
    // stays unnamed and without a port.
    if (version == 1) {
        Board first = read.board(0);
        if (!readBoard(root, source, &first, &why))
            return fail(why);
        read.putBoard(0, first);
    } else if (!readBoards(root.value(QLatin1String("boards")), source, &read, &why)) {
        return fail(why);
    }

    const QJsonValue destinationsValue = root.value(QLatin1String("destinations"));
    if (!destinationsValue.isUndefined()) {
        if (!destinationsValue.isArray())
            return fail(notASetup + QStringLiteral(": \"destinations\" is not a list."));
        // Drops the constructor's default destination. A missing field keeps that default, while
        // an empty list in the file leaves no destination at all.
        read.destinations.clear();
        for (const QJsonValue &destination : destinationsValue.toArray()) {
            if (!destination.isString())
                return fail(notASetup + QStringLiteral(": a destination is not a text."));
            zintoboard::Destination parsed;
            std::string problem;
            if (!zintoboard::parseDestination(destination.toString().toStdString(), parsed, problem))
                return fail(QStringLiteral("%1 has a bad %2.").arg(source, QString::fromStdString(problem)));
            // Keeps the text as written; parsing serves only to check it. The bundles below are
            // matched against this exact spelling.
            read.destinations << destination.toString();
        }
    }

    const QJsonValue bundlesValue = root.value(QLatin1String("bundles"));
    if (!bundlesValue.isUndefined() && !bundlesValue.isArray())
        return fail(notASetup + QStringLiteral(": \"bundles\" is not a list."));
    // Must follow the destinations, which it looks up. A missing field gives an empty array, so
    // nothing is added.
    for (const QJsonValue &destination : bundlesValue.toArray()) {
        if (!read.destinations.contains(destination.toString()))
            return fail(QStringLiteral("%1 sends bundles to %2, which is not among its destinations.")
                            .arg(source, destination.isString() ? destination.toString()
                                                                : QStringLiteral("a destination that is no text")));
        // A destination listed twice is kept once.
        if (!read.bundleDestinations.contains(destination.toString()))
            read.bundleDestinations << destination.toString();
    }

    const QJsonValue conditioningValue = root.value(QLatin1String("conditioning"));
    if (!conditioningValue.isUndefined() && !conditioningValue.isObject())
        return fail(notASetup + QStringLiteral(": \"conditioning\" is not an object."));
    read.conditioning = conditioningValue.toObject();

    *this = read;
    return true;
}

QByteArray Setup::toJson() const
{
    QJsonObject root;
    // A single board needs format 2 as soon as it has a name or a port, because format 1 is read
    // without either.
    if (boardCount() == 1 && firstName.isEmpty() && firstPort.isEmpty()) {
        // Format 1: what every set-up of one board was before.
        root = boardJson(board(0));
        // Inserted after the assignment above, which replaces the whole of root.
        root.insert(QLatin1String("format"), formatName);
        root.insert(QLatin1String("version"), 1);
    } else {
        QJsonArray boards;
        for (int b = 0; b < boardCount(); ++b) {
            const Board each = board(b);
            QJsonObject object = boardJson(each);
            // Left out for a lone unnamed board that has a port; readBoards() takes the missing
            // name as empty.
            if (!each.name.isEmpty())
                object.insert(QLatin1String("name"), each.name);
            if (!each.port.isEmpty())
                object.insert(QLatin1String("port"), each.port);
            boards.append(object);
        }
        root.insert(QLatin1String("format"), formatName);
        root.insert(QLatin1String("version"), formatVersion);
        root.insert(QLatin1String("boards"), boards);
    }
    root.insert(QLatin1String("destinations"), QJsonArray::fromStringList(destinations));
    if (!bundleDestinations.isEmpty())
        root.insert(QLatin1String("bundles"), QJsonArray::fromStringList(bundleDestinations));
    root.insert(QLatin1String("conditioning"), conditioning);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Checked before opening: a FIFO would block the open, and a device or a
// huge file would be read for as long as it gives bytes. The read itself is
// bounded too, for a file that grows meanwhile.
bool Setup::read(const QString &path, QByteArray *document, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    // A path that does not exist passes this check and the size check, so that open() fails below
    // and its own reason is reported.
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("Cannot read %1: it is not a regular file.").arg(path));
    if (info.size() > maxFileSize)
        return fail(QStringLiteral("Cannot read %1: at %2 bytes it is larger than a set-up can be (1 MiB).")
                        .arg(path)
                        .arg(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString()));
    *document = file.read(maxFileSize + 1);
    // A read that fails part way can still return bytes, so the error state is asked as well.
    // document has been overwritten by then, even when this returns false.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString()));
    // The one byte asked for beyond the limit shows an oversized file: 1048576 bytes pass, 1048577
    // are refused.
    if (document->size() > maxFileSize)
        return fail(QStringLiteral("Cannot read %1: it is larger than a set-up can be (1 MiB).").arg(path));
    return true;
}

bool Setup::load(const QString &path, QString *error)
{
    QByteArray document;
    // fromJson() runs only on text that read() accepted, and whichever fails sets error.
    return read(path, &document, error) && fromJson(document, path, error);
}

bool Setup::save(const QString &path, QString *error) const
{
    QString why;
    if (writeWholeFile(path, toJson(), &why))
        return true;
    if (error)
        *error = QStringLiteral("Cannot save %1: %2.").arg(path, why);
    return false;
}

bool Setup::uniqueI2cModules() const
{
    for (int b = 0; b < boardCount(); ++b)
        if (!uniqueI2cModules(b))
            return false;
    return true;
}

bool Setup::uniqueI2cModules(int b) const
{
    // b must be a board of the set-up, because chosen is indexed below without a size check.
    const QStringList chosen = board(b).modules;
    QStringList used;
    for (int i = 0; i < zintoboard::connectorCount; ++i) {
        if (zintoboard::connectors[i].kind != zintoboard::Kind::I2c || !isDevice(chosen[i]))
            continue;
        // setModule() stores any spelling, so names that differ only in case count as the same
        // module.
        if (used.contains(chosen[i], Qt::CaseInsensitive))
            return false;
        used << chosen[i];
    }
    return true;
}

int Setup::receiverPort() const
{
    zintoboard::Destination first;
    std::string problem;
    // The empty list is tested first because first() needs an entry. A destination that does not
    // parse also falls back to the default port, and problem is dropped.
    if (destinations.isEmpty() || !zintoboard::parseDestination(destinations.first().toStdString(), first, problem))
        return defaultPort;
    return first.port;
}

bool Setup::operator==(const Setup &other) const
{
    // SetupModel::edit() uses this to notice a change, so a new field must be compared here or
    // edits to it go unannounced. The order of the destinations counts.
    return modules == other.modules && sampleRate == other.sampleRate && firstName == other.firstName
        && firstPort == other.firstPort && laterBoards == other.laterBoards && destinations == other.destinations
        && bundleDestinations == other.bundleDestinations && conditioning == other.conditioning;
}
