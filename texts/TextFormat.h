#pragma once

#include <QString>
#include <QVariantList>

// Fills a library text's placeholders the way the library does: "%s" and "%d" take the next argument,
// "%0:s" names one by position (and the ones after it follow on from there), "%%" is a percent sign.
// Never throws: a placeholder without an argument stays as written, extra arguments are ignored, and a
// "%" that starts no placeholder ("% normal size") is kept. Only texts that carry placeholders go
// through here.
QString formatLibraryText(QStringView format, const QVariantList &arguments);

// The stored texts break lines with "\r\n" (and at times a lone "\r"); Qt's widgets want "\n".
QString displayText(const QString &text);

// A menu or button caption without its accelerator, for window titles and tool tips: "添加条件(&C)" gives
// "添加条件", "&Save As..." gives "Save As...", "&&" gives "&".
QString withoutAccelerator(const QString &text);

// A library file filter "description|pattern[|description|pattern...]" as QFileDialog takes it:
// "过滤文件 (*.flt)|*.flt" gives "过滤文件 (*.flt)", "备份文件|*.zip" gives "备份文件 (*.zip)".
QString qtFileFilter(const QString &libraryFilter);
