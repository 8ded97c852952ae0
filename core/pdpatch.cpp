#include "pdpatch.h"

#include <QTextStream>

#include <algorithm>

namespace {

// A number box 8 characters wide (enough for a GPS time such as 123519 or a
// position such as 4807.04) with its label above it. Pd's labels are single
// words: blanks become "_".
QString numberBox(int x, int y, QString label)
{
    label.replace(' ', '_');
    return QStringLiteral("#X floatatom %1 %2 8 0 0 2 %3 - -;\n").arg(x).arg(y).arg(label.isEmpty() ? "-" : label);
}

// How far a row moves on past an object with this label, in the patch's
// 10-point font.
int advance(int least, const QString &label)
{
    return std::max(least, 7 * int(label.size()) + 10);
}

QString connection(int source, int outlet, int destination)
{
    return QStringLiteral("#X connect %1 %2 %3 0;\n").arg(source).arg(outlet).arg(destination);
}

} // namespace

QString PdPatch::text(QStringList chain, const BoardSelections &boards, const Route &route)
{
    QStringList topKeys;
    for (const BoardSelection &board : boards) {
        if (!board.board.isEmpty())
            topKeys << boardBelowRoot(board.board);
        else
            for (const SelectedConnector &used : board.selection)
                topKeys << used.connectorName();
    }
    chain << route(topKeys);
    const int topRoute = chain.size() - 1;
    const int boardRow = 20 + 40 * chain.size();
    const int upperRow = boardRow + 10 + (routesByBoard(boards) ? 40 : 0);
    const int lowerRow = upperRow + 50;

    QString objects;
    QTextStream out(&objects);
    int widest = 0; // of the rows, from the left margin
    for (int i = 0; i < chain.size(); ++i) {
        out << "#X obj 20 " << 20 + 40 * i << ' ' << chain[i] << ";\n";
        widest = std::max(widest, advance(0, chain[i]));
    }

    QStringList connections;
    QStringList comments;
    int upper = 0;
    int lower = 0;
    int k = chain.size();
    int topOutlet = 0;
    for (const BoardSelection &board : boards) {
        // Where this board's connectors come from: its own route, or the top
        // route's outlets after those of the boards before it.
        int source = topRoute;
        int outlet = topOutlet;
        int boardEnd = 0;
        if (!board.board.isEmpty()) {
            QStringList keys;
            for (const SelectedConnector &used : board.selection)
                keys << used.connectorName();
            const QString boardRoute = route(keys);
            out << "#X obj " << upper + 20 << ' ' << boardRow << ' ' << boardRoute << ";\n";
            connections << connection(topRoute, topOutlet++, k);
            boardEnd = upper + advance(0, boardRoute);
            source = k++;
            outlet = 0;
        } else {
            topOutlet += board.selection.size();
        }
        for (const SelectedConnector &used : board.selection) {
            const Module &module = used.module;
            const int n = module.channels.size();
            const QString name = addressBelowRoot(board.board, used);
            connections << connection(source, outlet++, k);
            if (n == 1) {
                out << numberBox(upper + 20, upperRow, name);
                upper += advance(60, name);
                k += 1;
                continue;
            }
            comments << QStringLiteral("#X text %1 %2 %3;\n").arg(upper + 20).arg(upperRow - 20).arg(name);
            out << "#X obj " << upper + 20 << ' ' << upperRow << " unpack";
            for (int i = 0; i < n; ++i)
                out << " 0";
            out << ";\n";
            upper += advance(15 * n + 58, name);
            for (int i = 0; i < n; ++i) {
                const QString channel = module.channelName(i);
                out << numberBox(lower + 20, lowerRow, channel);
                connections << connection(k, i, k + i + 1);
                lower += advance(60, channel);
            }
            k += n + 1;
        }
        upper = std::max(upper, boardEnd);
    }
    for (const QString &comment : comments)
        out << comment;
    for (const QString &line : connections)
        out << line;
    for (int i = 0; i < topRoute; ++i)
        out << "#X connect " << i << " 0 " << i + 1 << " 0;\n";
    out.flush();
    // The canvas opens wide enough to show every object, with the left
    // margin on the right as well.
    widest = std::max({widest, upper, lower});
    return QStringLiteral("#N canvas 0 22 %1 %2 10;\n").arg(widest + 40).arg(lowerRow + 120) + objects;
}
