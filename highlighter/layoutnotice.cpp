// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "layoutnotice.h"

#include "editorview.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>

#include <climits>

using namespace Pysh;

LayoutNotice::LayoutNotice(QTextDocument *document)
    : document(document)
    , layout(document->documentLayout())
    , blocker(layout)
    , sizeBefore(layout->documentSize())
{ }

LayoutNotice::~LayoutNotice()
{
    flush();
}

void LayoutNotice::changed(const QTextBlock &block)
{
    if (!firstDirty.isValid())
        firstDirty = block;
    lastDirty = block;
    if (!firstChanged.isValid())
        firstChanged = block;
    lastChanged = block;
}

void LayoutNotice::flush()
{
    if (!firstDirty.isValid())
        return;
    // QTextLayout::setFormats() only recorded these blocks as changed; left
    // recorded, they would join the next edit's range, which the toolkit
    // then colours again within that edit.
    const int from = firstDirty.position();
    document->markContentsDirty(from, lastDirty.position() + lastDirty.length() - from);
    firstDirty = lastDirty = QTextBlock();
}

void LayoutNotice::send(const EditorView &view)
{
    flush();
    bool repaint = firstChanged.isValid();
    QRectF rect;
    if (repaint && qobject_cast<QPlainTextDocumentLayout *>(layout)) {
        // Each plain-text editor reads the rectangle from the top of its own
        // first visible block, so only the whole one means the same to all:
        // the one the layout itself sends for a change of several blocks.
        const EditorView::Shown shown = view.shownBlocks(document);
        repaint = !shown.isValid()
                || (firstChanged.position() <= shown.last.position()
                    && lastChanged.position() >= shown.first.position());
        rect = QRectF(0., -document->documentMargin(), 1000000000., 1000000000.);
    } else if (repaint) {
        // Document coordinates, which every editor of the document shares;
        // each repaints the part it shows, if any. The blocks were laid out
        // again when they were flushed.
        const QRectF top = layout->blockBoundingRect(firstChanged);
        const QRectF bottom = layout->blockBoundingRect(lastChanged);
        rect = QRectF(QPointF(0, top.top()), QPointF(qreal(INT_MAX), bottom.bottom()));
    }
    const QSizeF size = layout->documentSize();
    blocker.unblock();
    if (repaint)
        QMetaObject::invokeMethod(layout, "update", Qt::QueuedConnection, Q_ARG(QRectF, rect));
    if (size != sizeBefore)
        QMetaObject::invokeMethod(layout, "documentSizeChanged", Qt::QueuedConnection,
                                  Q_ARG(QSizeF, size));
}
