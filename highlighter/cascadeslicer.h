// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef CASCADESLICER_H
#define CASCADESLICER_H

#include <QBasicTimer>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>

class QSyntaxHighlighter;
class QTextDocument;
class QTimerEvent;

namespace Pysh {

// Bounds the re-colouring that one edit sets off below itself. The toolkit
// goes on colouring the blocks after an edit for as long as their stored
// states change, so opening a triple-quoted string at the top of a long file
// would re-colour all of it within the keystroke. Past a budget of blocks
// below the edited ones, the slicer has the highlighter keep a changed block's
// old state, which ends the toolkit's run there, and goes on from that block
// from the event loop, one budget at a time, until the states settle.
//
// Blocks that never had a state, the edited blocks themselves, rehighlight()
// and a host's own rehighlightBlock() are never cut short.
//
// It is no QObject of its own: its timer and its handlers of the document's
// edits belong to the highlighter, so they follow it to another thread, and
// the highlighter has no child that a host could delete.
class CascadeSlicer
{
public:
    // Blocks coloured below an edit within the edit itself: more than any
    // screen shows.
    static constexpr int blockBudget = 1000;

    explicit CascadeSlicer(QSyntaxHighlighter *highlighter);
    ~CascadeSlicer();
    Q_DISABLE_COPY_MOVE(CascadeSlicer)

    // Sets the highlighter's document, watching its edits from both sides of
    // the highlighter's own handling of them.
    void setDocument(QTextDocument *document);

    // True while an edit's or a slice's run may be ended short; outside one,
    // every block stores the state it comes out in.
    bool inRun() const { return running; }

    // In a run, the state to store for the block being coloured, which had
    // `stored` and comes out in `state`: `stored` again where the run ends
    // there.
    int stateToStore(const QTextBlock &block, int stored, int state);

    // True while some blocks wait for the event loop to be re-coloured.
    bool hasPending() const { return !pending.isEmpty(); }

    // Colours the next slice when the event is the slicer's timer, which the
    // highlighter's timerEvent() passes on; false for any other timer.
    bool timerEvent(QTimerEvent *event);

private:
    void disconnectDocument();
    void editStarts(int from, int charsRemoved, int charsAdded);
    void editEnds();
    void endRun();
    void colourSlice();
    void addPending(const QTextBlock &block);

    QSyntaxHighlighter *const highlighter;
    QPointer<QTextDocument> watched;
    QMetaObject::Connection beforeEdit;
    QMetaObject::Connection afterEdit;

    // The run in progress, of an edit or of a slice: the blocks up to
    // lastInRange are always coloured, then budgetLeft blocks more below them.
    bool running = false;
    bool inSlice = false;
    QTextBlock lastInRange;
    bool pastRange = false;
    int budgetLeft = 0;

    // Where runs were ended: a cursor at the start of each such block, which
    // follows the edits made since.
    QList<QTextCursor> pending;
    QBasicTimer timer;
};

} // namespace Pysh

#endif // CASCADESLICER_H
