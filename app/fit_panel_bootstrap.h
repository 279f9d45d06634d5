#pragma once
// The fit panel's bootstrap of the angle: the small dialog that asks for the
// number of replicates and the seed, and the run that draws them on the
// drawing threads, away from the event loop, a short part at a time, so
// that it shows its progress, can be cancelled, and leaves the threads to a
// redraw between its parts.
#include "app/store_cache.h"

#include <QDialog>
#include <QObject>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

struct Bootstrap_choices {
    std::size_t replicates = 999;
    std::uint64_t seed = 0;
    static constexpr int max_replicates = 1000000;
};

// Asks for the replicates and the seed (start's seed shown, a fresh one at
// a click on "New"); text that is no seed disables OK and says why.
class Bootstrap_dialog : public QDialog {
    Q_OBJECT
public:
    explicit Bootstrap_dialog(const Bootstrap_choices& start, QWidget* parent = nullptr);
    Bootstrap_choices choices() const;

private:
    QSpinBox* replicates = nullptr;
    QLineEdit* seed = nullptr;
    QPushButton* ok = nullptr;
    std::uint64_t start_seed = 0;
};

// One bootstrap at a time, over a snapshot of the points: the angles of
// replicates b = 0 … N − 1 (VELK::bootstrap_angles), the same whatever the
// parts they are drawn in. The run's thread touches no Qt object: it leaves
// its progress and its result in a mailbox that a timer on this object's
// thread looks at, which then gives the signals.
class Bootstrap_run : public QObject {
    Q_OBJECT
public:
    explicit Bootstrap_run(QObject* parent = nullptr);
    // Cancels a run still going and waits for its thread.
    ~Bootstrap_run() override;

    // Starts drawing replicates of points from seed; a run still going is
    // cancelled first (its result never comes).
    void start(std::vector<Plain_point> points, std::uint64_t seed, std::size_t replicates);
    // Stops the run going, if any: no result comes, cancelled() does.
    void cancel();
    bool running() const { return going; }
    // How many parts the last run has drawn so far.
    std::size_t parts() const { return parts_done.load(std::memory_order_relaxed); }

    // How many replicates go to the threads at once: about a fixed number
    // of points drawn, so that a part takes a few milliseconds whatever the
    // number of points, and a redraw waits for the threads no longer.
    static std::size_t part_of(std::size_t points, int threads);

signals:
    void progress(std::size_t done, std::size_t total);
    // The angles in degrees, replicate by replicate (NaN for one without a
    // direction).
    void finished(const std::vector<double>& angles);
    void cancelled();
    // The run stopped on an error (memory), said in words.
    void failed(const QString& why);

private:
    // Ends the thread of the last run, cancelled when still going.
    void stop();
    // What the run's thread left: progress, then its end.
    void look();

    enum State { drawing, done, broken };
    std::thread worker;
    QTimer* poll = nullptr;
    std::atomic<bool> cancel_requested{false};
    std::atomic<std::size_t> replicates_done{0};
    std::atomic<std::size_t> parts_done{0};
    std::atomic<int> state{drawing};
    // Written by the run's thread before state leaves drawing, read here
    // after: the angles, or why it broke.
    std::vector<double> result;
    std::string failure;
    std::size_t total = 0;
    std::size_t told = 0;
    bool going = false;
};
