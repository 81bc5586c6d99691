// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "formatmapkeeper.h"

using namespace Pysh;

// Takes over one share of the format map and gives it up only when the object is destroyed.
FormatMapKeeper::FormatMapKeeper(std::shared_ptr<const PythonHighlighter::FormatMap> formats,
                                 QObject *parent)
    : QObject(parent), formats(std::move(formats))
{ }
