/*
 * Builds a Max patcher as JSON: a chain that receives UDP, strips the address root and routes by
 * connector, with labelled number boxes, toggles and unpack boxes below it. build first flattens
 * the boards into one list, whose order fixes the route's arguments, its outlets and the numbers
 * in the box ids. The make methods append to boxList and widen rightEdge, connect appends to
 * lineList, and the document is put together from all three at the end. Boxes are tied to lines by
 * id alone, so an id has to be spelled the same in both.
 */
#include "maxgenerator.h"

#include "oscaddress.h"
#include "ratelimit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QVector>

#include <algorithm>

namespace {

QJsonArray rect(int x, int y, int width, int height)
{
    return QJsonArray{x, y, width, height};
}

// An object box ("newobj"): the three boxes of the receiver chain and the
// unpack boxes share this key set.
QJsonObject newObject(const QString &id, const QString &text, int numinlets, int numoutlets,
                      const QJsonArray &outlettype, const QJsonArray &patchingRect)
{
    return QJsonObject{
        {"fontname", "Arial"},
        {"fontsize", 12},
        {"id", id},
        {"maxclass", "newobj"},
        {"numinlets", numinlets},
        {"numoutlets", numoutlets},
        {"outlettype", outlettype},
        {"patching_rect", patchingRect},
        {"text", text},
    };
}

QJsonObject wrapped(const char *key, const QJsonObject &value)
{
    // Max expects each entry of its box and line lists inside an object with a single key, "box"
    // or "patchline".
    return QJsonObject{{key, value}};
}

// A comment's width in the patcher's 8-point font.
int commentWidth(const QString &text)
{
    // Counts 4 pixels a character, an estimate: a name of 8 characters gets 32.
    return 4 * int(text.size());
}

} // namespace

QString MaxGenerator::text(const BoardSelections &boards, int port)
{
    // A fresh generator for each patcher, because the lists and the right edge only ever grow; a
    // reused one would carry over the boxes of the patcher before.
    return MaxGenerator().build(boards, port);
}

QString MaxGenerator::build(const BoardSelections &boards, int port)
{
    // Every used connector with what the route knows it by.
    QVector<QPair<SelectedConnector, QString>> used;
    // Boards stay in their given order and connectors in the order of their selection. The
    // position in this list is also the outlet number in the route, so nothing may be reordered
    // after this.
    for (const BoardSelection &board : boards)
        for (const SelectedConnector &connector : board.selection)
            used.append({connector, addressBelowRoot(board.board, connector)});

    boxList.append(wrapped("box", newObject("udpreceive", QStringLiteral("udpreceive %1").arg(port), 1, 1, QJsonArray(),
                                            rect(32, 30, 80, 20))));
    const QString root = QString::fromStdString(zintoboard::oscRoot());
    // The root and the slash after it turn into a blank, so the address is left with just the part
    // that the route compares.
    boxList.append(wrapped("box", newObject("regexp", QStringLiteral("regexp %1/ @substitute \" \"").arg(root), 2, 2,
                                            QJsonArray(), rect(32, 70, 80, 20))));
    QString route = QStringLiteral("route ");
    // One argument for each used connector. The route sends a message out of the outlet at the
    // matching argument's position and drops the name, leaving the values.
    for (const auto &entry : used)
        route += entry.second + QLatin1Char(' ');
    boxList.append(wrapped("box", newObject("secondroute", route, 2, 12, QJsonArray(), rect(32, 110, 80, 20))));

    // These ids have to match the ones given to the three boxes above.
    connect("udpreceive", 0, "regexp", 0);
    connect("regexp", 0, "secondroute", 0);

    // Each box is labelled: a connector's by its name as in the OSC address,
    // a channel's of a several-value module by the channel's name; a row
    // moves on by at least the label's width.
    int column = 0;
    // Channel boxes have a row of their own across all modules, with its own position, so they
    // need not stand right under their unpack box.
    int channelRow = 0;
    // Ids count from 1 and outlets from 0: the third connector gets flonum-3, toggle-3 or unpack-3
    // and hangs on outlet 2.
    for (int k = 1; k <= used.size(); ++k) {
        const Module &module = used[k - 1].first.module;
        const int x = column + 32;
        const QString &name = used[k - 1].second;
        makeComment(x, 156, name);
        const int n = module.channels.size();
        // With a single value there is nothing to take apart, so the outlet feeds the display box
        // directly.
        if (n == 1) {
            // A polled module's level is on or off; the ranger, digital
            // too, measures a distance.
            const bool onOff = RateLimit::polled(module.code);
            const QString id = QString::fromLatin1(onOff ? "toggle-%1" : "flonum-%1").arg(k);
            if (onOff)
                makeToggle(id, x, 170);
            else
                makeFlonum(id, x, 170);
            connect("secondroute", k - 1, id, 0);
            // At least 60, which leaves 10 after a number box of 50. A name of 8 characters needs
            // 4 * 8 + 8 = 40 and gets 60; one of 20 needs 88 and gets that.
            column += std::max(60, commentWidth(name) + 8);
            continue;
        }
        const QString unpack = QStringLiteral("unpack-%1").arg(k);
        makeUnpack(unpack, x, 170, n);
        // The connector's values arrive as one list, which the unpack box spreads over its
        // outlets, one to a channel.
        connect("secondroute", k - 1, unpack, 0);
        // The unpack box is 15 * n + 48 wide, and the step is 10 more: with three channels, a box
        // of 93 and a step of 103.
        column += std::max(15 * n + 58, commentWidth(name) + 8);
        for (int j = 1; j <= n; ++j) {
            const QString flonum = QStringLiteral("flonum-%1-%2").arg(k).arg(j);
            const QString channel = module.channelName(j - 1);
            makeComment(channelRow + 32, 226, channel);
            makeFlonum(flonum, channelRow + 32, 240);
            // The channel's box is numbered from 1 as well, so flonum-2-1 shows outlet 0 of
            // unpack-2.
            connect(unpack, j - 1, flonum, 0);
            channelRow += std::max(60, commentWidth(channel) + 8);
        }
    }

    // Has to come after the loop, since the window's width depends on the rightmost box. A number
    // box at 32 ends at 82, which makes the window at least 85 wide.
    const QJsonObject document{
        {"appversion", QJsonObject{{"architecture", "x86"}, {"major", 6}, {"minor", 1}, {"revision", 5}}},
        {"boxes", boxList},
        {"lines", lineList},
        {"rect", rect(20, 20, rightEdge + 3, 230)},
    };
    return QString::fromUtf8(QJsonDocument(document).toJson());
}

