// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef NUMBEREDEDITOR_H
#define NUMBEREDEDITOR_H

#include <QFont>
#include <QPlainTextEdit>

namespace Pysh {

// A plain text editor with the block numbers, counted from 1, in a margin on
// its left, and a zoom of its font in whole points.
class NumberedEditor : public QPlainTextEdit
{
public:
    explicit NumberedEditor(QWidget *parent = nullptr);

    // The font at zoom 0; sets the editor's font to it.
    void setBaseFont(const QFont &font);
    // Points added to the base font's size, within limits; 0 is actual size.
    int zoom() const { return zoomStep; }
    void setZoom(int step);

    int marginWidth() const;
    QWidget *margin() const { return numberArea; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class NumberArea;
    void paintNumbers(QPaintEvent *event);
    void updateMargin();

    QWidget *numberArea;
    QFont baseFont;
    int zoomStep = 0;
};

} // namespace Pysh

#endif // NUMBEREDEDITOR_H
