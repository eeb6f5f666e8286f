#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

// A random user of the program's windows: each step is chosen from a seed, done through the
// windows' named controls, and followed by a comparison of what the windows show and what the
// database holds with a model of what the user expects (UserModel.h). The same seed replays
// the same steps.
namespace randomuser {

struct Fault {
    quint64 seed = 0;
    int step = 0;      // the step that failed, counted from 1
    QString what;      // what differed, or what the program did wrong
    QStringList steps; // every step of the run up to the failing one
};

struct Tally {
    int steps = 0;
    qint64 checks = 0;
    std::optional<Fault> fault;
};

struct Settings {
    quint64 seed = 1;
    qint64 milliseconds = 60000;              // stops at the first step that begins after this time
    int maxSteps = -1;                        // or after this many steps (-1: no limit)
    QList<int> skipped;                       // steps (from 1) that a shrunk replay leaves out
    std::function<void(const QString &)> log; // one line per step, when given
};

// One run on a fresh program folder (on the server when the test engine says so).
Tally run(const Settings &settings);

struct Shrunk {
    Fault fault;        // as the shortest replay found it
    QList<int> skipped; // the steps it leaves out (replay with Settings::skipped)
};

// The shortest run found, by leaving steps out, that still fails the way `fault` did; at most
// `milliseconds` spent.
Shrunk shrink(const Fault &fault, qint64 milliseconds);

// The fault as a report: seed, step, what differed and the steps that led there.
QString describe(const Shrunk &shrunk);

} // namespace randomuser
