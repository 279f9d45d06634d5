/*
 * Runs a bootstrap on a worker thread and brings its progress and outcome back to the event loop
 * by polling. The dialog supplies the seed and the number of replicates; start() gives them, with
 * a snapshot of the points, to a thread that works through the replicates part by part on the
 * shared pool. That thread reports only through atomics, and look(), called by a timer, turns what
 * it finds into signals. The state is the gate: result and failure are written before it leaves
 * drawing and read only afterwards. Starting, cancelling and destruction all go through stop(),
 * which joins the thread.
 */
#include "app/fit_panel_bootstrap.h"

#include "app/seed_field.h"
#include "canvas/thread_pool.h"
#include "kernel/bootstrap_angle.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

Bootstrap_dialog::Bootstrap_dialog(const Bootstrap_choices& start, QWidget* parent)
    : QDialog(parent), start_seed(start.seed)
{
    setWindowTitle(tr("Bootstrap"));
    replicates = new QSpinBox(this);
    replicates->setObjectName(QStringLiteral("replicates"));
    replicates->setRange(2, Bootstrap_choices::max_replicates);
    // Clamped while still a std::size_t, so that a huge count can't wrap in the cast to int: 0
    // becomes 2, and 5000000 becomes 1000000.
    replicates->setValue(int(std::clamp<std::size_t>(start.replicates, 2, Bootstrap_choices::max_replicates)));
    replicates->setToolTip(tr("How many samples of the points, drawn with replacement"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const Seed_field seed_field(this, start.seed, tr("The same seed gives the same interval for the same points"), ok);
    seed = seed_field.edit;

    auto* form = new QFormLayout(this);
    form->addRow(tr("&Replicates:"), replicates);
    // The label's key reaches the field in its row, which is no widget.
    auto* seed_label = new QLabel(tr("S&eed:"), this);
    seed_label->setBuddy(seed_field.edit);
    form->addRow(seed_label, seed_field.row);
    form->addRow(seed_field.error);
    form->addRow(buttons);
}

Bootstrap_choices Bootstrap_dialog::choices() const
{
    Bootstrap_choices c;
    c.replicates = std::size_t(replicates->value());
    // Text that doesn't parse falls back to the seed the dialog opened with.
    c.seed = parse_seed(seed->text()).value_or(start_seed);
    return c;
}

Bootstrap_run::Bootstrap_run(QObject* parent) : QObject(parent), poll(new QTimer(this))
{
    // Often enough for the progress bar to move smoothly.
    poll->setInterval(25);
    connect(poll, &QTimer::timeout, this, &Bootstrap_run::look);
}

Bootstrap_run::~Bootstrap_run() { stop(); }

std::size_t Bootstrap_run::part_of(std::size_t points, int threads)
{
    // About a quarter of a million points drawn by each thread a part.
    constexpr std::size_t draws = std::size_t(1) << 18;
    // With 1000 points and 8 threads this is 8 · 262144 / 1000 = 2097 replicates. With ten million
    // points the quotient is 0 and is raised to 1, without which the loop in start() would never
    // advance.
    return std::max<std::size_t>(1, std::size_t(std::max(threads, 1)) * draws / std::max<std::size_t>(points, 1));
}

void Bootstrap_run::stop()
{
    // The worker looks at this flag only between parts, so the join below can block for the rest
    // of the part in hand.
    cancel_requested.store(true, std::memory_order_relaxed);
    if (worker.joinable())
        worker.join();
    poll->stop();
    going = false;
}

void Bootstrap_run::cancel()
{
    // Read before stop() clears it, so that a cancel with nothing going emits no signal.
    const bool was_going = going;
    stop();
    if (was_going)
        emit cancelled();
}

void Bootstrap_run::look()
{
    // The acquire pairs with the worker's release: once an end state is seen, result or failure
    // can be read. A worker still drawing is asked again at the next tick.
    const int now = state.load(std::memory_order_acquire);
    const std::size_t done_so_far = replicates_done.load(std::memory_order_relaxed);
    if (done_so_far != told || now == done) {
        told = done_so_far;
        emit progress(now == done ? total : done_so_far, total);
    }
    if (now == drawing)
        return;
    // The thread has left everything and is ending.
    worker.join();
    poll->stop();
    // Cleared before the signals, because their slots may ask running(), as the panel does to
    // enable its button again.
    going = false;
    if (now == done)
        emit finished(result);
    else
        emit failed(tr(failure.c_str()));
}

void Bootstrap_run::start(std::vector<Plain_point> points, std::uint64_t seed, std::size_t replicates)
{
    // The old thread must be joined first: it could still write the fields reset below, and
    // assigning to a joinable std::thread terminates the program.
    stop();
    cancel_requested.store(false, std::memory_order_relaxed);
    replicates_done.store(0, std::memory_order_relaxed);
    parts_done.store(0, std::memory_order_relaxed);
    state.store(drawing, std::memory_order_relaxed);
    result.clear();
    failure.clear();
    total = replicates;
    told = 0;
    going = true;
    worker = std::thread([this, points = std::move(points), seed, replicates] {
        try {
            std::vector<double> angles(replicates);
            VELK::Thread_pool& pool = VELK::Thread_pool::shared();
            const int threads = pool.workers() + 1;
            const std::size_t part = part_of(points.size(), threads);
            for (std::size_t b = 0; b < replicates; b += part) {
                // Leaves state at drawing, so look() reports no end; stop(), which set the flag,
                // does the tidying up.
                if (cancel_requested.load(std::memory_order_relaxed))
                    return;
                const std::size_t end = std::min(replicates, b + part);
                // Each thread its share of the part, replicates [lo, hi).
                pool.run([&](int t) {
                    const std::size_t count = end - b;
                    // One share's hi is the next one's lo, so the threads write disjoint stretches
                    // of angles: 10 replicates over 4 threads split at 0, 2, 5, 7 and 10. With
                    // fewer replicates than threads some shares are empty.
                    const std::size_t lo = b + count * std::size_t(t) / std::size_t(threads);
                    const std::size_t hi = b + count * std::size_t(t + 1) / std::size_t(threads);
                    if (lo < hi)
                        VELK::bootstrap_angles(points.cbegin(), points.size(), seed, lo, hi, angles.data() + lo);
                });
                replicates_done.store(end, std::memory_order_relaxed);
                parts_done.fetch_add(1, std::memory_order_relaxed);
            }
            result = std::move(angles);
            // Must come after result is filled, since the release is what publishes it to look().
            state.store(done, std::memory_order_release);
        } catch (const std::bad_alloc&) {
            // Only marked for translation here; look() translates it on the object's own thread.
            failure = QT_TRANSLATE_NOOP("Bootstrap_run", "not enough memory for the replicates");
            state.store(broken, std::memory_order_release);
        } catch (const std::exception& e) {
            failure = e.what();
            state.store(broken, std::memory_order_release);
        }
    });
    poll->start();
}
