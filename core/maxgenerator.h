#pragma once

#include "selection.h"

#include <QJsonArray>
#include <QString>

// The Max patcher for every board's selection, as JSON: [udpreceive] on the
// port, a [regexp] that strips the address root and a [route] by the rest of
// the address ("A0-Sound", or "left/A0-Sound" on the board "left": one
// symbol for Max, so one route tells boards and connectors apart), under it
// a number box or toggle per one-value connector and an [unpack] with a
// number box per channel for the others, each labelled with that rest.
class MaxGenerator
{
public:
    static QString text(const BoardSelections &boards, int port);

private:
    // One generation's boxes and cords; each text() builds its own.
    MaxGenerator() = default;

    QString build(const BoardSelections &boards, int port);
    void connect(const QString &source, int outlet, const QString &destination, int inlet);
    void makeComment(int x, int y, const QString &text);
    void makeFlonum(const QString &id, int x, int y);
    void makeToggle(const QString &id, int x, int y);
    void makeUnpack(const QString &id, int x, int y, int channels);

    QJsonArray boxList;
    QJsonArray lineList;
    int rightEdge = 0;
};
