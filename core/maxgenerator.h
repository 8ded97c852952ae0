#pragma once

#include "selection.h"

#include <QJsonArray>
#include <QString>

// The Max patcher for a selection, as JSON: [udpreceive] on the port, a
// [regexp] that strips the address root and a [route] by connector name,
// under it a number box or toggle per one-value connector and an [unpack]
// with a number box per channel for the others, each labelled.
class MaxGenerator
{
public:
    static QString text(const Selection &selection, int port);

private:
    // One generation's boxes and cords; each text() builds its own.
    MaxGenerator() = default;

    QString build(const Selection &selection, int port);
    void connect(const QString &source, int outlet, const QString &destination, int inlet);
    void makeComment(int x, int y, const QString &text);
    void makeFlonum(const QString &id, int x, int y);
    void makeToggle(const QString &id, int x, int y);
    void makeUnpack(const QString &id, int x, int y, int channels);

    QJsonArray boxList;
    QJsonArray lineList;
    int rightEdge = 0;
};
