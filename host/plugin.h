// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef PLUGIN_H
#define PLUGIN_H

#include <QString>
#include <QtPlugin>

// The base interface of every plugin the host loads. The host answers the
// descriptive getters from the plugin's metadata.
class Plugin
{
public:
    virtual ~Plugin() { }

    virtual QString getName() const = 0;
    virtual QString getTitle() const = 0;
    virtual QString getAuthor() const = 0;
    virtual QString getDescription() const = 0;
    virtual int getVersion() const = 0;
    virtual QString getPrintableVersion() const = 0;
    virtual bool init() = 0;
    virtual void deinit() = 0;
};

// The maker's domain in reverse order; also the IID of every plugin's metadata.
#define Plugin_iid "test.host.Plugin/1.0"
Q_DECLARE_INTERFACE(Plugin, Plugin_iid)

#endif // PLUGIN_H
