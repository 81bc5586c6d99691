// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "cascadeslicer.h"

#include "layoutnotice.h"
#include "pythonhighlighter.h"

#include <QTextDocument>
#include <QTimerEvent>

#include <algorithm>

using namespace Pysh;

static_assert(CascadeSlicer::blockBudget > 0, "an edit colours some blocks below it");

namespace {
// Goes down the waiting ranges in document order: which blocks a range
// holds, where the next one begins, and what is left of them. The walk
// reaches blocks in order, asking about each once, or jumps to the start of
// the next range; it tells blocks apart by identity, not by position, which
// the document would look up in its tree for every one.
class RangeWalk
{
public:
    explicit RangeWalk(const QList<WaitingBlocks::Range> &taken)
    {
        for (const WaitingBlocks::Range &range : taken)
            ranges.append({range.firstBlock(), range.lastBlock()});
    }

    // The first block of the next range not reached yet; invalid past the
    // last one.
    QTextBlock nextStart() const
    {
        return next < ranges.size() ? ranges.at(next).first : QTextBlock();
    }

    // Whether a range holds block, the walk having reached it.
    bool holds(const QTextBlock &block)
    {
        // The ranges are apart from one another (WaitingBlocks::take()).
        if (next < ranges.size() && ranges.at(next).first == block) {
            lastHeld = ranges.at(next).last;
            holding = true;
            ++next;
        }
        const bool held = holding;
        if (held && block == lastHeld)
            holding = false;
        return held;
    }

    // What waits still, the walk having stopped before block: the rest of the
    // range that holds it, or block alone when the state before it changed,
    // and the ranges not reached.
    void putBack(WaitingBlocks &waiting, const QTextBlock &block, bool stateChanged)
    {
        if (block.isValid()) {
            if (holds(block))
                waiting.add(block, lastHeld);
            else if (stateChanged)
                waiting.add(block, block);
        }
        for (; next < ranges.size(); ++next)
            waiting.add(ranges.at(next).first, ranges.at(next).last);
    }

private:
    struct Blocks
    {
        QTextBlock first;
        QTextBlock last;
    };
    QList<Blocks> ranges;
    qsizetype next = 0;
    bool holding = false;
    QTextBlock lastHeld;
};
} // namespace

CascadeSlicer::CascadeSlicer(PythonHighlighter *highlighter, QWidget *editor)
    : highlighter(highlighter), view(editor)
{ }

// A member of the highlighter, destroyed before the toolkit's side lets go of
// the document, which may still emit edits then.
CascadeSlicer::~CascadeSlicer()
{
    disconnectDocument();
}

void CascadeSlicer::disconnectDocument()
{
    QObject::disconnect(beforeEdit);
    QObject::disconnect(afterEdit);
}

void CascadeSlicer::setDocument(QTextDocument *document)
{
    disconnectDocument();
    waiting.clear();
    timer.stop();
    watched = document;
    // Signals reach their receivers in the order of connection: the first
    // handler sees an edit before the highlighter colours it, the second
    // after.
    if (document) {
        beforeEdit = QObject::connect(document, &QTextDocument::contentsChange, highlighter,
                                      [this](int from, int charsRemoved, int charsAdded) {
                                          editStarts(from, charsRemoved, charsAdded);
                                      });
    }
    highlighter->setDocument(document);
    if (document) {
        afterEdit = QObject::connect(document, &QTextDocument::contentsChange, highlighter,
                                     [this] { editEnds(); });
    }
    arranged = true;
}

