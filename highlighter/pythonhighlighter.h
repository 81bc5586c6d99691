// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef PYTHONHIGHLIGHTER_H
#define PYTHONHIGHLIGHTER_H

#include "blockcolourer.h"
#include "cascadeslicer.h"
#include "pythonrules.h"
#include "pythonsyntaxhighlighterplugin.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <array>
#include <memory>

namespace Pysh {
// The engine's number of a State. The switch names every State and has no
// default, so that a State added to the enum and not named here fails to
// compile; named here, it needs a PythonRules::State of the same number.
constexpr int engineState(PythonSyntaxHighlighterPlugin::State state)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
    switch (state) {
    case PythonSyntaxHighlighterPlugin::NORMAL:
        return PythonRules::Normal;
    case PythonSyntaxHighlighterPlugin::KEYWORD:
        return PythonRules::Keyword;
    case PythonSyntaxHighlighterPlugin::DEF_CLASS_NAME:
        return PythonRules::DefClassName;
    case PythonSyntaxHighlighterPlugin::SELF:
        return PythonRules::Self;
    case PythonSyntaxHighlighterPlugin::OPERATOR:
        return PythonRules::Operator;
    case PythonSyntaxHighlighterPlugin::BRACE:
        return PythonRules::Brace;
    case PythonSyntaxHighlighterPlugin::STRING:
        return PythonRules::String;
    case PythonSyntaxHighlighterPlugin::NUMBER:
        return PythonRules::Number;
    case PythonSyntaxHighlighterPlugin::COMMENT:
        return PythonRules::Comment;
    }
#pragma GCC diagnostic pop
    return -1;
}

constexpr bool engineNumbersAgree()
{
    for (int state = 0; state < stateCount; ++state) {
        if (engineState(PythonSyntaxHighlighterPlugin::State(state)) != state)
            return false;
    }
    return true;
}
} // namespace Pysh

static_assert(Pysh::engineNumbersAgree(),
              "PythonRules::State must number every State below Pysh::stateCount as "
              "PythonSyntaxHighlighterPlugin::State does");
static_assert(Pysh::engineState(PythonSyntaxHighlighterPlugin::State(Pysh::stateCount)) < 0,
              "a State at Pysh::stateCount: add it to PythonRules::State, before StateCount, "
              "so that every array sized by Pysh::stateCount has room for it");

// Colours a document as Python source, one block at a time, with the formats of
// a format map owned by someone else (the plugin object). A fixed table of
// single-line rules paints first, in order, each later rule painting over the
// earlier ones; then the triple-quoted strings, found by a scan that reads
// quotes and comments as Python does, paint over them and carry an open string
// into the next block through the block state. The colouring itself is done
// by a Pysh::BlockColourer built from the table; this class hands it the
// toolkit's blocks and gives its runs their formats.
//
// The re-colouring that an edit sets off below itself is done within the edit
// for Pysh::CascadeSlicer::blockBudget blocks, and so are the first blocks of
// new text; the rest follows from the event loop, and before the editor the
// highlighter was made for paints it. Until then, the blocks past that budget
// keep the colours and states of before the edit, or none.
class PythonHighlighter : public QSyntaxHighlighter
{
public:
    using State = PythonSyntaxHighlighterPlugin::State;
    using FormatMap = QMap<State, QTextCharFormat>;

    struct HighlightingRule
    {
        QRegularExpression pattern;
        State state;
        // Capture group to colour; in the two delimiter rules, the block state
        // that means "inside a string of this kind".
        int nth = 0;
    };

    // The format map must outlive the highlighter; it is read at every use.
    // editor, a QPlainTextEdit or a QTextEdit showing the document, or null,
    // is watched while it lives: what it shows is coloured before it paints.
    PythonHighlighter(QTextDocument *document, const FormatMap *formats, QWidget *editor = nullptr);
    ~PythonHighlighter() override;

    // True while blocks wait for the event loop to colour them.
    bool hasPendingColouring() const;

protected:
    void highlightBlock(const QString &text) override;
    // The slicer's timer: the next slice of a re-colouring.
    void timerEvent(QTimerEvent *event) override;
    // The editor's paints, which the blocks they show must not wait for.
    bool eventFilter(QObject *watched, QEvent *event) override;

    void initialize();
    void highlightPythonBlock(const QString &text);
    // Paints the block's triple-quoted strings of the rule's kind and sets
    // the block state; true when the block ends inside such a string.
    bool matchMultiLine(const QString &text, const HighlightingRule &rule);

    static const QList<QString> keywords;
    static const QList<QString> operators;
    static const QList<QString> braces;

    const FormatMap *formats;
    QList<HighlightingRule> rules;
    HighlightingRule triSingleQuote;
    HighlightingRule triDoubleQuote;

    // The engine built from the rules, shared by highlighters of one table.
    std::shared_ptr<const Pysh::BlockColourer> colourer;

private:
    friend class Pysh::CascadeSlicer;

    void readFormats();
    // Colours block from the state stored before it as highlightBlock() does,
    // but on its own, away from the toolkit: its formats go straight into the
    // block's layout, which is not told, and its state into the block. True
    // when the formats changed.
    bool colourOnItsOwn(QTextBlock block);
    // The state block ends in from the state stored before it, found by the
    // scan of strings alone.
    int scannedState(const QTextBlock &block);
    template<typename Paint>
    void forEachFormatRun(Paint &&paint) const;

    Pysh::BlockColourer::Colouring colouring;

    // Destroyed before the toolkit's side lets go of the document.
    Pysh::CascadeSlicer slicer;

    // The format map as last read; while the map still shares its data with
    // this copy it has not changed, and any change to it ends the sharing.
    FormatMap formatsRead;
    // Each State's format, as an index into a list of distinct formats:
    // States of equal formats colour as one run.
    std::array<quint8, Pysh::stateCount> formatOfState{};
    QList<QTextCharFormat> distinctFormats;
    // Whether each of them is the empty format, which the toolkit stores no
    // range for.
    QList<bool> emptyFormats;
};

#endif // PYTHONHIGHLIGHTER_H
