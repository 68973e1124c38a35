#pragma once

#include "CliCommand.h"

// batch report FILE (--pdf OUT | --text OUT) [--compact] [--sections LIST]
int RunBatchReport(TCliContext &context);
QString BatchReportUsage();
// A PDF report draws text and charts, which needs a GUI application object
// (the offscreen platform when there is no display).
bool BatchReportNeedsWidgets(const QStringList &arguments);
