// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef LAYOUTNOTICE_H
#define LAYOUTNOTICE_H

#include <QSignalBlocker>
#include <QSizeF>
#include <QTextBlock>

class QAbstractTextDocumentLayout;
class QTextDocument;

namespace Pysh {

class EditorView;

// While the highlighter colours blocks on its own, from the event loop,
// nobody may hear of it: every handler of the layout's signals would run
// with the highlighter's code on the stack. This holds the signals of the
// document's layout back for its lifetime, lets the layout take in the new
// formats, and tells the editors afterwards by queued calls of the layout's
// own signals, which run from the event loop and hold no code of this
// library. The document emits nothing for formats and states set this way.
class LayoutNotice
{
public:
    // document must have a layout.
    explicit LayoutNotice(QTextDocument *document);
    // Flushes what send() was not called for.
    ~LayoutNotice();
    Q_DISABLE_COPY_MOVE(LayoutNotice)

    // The formats of block were set; blocks come in document order.
    void changed(const QTextBlock &block);

    // Has the layout lay out again what changed since the last call; its
    // signals stay held back.
    void flush();

    // Flushes, then sends what the editors need from the event loop, once
    // the caller has returned: a repaint of the changed blocks where some
    // editor may show them, and the new size where it changed. view is the
    // highlighter's editor: a plain-text editor repaints only when that one
    // shows a changed block or when it is not there to tell. The signals are
    // let go before the calls are queued, and nothing of the caller may run
    // after this, as far as the host is concerned.
    void send(const EditorView &view);

private:
    QTextDocument *const document;
    QAbstractTextDocumentLayout *const layout;
    QSignalBlocker blocker;
    const QSizeF sizeBefore;
    // The changed blocks not flushed yet, and all of them.
    QTextBlock firstDirty;
    QTextBlock lastDirty;
    QTextBlock firstChanged;
    QTextBlock lastChanged;
};

} // namespace Pysh

#endif // LAYOUTNOTICE_H
