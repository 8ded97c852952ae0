/*
 * Replaces a file in one step; a failed open or short write ends the chain before commit().
 */
#include "safewrite.h"

#include <QSaveFile>

bool writeWholeFile(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(data) == data.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
