// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef EXPECTEDMETADATA_H
#define EXPECTEDMETADATA_H

#include <QJsonObject>

namespace Pysh {

// The plugin's metadata as the tests expect it, wherever the library lies.
class ExpectedMetaData
{
public:
    // The "MetaData" object: what the plugin says of itself.
    static QJsonObject user();
    // What QPluginLoader and qtplugininfo make of the whole record.
    static QJsonObject loader();
};

} // namespace Pysh

#endif // EXPECTEDMETADATA_H
