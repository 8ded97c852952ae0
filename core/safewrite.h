#pragma once

#include <QByteArray>
#include <QString>

// Writes the whole of data to path through a temporary file beside it that
// replaces path only once everything was written and flushed; on failure
// path is untouched and *error (when given) says why. Unbuffered, and every
// write checked: QSaveFile's commit() overlooks a failure of the last flush
// of its buffer, a full disk among them.
bool writeWholeFile(const QString &path, const QByteArray &data, QString *error);
