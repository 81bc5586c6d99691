// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "cascadeslicer.h"

#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimerEvent>

#include <algorithm>

using namespace Pysh;

static_assert(CascadeSlicer::blockBudget > 0, "an edit colours some blocks below it");

// A child, so that it follows the highlighter to another thread; a member of
// it too, destroyed before the toolkit's side lets go of the document.
CascadeSlicer::CascadeSlicer(QSyntaxHighlighter *highlighter)
    : QObject(highlighter), highlighter(highlighter)
{ }

CascadeSlicer::~CascadeSlicer() = default;

void CascadeSlicer::setDocument(QTextDocument *document)
{
    if (watched)
        watched->disconnect(this);
    pending.clear();
    timer.stop();
    watched = document;
    // Signals reach their receivers in the order of connection: the first
    // handler sees an edit before the highlighter colours it, the second
    // after.
    if (document)
        connect(document, &QTextDocument::contentsChange, this, &CascadeSlicer::editStarts);
    highlighter->setDocument(document);
    if (document)
        connect(document, &QTextDocument::contentsChange, this, &CascadeSlicer::editEnds);
}

int CascadeSlicer::stateToStore(const QTextBlock &block, int stored, int state)
{
    // The toolkit colours the blocks in order, the last edited one included.
    if (!pastRange) {
        pastRange = block == lastInRange;
        return state;
    }
    if (budgetLeft > 0) {
        --budgetLeft;
        return state;
    }
    if (stored == -1 || stored == state)
        return state;
    addPending(block);
    return stored;
}

void CascadeSlicer::editStarts(int from, int charsRemoved, int charsAdded)
{
    // The document emits this too once a slice's re-colouring ends, and for
    // the highlighter's own rehighlight(), which the toolkit then ignores.
    if (inSlice || watched != highlighter->document())
        return;
    // The last of the blocks that the toolkit colours whatever their states;
    // where the edit runs to the end of the document there is none, and
    // nothing is cut.
    lastInRange = watched->findBlock(from + charsAdded + (charsRemoved > 0 ? 1 : 0));
    pastRange = false;
    budgetLeft = blockBudget;
    running = true;
}

void CascadeSlicer::editEnds()
{
    if (!inSlice)
        endRun();
}

void CascadeSlicer::endRun()
{
    running = false;
    lastInRange = QTextBlock();
}

void CascadeSlicer::addPending(const QTextBlock &block)
{
    const bool known
            = std::any_of(pending.cbegin(), pending.cend(),
                          [&block](const QTextCursor &cursor) { return cursor.block() == block; });
    if (!known)
        pending.append(QTextCursor(block));
    if (!timer.isActive())
        timer.start(0, this);
}

void CascadeSlicer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    timer.stop();
    colourSlice();
    if (!pending.isEmpty())
        timer.start(0, this);
}

// Goes on from the topmost place where a run ended. The block there kept the
// state that the block after it was coloured from, and an edit that joins it
// to another block keeps the state of the later one, so the toolkit's own
// rule holds from there: go on while a block's state comes out changed.
void CascadeSlicer::colourSlice()
{
    QTextDocument *document = highlighter->document();
    pending.removeIf([document](const QTextCursor &cursor) {
        return cursor.isNull() || !document || cursor.document() != document;
    });
    if (pending.isEmpty())
        return;
    const auto top = std::min_element(
            pending.cbegin(), pending.cend(),
            [](const QTextCursor &a, const QTextCursor &b) { return a.position() < b.position(); });
    const QTextBlock block = top->block();
    pending.removeIf([&block](const QTextCursor &cursor) { return cursor.block() == block; });

    lastInRange = block;
    pastRange = false;
    budgetLeft = blockBudget;
    running = true;
    inSlice = true;
    highlighter->rehighlightBlock(block);
    inSlice = false;
    endRun();
}
