#pragma once

#include "components/db/SqliteCipher.h"
#include "platform/Prompts.h"
#include "store/DatabaseCipher.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

// No one answers message boxes while a benchmark runs: each is written to the error output instead.
class QuietPrompts : public Prompts
{
public:
    int messageBox(const QString &title, const QString &text, Icon, Buttons buttons) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        return buttons == Buttons::Ok ? IdOk : IdNo;
    }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
};

// A new database of the program's tables in the program's format, as the build tool makes the shipped one;
// the benchmark ends when it cannot be made.
inline SqliteHandle createBenchDatabase(const QString &fileName)
{
    std::string error;
    SqliteHandle db = CreateSqliteDatabase(QFile::encodeName(fileName).toStdString(), ItemDatabaseCipher,
                                           ZORVENT_SOURCE_DIR "/store/schema.sql", error);
    if (!db) {
        std::fprintf(stderr, "cannot create the database: %s\n", error.c_str());
        std::exit(1);
    }
    return db;
}

// The skin of a first start in a benchmark's program folder, so that the data module has nothing to complain about.
inline void installFirstStartSkin(const QString &folder)
{
    QDir(folder).mkpath(QStringLiteral("Custom"));
    QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/Office2010Black.skinres"),
                QDir(folder).filePath(QStringLiteral("Custom/Office2010Black.skinres")));
}

// The process's resident memory in MiB, as the system counts it now.
inline double residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The machine's load over the last minute, as uptime shows it: to be read beside each figure.
inline double machineLoad()
{
    double load = -1;
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1;
        std::fclose(file);
    }
    return load;
}

// Benchmarks that paint, lay out text or touch widgets need a Qt application; offscreen unless the
// environment names another platform.
#define ZORVENT_BENCHMARK_MAIN()                                                                              \
    int main(int argc, char **argv)                                                                           \
    {                                                                                                         \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                   \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                          \
        QApplication app(argc, argv);                                                                         \
        ::benchmark::Initialize(&argc, argv);                                                                 \
        ::benchmark::RunSpecifiedBenchmarks();                                                                \
        ::benchmark::Shutdown();                                                                              \
        return 0;                                                                                             \
    }

// Benchmarks of what happens on the X server (DISPLAY, which tools/run-bench.sh starts), never on the
// offscreen platform.
#define ZORVENT_X11_BENCHMARK_MAIN(name)                                                                      \
    int main(int argc, char **argv)                                                                           \
    {                                                                                                         \
        qputenv("QT_QPA_PLATFORM", "xcb");                                                                    \
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {                                                         \
            std::fprintf(stderr, name " needs an X server (DISPLAY)\n");                                      \
            return 1;                                                                                         \
        }                                                                                                     \
        QApplication app(argc, argv);                                                                         \
        ::benchmark::Initialize(&argc, argv);                                                                 \
        ::benchmark::RunSpecifiedBenchmarks();                                                                \
        ::benchmark::Shutdown();                                                                              \
        return 0;                                                                                             \
    }
