#pragma once

// The small windows that exist at most once each: "about", "help", "welcome" and "review". A
// window is made by the maker of its key on first use, kept (closing only hides it) and brought
// forward on every later show, with its view state as it was left. Every window is centred when
// it is made. The help window is first sized 900 × 640, then takes the frame saved under "Help"
// (which it keeps saving), then is centred; it keeps its size across launches.
//
// The makers belong to the windows' own folders and are set by the application; a key without a
// maker shows nothing.
//
// Threads: main thread only.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace nembor {

// Centres a window on its screen's available area (the primary screen's when it has none).
void centreOnScreen(QWidget* window);

class AuxiliaryWindows : public QObject {
    Q_OBJECT

public:
    using Maker = std::function<QWidget*()>;
    using WindowSetup = std::function<void(const QString& key, QWidget* window)>;

    explicit AuxiliaryWindows(QObject* parent = nullptr);

    static const QString about;
    static const QString help;
    static const QString welcome;
    static const QString review;

    void setMaker(const QString& key, Maker maker);
    bool hasMaker(const QString& key) const { return makers_.contains(key); }
    // Runs on every window right after it is made (the application gives it its shortcuts or
    // menu bar).
    void setWindowSetup(WindowSetup setup) { setup_ = std::move(setup); }
    // Runs before every show of "review", whether or not the window exists yet.
    void setBeforeReview(std::function<void()> refresh) { beforeReview_ = std::move(refresh); }

    // Shows the window of a key, making it with the given maker first if needed.
    void show(const QString& key, const Maker& maker);
    // Shows the window of a key with the key's own maker; help and review take their own steps.
    void show(const QString& key);
    // Closes the window of a key, which stays registered.
    void close(const QString& key);

    // The registered window of a key, or nullptr.
    QWidget* window(const QString& key) const;

private:
    QWidget* make(const QString& key, const Maker& maker);

    QHash<QString, Maker> makers_;
    QHash<QString, QPointer<QWidget>> windows_;
    WindowSetup setup_;
    std::function<void()> beforeReview_;
};

} // namespace nembor
