// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef PYTHONHIGHLIGHTER_H
#define PYTHONHIGHLIGHTER_H

#include "pythonsyntaxhighlighterplugin.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <array>
#include <memory>
#include <vector>

namespace Pysh {
class RulePlan;
}

// Colours a document as Python source, one block at a time, with the formats of
// a format map owned by someone else (the plugin object). A fixed table of
// single-line rules runs first, in order, each later rule painting over the
// earlier ones; two passes for triple-quoted strings run last and carry an
// open string into the next block through the block state.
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
    PythonHighlighter(QTextDocument *document, const FormatMap *formats);
    ~PythonHighlighter() override;

protected:
    void highlightBlock(const QString &text) override;

    void initialize();
    void highlightPythonBlock(const QString &text);
    bool matchMultiLine(const QString &text, const HighlightingRule &rule);

    static const QList<QString> keywords;
    static const QList<QString> operators;
    static const QList<QString> braces;

    const FormatMap *formats;
    QList<HighlightingRule> rules;
    HighlightingRule triSingleQuote;
    HighlightingRule triDoubleQuote;

private:
    void readFormats();
    void setFormats(qsizetype length);
    void findDelimiters(const QString &text, size_t kind);
    bool delimiterPass(const QString &text, const HighlightingRule &rule, size_t kind);

    // How the rules run, derived from them at construction.
    std::shared_ptr<const Pysh::RulePlan> plan;
    // The delimiters of the two triple-quote passes as plain text, and their
    // first code units.
    std::array<QString, 2> delimiterTexts;
    std::array<char16_t, 2> delimiterStarts;
    // The State each rank stands for: the rules, then the two passes.
    std::vector<State> stateOfRank;

    // The format map as last read; while the map still shares its data with
    // this copy it has not changed, and any change to it ends the sharing.
    FormatMap formatsRead;
    // Each rank's format, as an index into a list of distinct formats: States
    // of equal formats colour as one run.
    std::vector<quint8> formatOfRank;
    QList<QTextCharFormat> distinctFormats;

    // The block being coloured: its text and the block state before it,
    // with its colouring and where each kind of delimiter starts.
    struct Block;
    const QString *preparedText = nullptr;
    int previousState = -1;
    std::unique_ptr<Block> block;
};

#endif // PYTHONHIGHLIGHTER_H