// The toolkit colours a document the slicer does not watch: a host moved the
// highlighter with QSyntaxHighlighter::setDocument(). The toolkit connected
// its re-colouring to the new document's contentsChange() there, by the slot
// its header declares, ahead of any handler the slicer connects now;
// connected again, it moves behind the first one, as it comes in
// setDocument(). This relies on that slot, looked up first: a toolkit without
// it keeps its place, and there edits are coloured without a budget. The
// run the toolkit is in now was set up by no handler and goes to its end.
void CascadeSlicer::follow(QTextDocument *document)
{
    if (document != watched) {
        waiting.clear();
        timer.stop();
        endRun();
    }
    disconnectDocument();
    watched = document;
    arranged = true;
    if (!document)
        return;
    beforeEdit = QObject::connect(document, &QTextDocument::contentsChange, highlighter,
                                  [this](int from, int charsRemoved, int charsAdded) {
                                      editStarts(from, charsRemoved, charsAdded);
                                  });
    static const bool toolkitSlotKnown
            = QSyntaxHighlighter::staticMetaObject.indexOfSlot("_q_reformatBlocks(int,int,int)")
            >= 0;
    if (toolkitSlotKnown
        && QObject::disconnect(document, SIGNAL(contentsChange(int, int, int)), highlighter,
                               SLOT(_q_reformatBlocks(int, int, int)))) {
        QObject::connect(document, SIGNAL(contentsChange(int, int, int)), highlighter,
                         SLOT(_q_reformatBlocks(int, int, int)));
    }
    afterEdit = QObject::connect(document, &QTextDocument::contentsChange, highlighter,
                                 [this] { editEnds(); });
}

// The toolkit colours again, and the highlighter's document is watched:
// where an edit reached no highlighter between the two handlers, the
// toolkit either came back behind both (QSyntaxHighlighter::setDocument()
// to none and back) or just skipped that edit (its own rehighlight()'s, or
// one while a first colouring is pending). The second handler is moved
// behind it either way. Within a run that the first handler set up, the
// toolkit is between them already, and the second one must stay to end it.
void CascadeSlicer::arrange()
{
    arranged = true;
    if (running)
        return;
    QObject::disconnect(afterEdit);
    afterEdit = QObject::connect(watched.data(), &QTextDocument::contentsChange, highlighter,
                                 [this] { editEnds(); });
}

bool CascadeSlicer::leavesForLater(const QTextBlock &block, int stored)
{
    seenBlock = true;
    blockInRange = !pastRange;
    if (pastRange)
        return false;
    // The toolkit colours the blocks in order, the last edited one included.
    pastRange = block == lastInRange;
    if (!firstLeft.isValid()) {
        if (stored != -1 || rangeColoured < blockBudget) {
            ++rangeColoured;
            return false;
        }
        // Nothing is coloured below new text that waits: whatever comes out
        // changed past the edit's blocks waits too.
        firstLeft = block;
        budgetLeft = 0;
    }
    if (pastRange)
        addWaiting(firstLeft, block);
    // A block with a state keeps its formats only when it is coloured; it
    // waits all the same, as the blocks above it do.
    return stored == -1;
}

int CascadeSlicer::stateToStore(const QTextBlock &block, int stored, int state)
{
    if (blockInRange)
        return state;
    if (budgetLeft > 0) {
        --budgetLeft;
        return state;
    }
    if (stored == state)
        return state;
    addWaiting(block, block);
    return stored;
}

void CascadeSlicer::editStarts(int from, int charsRemoved, int charsAdded)
{
    // The document emits this too for the highlighter's own rehighlight(),
    // which the toolkit then ignores.
    if (watched != highlighter->document())
        return;
    // The last of the blocks that the toolkit colours whatever their states:
    // the block after the change's end, or the last block where the change
    // runs to the end of the document.
    lastInRange = watched->findBlock(from + charsAdded + (charsRemoved > 0 ? 1 : 0));
    if (!lastInRange.isValid())
        lastInRange = watched->lastBlock();
    pastRange = false;
    blockInRange = false;
    rangeColoured = 0;
    budgetLeft = blockBudget;
    firstLeft = QTextBlock();
    seenBlock = false;
    running = true;
}

void CascadeSlicer::editEnds()
{
    // The toolkit colours at least the first block of every edit it hears
    // of; where it coloured none, it may come after this handler now.
    if (running && !seenBlock)
        arranged = false;
    endRun();
}

void CascadeSlicer::endRun()
{
    running = false;
    lastInRange = QTextBlock();
    firstLeft = QTextBlock();
}

void CascadeSlicer::addWaiting(const QTextBlock &first, const QTextBlock &last)
{
    waiting.add(first, last);
    if (!timer.isActive())
        timer.start(0, highlighter);
}

bool CascadeSlicer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timer.timerId())
        return false;
    colourSlice();
    return true;
}

