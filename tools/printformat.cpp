// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "printformat.h"

using namespace Pysh;

// A format writes nothing where it does not say otherwise.

void PrintFormat::beginPage(QString &, QStringView) const { }

void PrintFormat::endPage(QString &) const { }

void PrintFormat::beginText(QString &, bool) const { }

void PrintFormat::endText(QString &) const { }

void PrintFormat::beginLine(QString &, const PrintedBlock &) const { }

void PrintFormat::beginRun(QString &, int) const { }

void PrintFormat::endRun(QString &, int) const { }
