// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "expectedmetadata.h"

#include "plugin.h"

using namespace Pysh;

// Builds the expected metadata in two layers: the loader's record embeds the plugin's own object,
// so a value changed here shows up in both.
QJsonObject ExpectedMetaData::user()
{
    return QJsonObject{
            {QStringLiteral("author"), QStringLiteral("host.test")},
            {QStringLiteral("description"),
             QStringLiteral("Provides Python syntax highlighting support.")},
            {QStringLiteral("title"), QStringLiteral("Python syntax highlighting")},
            {QStringLiteral("type"), QStringLiteral("SyntaxHighlighterPlugin")},
            {QStringLiteral("version"), 10100},
    };
}

QJsonObject ExpectedMetaData::loader()
{
    return QJsonObject{
            {QStringLiteral("IID"), QStringLiteral(Plugin_iid)},
            {QStringLiteral("className"), QStringLiteral("PythonSyntaxHighlighterPlugin")},
            {QStringLiteral("MetaData"), user()},
            {QStringLiteral("archlevel"), 1},
            {QStringLiteral("debug"), false},
            {QStringLiteral("version"), (QT_VERSION_MAJOR << 16) | (QT_VERSION_MINOR << 8)},
    };
}
