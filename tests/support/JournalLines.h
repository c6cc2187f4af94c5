#pragma once

// Lines of a session journal as a test writes them, beside or in place of what the recorder
// writes: hostile ones included.

#include "recording/SessionJournal.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace nembor::test {

// Adds the lines, as they are, to the journal in the package.
inline void appendToJournal(const QString& package, const QByteArray& lines) {
    QFile file(QDir(package).filePath(sessionJournalFileName));
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(lines), lines.size());
}

// A records line with one pointer sample for each time.
inline QByteArray samplesLine(const std::vector<double>& times) {
    QByteArray line = "{\"records\":{\"samples\":[";
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (i > 0) line += ',';
        line += "{\"time\":" + QByteArray::number(times[i], 'g', 17) + ",\"x\":0.5,\"y\":0.5}";
    }
    return line + "]}}\n";
}

} // namespace nembor::test
