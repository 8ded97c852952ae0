/*
 * Puts text at the end of a read-only style log and batches process output on its way there. Raw
 * bytes collect in partialLine, and a single-shot timer passes the complete lines to append, the
 * same path that ready sentences take.
 */
#include "windowlog.h"

#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

WindowLog::WindowLog(QTextBrowser *view) : QObject(view), view(view), flush(new QTimer(this))
{
    view->setStyleSheet("background-color: rgb(200, 200, 200);");
    view->document()->setMaximumBlockCount(5000);
    flush->setSingleShot(true);
    flush->setInterval(1000 / 30);
    connect(flush, &QTimer::timeout, this, &WindowLog::flushOutput);
}

void WindowLog::append(const QString &lines)
{
    QScrollBar *scrollBar = view->verticalScrollBar();
    // Read before the insertion, which moves the maximum.
    const bool atEnd = scrollBar->value() == scrollBar->maximum();
    QTextDocument *document = view->document();
    // Lines that the document would drop at once are not inserted at all.
    int start = lines.size();
    // Walks back one newline per kept line: with a limit of 2, "a\nb\nc" leaves "b\nc".
    for (int kept = 0; kept < document->maximumBlockCount() && start > 0; ++kept)
        start = lines.lastIndexOf('\n', start - 1);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (!document->isEmpty())
        cursor.insertBlock();
    cursor.insertText(start > 0 ? lines.mid(start + 1) : lines);
    if (atEnd)
        scrollBar->setValue(scrollBar->maximum());
}

void WindowLog::appendOutput(QByteArray output)
{
    const int zero = output.indexOf('\0');
    if (zero >= 0)
        output.truncate(zero);
    partialLine += output;
    // A running timer is not restarted, or steady output would postpone the flush forever.
    if (!flush->isActive())
        flush->start();
}

void WindowLog::flushOutput()
{
    const int end = partialLine.lastIndexOf('\n');
    if (end < 0)
        return;
    // Cutting at a newline byte never splits a UTF-8 character.
    append(QString::fromUtf8(partialLine.left(end)).remove('\r'));
    partialLine.remove(0, end + 1);
}

void WindowLog::endOutput()
{
    if (!partialLine.isEmpty() && !partialLine.endsWith('\n'))
        partialLine += '\n';
    flushOutput();
}

void WindowLog::startOutput()
{
    partialLine.clear();
}
