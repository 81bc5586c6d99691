// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef GENERICPLUGIN_H
#define GENERICPLUGIN_H

#include "plugin.h"

#include <QHash>
#include <QObject>
#include <QVariant>

class QJsonObject;

// The host's ready-made Plugin: it answers the descriptive getters from the
// information the host read from the plugin's metadata. The operations and the
// meta-object are defined by the host process, not by the plugins.
class GenericPlugin : public QObject, public virtual Plugin
{
    Q_OBJECT
    Q_INTERFACES(Plugin)

public:
    GenericPlugin() { }
    ~GenericPlugin() override { }

    QString getName() const override;
    QString getTitle() const override;
    QString getDescription() const override;
    int getVersion() const override;
    QString getPrintableVersion() const override;
    QString getAuthor() const override;
    bool init() override;
    void deinit() override;

    // Called by the host's loader with the "MetaData" object of the plugin's
    // metadata and the plugin's class name.
    void loadMetaData(const QJsonObject &metaData, const QString &className);

private:
    QHash<QString, QVariant> pluginInfo;
};

#endif // GENERICPLUGIN_H
