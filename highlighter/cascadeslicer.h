// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef CASCADESLICER_H
#define CASCADESLICER_H

#include "editorview.h"
#include "waitingblocks.h"

#include <QBasicTimer>
#include <QMetaObject>
#include <QPointer>
#include <QTextBlock>

class PythonHighlighter;
class QTextDocument;
class QTimerEvent;
class QWidget;

namespace Pysh {

class LayoutNotice;

// Bounds what one edit colours within the edit, and colours the rest from
// the event loop, or before an editor paints it.
//
// The toolkit goes on colouring the blocks after an edit for as long as
// their stored states change, so opening a triple-quoted string at the top
// of a long file would re-colour all of it within the keystroke. Past a
// budget of blocks below the edited ones, the slicer has the highlighter
// keep a changed block's old state, which ends the toolkit's run there, and
// lets that block wait. New text is bounded too: blocks that never had a
// state, past the first budget of an edit's own blocks, are left as they
// are and wait (opening a file, a paste). The edited blocks that had a
// state, rehighlight() and a host's own rehighlightBlock() are never cut
// short.
//
// What waits is coloured by slices, a budget of blocks at a time from the
// topmost waiting block, which the highlighter colours on its own, away
// from the toolkit's re-colouring: no signal is emitted while a slice runs,
// and the editors hear of it from the event loop afterwards (LayoutNotice),
// only where something they may show has changed. Before the highlighter's
// editor paints blocks that still wait, the states from the topmost waiting
// block down to the last shown one are found by the scan of strings alone,
// and the shown blocks are coloured; the blocks above them wait for their
// colours.
//
// It is no QObject of its own: its timer and its handlers of the document's
// edits belong to the highlighter, so they follow it to another thread, and
// the highlighter has no child that a host could delete.
class CascadeSlicer
{
public:
    // Blocks coloured below an edit within the edit itself, blocks of new
    // text coloured within the edit, and blocks one slice colours: more than
    // any screen shows.
    static constexpr int blockBudget = 1000;

    // editor is the one the highlighter was made for, or null.
    CascadeSlicer(PythonHighlighter *highlighter, QWidget *editor);
    ~CascadeSlicer();
    Q_DISABLE_COPY_MOVE(CascadeSlicer)

    // Sets the highlighter's document, watching its edits from both sides of
    // the highlighter's own handling of them.
    void setDocument(QTextDocument *document);

    // Outside a run, the toolkit is about to have the highlighter colour the
    // first block of a pass over document. A host that moves the highlighter
    // with QSyntaxHighlighter::setDocument() leaves the slicer watching
    // another document, or behind the toolkit on this one: the slicer
    // follows.
    void toolkitColours(QTextDocument *document)
    {
        if (document != watched)
            follow(document);
        else if (!arranged)
            arrange();
    }

    // True while an edit's run may be ended short; outside one, every block
    // is coloured and stores the state it comes out in.
    bool inRun() const { return running; }

    // In a run, before the block is coloured: true when the toolkit's run
    // leaves it as it is, for the event loop. Only blocks of new text, past
    // the first budget of the edit's own blocks, are left.
    bool leavesForLater(const QTextBlock &block, int stored);

    // In a run, the state to store for the block just coloured, which had
    // `stored` and comes out in `state`: `stored` again where the run ends
    // there.
    int stateToStore(const QTextBlock &block, int stored, int state);

    // True while some blocks wait to be coloured.
    bool hasPending() const { return !waiting.isEmpty(); }

    // Colours the next slice when the event is the slicer's timer, which the
    // highlighter's timerEvent() passes on; false for any other timer.
    bool timerEvent(QTimerEvent *event);

    // The editor's viewport, whose paints the highlighter watches; or null.
    QWidget *viewport() const { return view.viewport(); }

    // The editor is about to paint: the blocks it shows get their final
    // colours first.
    void beforePaint();

private:
    void follow(QTextDocument *document);
    void arrange();
    void disconnectDocument();
    void editStarts(int from, int charsRemoved, int charsAdded);
    void editEnds();
    void endRun();
    void addWaiting(const QTextBlock &first, const QTextBlock &last);
    void colourSlice();
    void colourShown(const EditorView::Shown &shown, LayoutNotice &notice);

    PythonHighlighter *const highlighter;
    const EditorView view;
    QPointer<QTextDocument> watched;
    // False once an edit of watched reached neither the toolkit nor the
    // highlighter between the two handlers: the toolkit may have let go of
    // the document and come back behind both.
    bool arranged = false;
    QMetaObject::Connection beforeEdit;
    QMetaObject::Connection afterEdit;

    // The run of an edit in progress: the blocks up to lastInRange are the
    // edit's own, which the toolkit colours whatever their states; then
    // budgetLeft blocks more below them.
    bool running = false;
    bool seenBlock = false;
    QTextBlock lastInRange;
    bool pastRange = false;
    bool blockInRange = false;
    int rangeColoured = 0;
    int budgetLeft = 0;
    // The first block of new text the run left as it was.
    QTextBlock firstLeft;

    WaitingBlocks waiting;
    QBasicTimer timer;
};

} // namespace Pysh

#endif // CASCADESLICER_H
