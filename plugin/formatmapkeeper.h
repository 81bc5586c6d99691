// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef FORMATMAPKEEPER_H
#define FORMATMAPKEEPER_H

#include "pythonhighlighter.h"

#include <QObject>

#include <memory>

namespace Pysh {

// Holds a share of the format map that its parent, a highlighter, reads
// through a plain pointer. As a child it is deleted after the highlighter's
// own destructor has run, so the map outlives every read of it, whoever else
// held a share.
class FormatMapKeeper : public QObject
{
public:
    FormatMapKeeper(std::shared_ptr<const PythonHighlighter::FormatMap> formats, QObject *parent);

private:
    const std::shared_ptr<const PythonHighlighter::FormatMap> formats;
};

} // namespace Pysh

#endif // FORMATMAPKEEPER_H
