// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "editorview.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

using namespace Pysh;

EditorView::EditorView(QWidget *editor)
    : plain(qobject_cast<QPlainTextEdit *>(editor)), rich(qobject_cast<QTextEdit *>(editor))
{ }

QWidget *EditorView::viewport() const
{
    if (plain)
        return plain->viewport();
    if (rich)
        return rich->viewport();
    return nullptr;
}

namespace {
// From the block at the viewport's top left corner to the one at its bottom,
// as the editor itself finds the block under a point.
template<typename Editor>
EditorView::Shown shownBy(const Editor *editor)
{
    const QWidget *viewport = editor->viewport();
    return {editor->cursorForPosition(QPoint(0, 0)).block(),
            editor->cursorForPosition(QPoint(viewport->width(), viewport->height())).block()};
}
} // namespace

EditorView::Shown EditorView::shownBlocks(const QTextDocument *document) const
{
    if (plain && plain->document() == document && plain->isVisible())
        return shownBy(plain.data());
    if (rich && rich->document() == document && rich->isVisible())
        return shownBy(rich.data());
    return {};
}

EditorView::Shown EditorView::likelyShown(const QTextDocument *document) const
{
    if (!plain || plain->document() != document || !plain->isVisible())
        return shownBlocks(document);
    // A plain-text editor finds its first shown block from where it is
    // scrolled to, laying out that block alone.
    const QTextBlock first = plain->cursorForPosition(QPoint(0, 0)).block();
    const int lines = int(std::ceil(plain->viewport()->height()
                                    / QFontMetricsF(document->defaultFont()).lineSpacing()));
    QTextBlock last = first;
    for (int line = 0; line < lines && last.next().isValid(); line += last.isVisible() ? 1 : 0)
        last = last.next();
    return {first, last};
}
