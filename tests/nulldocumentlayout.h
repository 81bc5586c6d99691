// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef NULLDOCUMENTLAYOUT_H
#define NULLDOCUMENTLAYOUT_H

#include <QAbstractTextDocumentLayout>

namespace Pysh {

// A document layout that lays nothing out. The toolkit colours a document only
// once it has a layout; with this one, tests of huge documents measure the
// colouring rather than the shaping of text that nobody will see.
class NullDocumentLayout : public QAbstractTextDocumentLayout
{
public:
    explicit NullDocumentLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};

} // namespace Pysh

#endif // NULLDOCUMENTLAYOUT_H
