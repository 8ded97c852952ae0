#pragma once

#include "module.h"

#include <QObject>

#include <vector>

class BoardPage;
class Modules;
class QBoxLayout;
class QStackedWidget;
class QTabBar;
class SetupModel;
class StatusReader;
class WindowServices;

// The set-up's boards as pages, one each, under a tab bar of their names:
// they follow the set-up model, and the edits of the boards themselves (add,
// name, remove, the port for Program, a connector's shaping and muting) go
// to the model from here. A tab bar apart from the pages (not a tab widget,
// whose frame and size hint are its own) leaves one unnamed board's window
// as it was: its page, and no tab bar.
class BoardTabs : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the dialogs asked through services.
    BoardTabs(SetupModel &model, const Modules &modules, WindowServices *services, QWidget *window);

    // The tab bar above the pages, from index on in the layout.
    void placeIn(QBoxLayout *layout, int index);
    int count() const { return int(pages.size()); }
    // The board in view.
    int current() const;
    BoardPage *page(int b) const { return pages[std::size_t(b)]; }
    // The page a status line's board belongs to (board: its name, empty for
    // an unnamed board); null for a board of no page. A set-up of one board
    // shows whichever board the bridge reads, named or not: the hints then
    // say what it carries.
    BoardPage *pageOfBoard(const QString &board) const;
    // As many pages as the set-up has boards, each showing its board's
    // modules and shaping; the tab bar shows unless there is one unnamed board.
    void follow();

    // The first board added names the board there was too: with several
    // boards every board's addresses carry its name.
    void addBoard();
    void renameBoard();
    void removeBoard();
    void choosePort();
    // The dialog for the board's connector k, learning from the values the
    // status reader reads of that board.
    void editConditioning(int board, int k, const StatusReader &status);
    // Kept in the set-up as the connector's conditioning.
    void muteConnector(int board, int k, bool mute);

    // The pages show what the bridge says of their boards: the modules
    // they announce, their values and their messages per connector.
    void listenTo(const StatusReader &status);
    // Hints where boards announced other modules than their boxes show
    // (playing: a recording's); true when any connector has one.
    bool showMismatches(bool playing);
    // What the boards announced and their counts are forgotten, as when the
    // bridge ends; clearPages() empties the views too, as for a bridge
    // started anew.
    void forgetBoards();
    void clearPages();

signals:
    // Another board came into view.
    void currentChanged();
    void moduleChosen(int board, int k, const Module &module);
    void conditioningRequested(int board, int k);
    void addressCopied(const QString &address);
    // A sentence for the log.
    void logged(const QString &sentence);
    // A board announced its modules, or what the boards announced is
    // forgotten: the hints may have changed.
    void announcementsChanged();

private:
    void addPage();
    int boardOf(const BoardPage *page) const;
    // Asks for a name for board b (count(): a new board); false when the
    // user cancelled. nameless: an empty name is taken where the set-up's
    // rule allows it.
    bool askBoardName(int b, const QString &question, QString *name, bool nameless);
    // The board takes the name, and its shaping and muting go with it.
    void rename(int b, const QString &name);

    SetupModel &model;
    const Modules &modules;
    WindowServices *services;
    QWidget *window;
    QTabBar *tabs;
    QStackedWidget *stack;
    std::vector<BoardPage *> pages;
};