void MaxGenerator::connect(const QString &source, int outlet, const QString &destination, int inlet)
{
    // Both ends are pairs of a box id and a number counted from 0. Neither id is checked against
    // boxList, so a misspelt one goes into the patcher as it is.
    lineList.append(wrapped("patchline", QJsonObject{
                                             {"destination", QJsonArray{destination, inlet}},
                                             {"disabled", 0},
                                             {"hidden", 0},
                                             {"source", QJsonArray{source, outlet}},
                                         }));
}

void MaxGenerator::makeComment(int x, int y, const QString &text)
{
    boxList.append(wrapped("box", QJsonObject{
                                      {"fontsize", 8},
                                      {"id", "comment"},
                                      {"maxclass", "comment"},
                                      {"numinlets", 1},
                                      {"numoutlets", 0},
                                      {"patching_rect", rect(x, y, commentWidth(text), 20)},
                                      {"style", ""},
                                      {"text", text},
                                  }));
    rightEdge = std::max(rightEdge, x + 50);
}

void MaxGenerator::makeFlonum(const QString &id, int x, int y)
{
    boxList.append(wrapped("box", QJsonObject{
                                      {"fontname", "Arial"},
                                      {"fontsize", 12},
                                      {"id", id},
                                      {"maxclass", "flonum"},
                                      {"numinlets", 1},
                                      {"numoutlets", 2},
                                      {"outlettype", QJsonArray{"float", "bang"}},
                                      {"parameter_enable", 0},
                                      {"patching_rect", rect(x, y, 50, 20)},
                                  }));
    rightEdge = std::max(rightEdge, x + 50);
}

void MaxGenerator::makeToggle(const QString &id, int x, int y)
{
    boxList.append(wrapped("box", QJsonObject{
                                      {"id", id},
                                      {"maxclass", "toggle"},
                                      {"numinlets", 1},
                                      {"numoutlets", 1},
                                      {"outlettype", QJsonArray{"int"}},
                                      {"parameter_enable", 0},
                                      {"patching_rect", rect(x, y, 24, 24)},
                                      {"style", ""},
                                  }));
    // Counted as 50 wide like a number box, though it is drawn only 24 wide.
    rightEdge = std::max(rightEdge, x + 50);
}

void MaxGenerator::makeUnpack(const QString &id, int x, int y, int channels)
{
    QString text = QStringLiteral("unpack ");
    // The arguments decide how many outlets there are and of what type. Written as 0.0 they give
    // floats; a plain 0 would make Max cut the values to whole numbers.
    for (int i = 0; i < channels; ++i)
        text += QLatin1String(" 0.0");
    boxList.append(wrapped("box", newObject(id, text, 5, 5, QJsonArray{"bang", "bang", "bang", "bang", ""},
                                            rect(x, y, 15 * channels + 48, 20))));
    // Uses the width of the box itself, which grows with the channels, where the other boxes add a
    // fixed 50.
    rightEdge = std::max(rightEdge, x + 15 * channels + 48);
}
