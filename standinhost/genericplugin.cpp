// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "genericplugin.h"

#include <QJsonObject>

// Answers the descriptive getters out of one hash that loadMetaData() fills. Before that call the
// hash has no entries, so value() yields an invalid QVariant: the strings come back empty and the
// version is 0.
QString GenericPlugin::getName() const
{
    return pluginInfo.value(QStringLiteral("name")).toString();
}

QString GenericPlugin::getTitle() const
{
    return pluginInfo.value(QStringLiteral("title")).toString();
}

QString GenericPlugin::getDescription() const
{
    return pluginInfo.value(QStringLiteral("description")).toString();
}

int GenericPlugin::getVersion() const
{
    return pluginInfo.value(QStringLiteral("version")).toInt();
}

QString GenericPlugin::getPrintableVersion() const
{
    // 10100 reads as 1.1.0: two decimal digits for the minor and patch numbers.
    const int version = getVersion();
    // For 10203 the parts are 10203 / 10000 = 1, 102 % 100 = 2 and 10203 % 100 = 3, giving 1.2.3.
    return QStringLiteral("%1.%2.%3")
            .arg(version / 10000)
            .arg(version / 100 % 100)
            .arg(version % 100);
}

QString GenericPlugin::getAuthor() const
{
    return pluginInfo.value(QStringLiteral("author")).toString();
}

bool GenericPlugin::init()
{
    return true;
}

void GenericPlugin::deinit() { }

void GenericPlugin::loadMetaData(const QJsonObject &metaData, const QString &className)
{
    pluginInfo.clear();
    pluginInfo.insert(QStringLiteral("name"), className);
    for (const QString &key : {QStringLiteral("title"), QStringLiteral("description"),
                               QStringLiteral("author"), QStringLiteral("type")}) {
        // A key that is absent or holds no string is stored as an empty string.
        pluginInfo.insert(key, metaData.value(key).toString());
    }
    // toInt() gives 0 when the value is absent or not a whole number.
    pluginInfo.insert(QStringLiteral("version"), metaData.value(QStringLiteral("version")).toInt());
}
