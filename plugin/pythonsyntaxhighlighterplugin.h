// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef PYTHONSYNTAXHIGHLIGHTERPLUGIN_H
#define PYTHONSYNTAXHIGHLIGHTERPLUGIN_H

#include "genericplugin.h"
#include "syntaxhighlighterplugin.h"

#include <QMap>
#include <QTextCharFormat>

#include <memory>

class QThread;

class PythonSyntaxHighlighterPlugin final : public GenericPlugin, public SyntaxHighlighterPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID Plugin_iid FILE "pythonsyntaxhighlighterplugin.json")
    Q_INTERFACES(Plugin SyntaxHighlighterPlugin)

public:
    // What a span of Python source is; the key of the format map.
    enum State {
        NORMAL = 0,
        KEYWORD = 1,
        DEF_CLASS_NAME = 2,
        SELF = 3,
        OPERATOR = 4,
        BRACE = 5,
        STRING = 6,
        NUMBER = 7,
        COMMENT = 8
    };

    PythonSyntaxHighlighterPlugin();
    ~PythonSyntaxHighlighterPlugin() override;

    QString getLanguageName() const override;
    QSyntaxHighlighter *createSyntaxHighlighter(QWidget *editor) const override;
    QString previewSampleCode() const override;
    void refreshFormats() override;

private:
    // Shared with every highlighter created, which reads it at each colouring
    // and keeps it, and so its last formats, when this object is gone.
    std::shared_ptr<QMap<State, QTextCharFormat>> formats;
    // The thread the highlighters were created in, once there is one: the
    // GUI thread, where editors live.
    mutable QThread *highlighterThread = nullptr;
};

#endif // PYTHONSYNTAXHIGHLIGHTERPLUGIN_H
