// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef EDITORVIEW_H
#define EDITORVIEW_H

#include <QPointer>
#include <QTextBlock>

class QPlainTextEdit;
class QTextDocument;
class QTextEdit;
class QWidget;

namespace Pysh {

// The editor a highlighter was made for, as far as the highlighter needs it:
// the widget its paints go to and the blocks it shows. The editor may go at
// any time, or show another document; several editors may show one document,
// and this is one of them.
class EditorView
{
public:
    // The blocks shown, from the first to the last one at least partly in
    // view; none when the editor is gone, hidden or shows another document.
    struct Shown
    {
        QTextBlock first;
        QTextBlock last;

        bool isValid() const { return first.isValid() && last.isValid(); }
    };

    // A QPlainTextEdit or a QTextEdit; any other widget, or none, is no view.
    explicit EditorView(QWidget *editor);

    // The editor's viewport, where it paints; null without an editor.
    QWidget *viewport() const;

    // What the editor shows of document. Asks the document's layout, which
    // may lay blocks out and emit its signals: call it with them held back.
    Shown shownBlocks(const QTextDocument *document) const;

    // The same, found without laying the shown blocks out where the editor
    // allows it: from the first shown block, as many as the viewport has
    // lines of the document's font. More than shown where lines wrap or
    // formats take larger fonts; less where they take smaller ones.
    Shown likelyShown(const QTextDocument *document) const;

private:
    QPointer<QPlainTextEdit> plain;
    QPointer<QTextEdit> rich;
};

} // namespace Pysh

#endif // EDITORVIEW_H
