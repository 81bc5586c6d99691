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

CascadeSlicer::CascadeSlicer(QSyntaxHighlighter *highlighter) : highlighter(highlighter) { }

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
    pending.clear();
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
        timer.start(0, highlighter);
}

bool CascadeSlicer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timer.timerId())
        return false;
    timer.stop();
    colourSlice();
    if (!pending.isEmpty())
        timer.start(0, highlighter);
    return true;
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