// Goes on from the topmost waiting block, a budget of blocks, the first one
// among them: every block a range holds, and after a range every block whose
// state before it came out changed. Where a run of the toolkit ended, the
// block kept the state that the block after it was coloured from, and an
// edit that joins it to another block keeps the state of the later one, so
// the toolkit's own rule holds from there.
void CascadeSlicer::colourSlice()
{
    QTextDocument *document = highlighter->document();
    if (document != watched)
        waiting.clear();
    RangeWalk walk(waiting.take(document));
    QTextBlock block = walk.nextStart();
    if (!block.isValid()) {
        timer.stop();
        return;
    }

    LayoutNotice notice(document);
    bool stateChanged = false;
    for (int budget = blockBudget; budget > 0 && block.isValid(); --budget) {
        if (!walk.holds(block) && !stateChanged) {
            // The states below settled: on to the next range.
            block = walk.nextStart();
            if (!block.isValid())
                break;
            walk.holds(block);
        }
        const int before = block.userState();
        if (highlighter->colourOnItsOwn(block))
            notice.changed(block);
        stateChanged = block.userState() != before;
        block = block.next();
    }
    walk.putBack(waiting, block, stateChanged);
    if (waiting.isEmpty())
        timer.stop();
    notice.send(view);
}

void CascadeSlicer::beforePaint()
{
    QTextDocument *document = highlighter->document();
    if (waiting.isEmpty() || !document || document != watched)
        return;
    LayoutNotice notice(document);
    // First the blocks likely shown, before the editor lays them out with
    // their old formats; then the ones shown once they are laid out with the
    // new ones, as the paint lays them out, where those reach further. A few
    // rounds settle heights that change with the formats.
    EditorView::Shown shown = view.likelyShown(document);
    colourShown(shown, notice);
    notice.flush();
    for (int round = 0; round < 3; ++round) {
        const EditorView::Shown exact = view.shownBlocks(document);
        if (!exact.isValid() || !shown.isValid() || exact.last.position() <= shown.last.position())
            break;
        shown = exact;
        colourShown(shown, notice);
        notice.flush();
    }
    if (!waiting.isEmpty() && !timer.isActive())
        timer.start(0, highlighter);
    notice.send(view);
}

// Gives the blocks from the topmost waiting block down to the last shown one
// their final states, by the scan of strings alone, and the shown ones their
// colours; the blocks above the shown ones that needed colours wait for them.
void CascadeSlicer::colourShown(const EditorView::Shown &shown, LayoutNotice &notice)
{
    if (!shown.isValid())
        return;
    RangeWalk walk(waiting.take(highlighter->document()));
    QTextBlock block = walk.nextStart();
    const int lastShown = shown.last.position();
    if (!block.isValid() || block.position() > lastShown) {
        walk.putBack(waiting, QTextBlock(), false);
        return;
    }

    // Positions only where the walk jumps; block by block, identity.
    const int firstShown = shown.first.position();
    bool inShown = block.position() >= firstShown;
    QTextBlock firstUncoloured;
    QTextBlock lastUncoloured;
    const auto uncolouredEnds = [&] {
        if (firstUncoloured.isValid())
            waiting.add(firstUncoloured, lastUncoloured);
        firstUncoloured = QTextBlock();
    };
    bool stateChanged = false;
    bool pastShown = false;
    while (block.isValid()) {
        if (!walk.holds(block) && !stateChanged) {
            // Final from here to the next range.
            uncolouredEnds();
            block = walk.nextStart();
            if (!block.isValid() || block.position() > lastShown)
                break;
            inShown = block.position() >= firstShown;
            continue;
        }
        inShown = inShown || block == shown.first;
        const int before = block.userState();
        if (inShown) {
            uncolouredEnds();
            if (highlighter->colourOnItsOwn(block))
                notice.changed(block);
        } else {
            const int state = highlighter->scannedState(block);
            if (state != before)
                block.setUserState(state);
            if (!firstUncoloured.isValid())
                firstUncoloured = block;
            lastUncoloured = block;
        }
        stateChanged = block.userState() != before;
        pastShown = block == shown.last;
        block = block.next();
        if (pastShown)
            break;
    }
    uncolouredEnds();
    // Stopped past the last shown block, or at the start of a range below it.
    walk.putBack(waiting, block, pastShown && stateChanged);
}
