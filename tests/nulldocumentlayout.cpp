// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "nulldocumentlayout.h"

using namespace Pysh;

// Answers every layout query with a constant and keeps no state of its own, so the cost of a call
// does not depend on the document's length.
NullDocumentLayout::NullDocumentLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
{ }

void NullDocumentLayout::draw(QPainter *, const PaintContext &) { }

int NullDocumentLayout::hitTest(const QPointF &, Qt::HitTestAccuracy) const
{
    // No position is ever hit, whatever the point.
    return -1;
}

int NullDocumentLayout::pageCount() const
{
    return 1;
}

QSizeF NullDocumentLayout::documentSize() const
{
    return {};
}

QRectF NullDocumentLayout::frameBoundingRect(QTextFrame *) const
{
    return {};
}

QRectF NullDocumentLayout::blockBoundingRect(const QTextBlock &) const
{
    return {};
}

// Edits need no work here, as no stored geometry can go stale.
void NullDocumentLayout::documentChanged(int, int, int) { }
