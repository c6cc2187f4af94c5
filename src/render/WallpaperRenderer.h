#pragma once

// The picture behind every output frame: a plain colour, a preset two-colour gradient or the
// user's wallpaper picture (scaled to fill, optionally blurred), and, for an animated background,
// slowly moving.
//
// Geometry is computed with the origin at the frame's bottom-left corner, y upward, in pixels, and
// turned into the top-left QImage grid where it is drawn. Angles are radians.
//
// Threads: background() and lightness() run on the compositor's concurrent frame threads. The one
// process-wide Cache keeps four tables, each behind its own lock held only for one lookup or one
// store; `filling` is held while a missing prepared picture is made, so that concurrent frames
// needing the same picture wait for the first and then find it. A table's lock is never held while
// `filling` is taken. Reading, measuring, scaling and blurring run outside the tables' locks.

#include "model/BackgroundKind.h"
#include "model/ProjectStyle.h"
#include "model/RGBA.h"
#include "platform/core/BoundedCache.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>

namespace nembor {

class WallpaperRenderer {
public:
    // What the background takes from the project style.
    struct Style {
        BackgroundKind backgroundKind = BackgroundKind::gradient;
        std::int64_t gradient = 0; // index into BackgroundGradient::presets(), clamped when used
        RGBA color;
        std::optional<QString> wallpaper; // file name of the picture inside the package
        double wallpaperBlur = 0;         // 0-1
        bool animateBackground = false;

        // The background fields of a project style.
        static Style of(const ProjectStyle& style) {
            return {style.backgroundKind, style.gradient,      style.color,
                    style.wallpaper,      style.wallpaperBlur, style.animateBackground};
        }
    };

    // The frame's background at `time` (output seconds), a picture of round(width) x round(height)
    // pixels (a null picture for a frame without pixels). `wallpaperLocation` is the wallpaper
    // file's path, absent when there is none. Never fails: a wallpaper that cannot be read draws the
    // gradient instead, and the worst case is black. A background that is not animated is drawn
    // once per size and handed out shared (drawing on it detaches the caller's copy).
    static QImage background(const Style& style, const std::optional<QString>& wallpaperLocation,
                             double width, double height, double time);

    // The same background in `into`, for callers that draw one every frame: an animated colour or
    // gradient background is enlarged into the memory `into` holds when it has the size and no
    // other QImage shares it (see image::areaResize); any other is handed out as background() gives it.
    static void background(const Style& style, const std::optional<QString>& wallpaperLocation, double width,
                           double height, double time, QImage& into);

    // The same background as a picture that gives it when stretched over round(width) ×
    // round(height) pixels (bilinear, pixel centres kept): the background itself, or for animated
    // colour and gradient backgrounds, which change slowly across the frame, the smaller picture
    // they are drawn in, so that who moves or resamples it anyway reads and writes no full-size
    // picture first.
    static QImage stretchableBackground(const Style& style, const std::optional<QString>& wallpaperLocation,
                                        double width, double height, double time);

    // The average lightness (Rec. 709 luma, 0-1) of the middle of the wallpaper picture named
    // `fileName`, once a picture of that name was read in this process; absent before.
    static std::optional<double> lightness(const QString& fileName);

    struct Key {
        QString url;
        int width = 0;
        int height = 0;
        int blur = 0; // wallpaperBlur clamped to 0-1, times 100, rounded
        double zoom = 1;
        bool operator==(const Key&) const = default;

        static Key make(const QString& url, double width, double height, double wallpaperBlur, double zoom);
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };

    // What a background that does not move is drawn from: the same key, the same picture.
    struct StillKey {
        BackgroundKind backgroundKind = BackgroundKind::gradient;
        std::int64_t gradient = 0;
        RGBA color;
        QString wallpaper; // the wallpaper's location, empty for none
        double wallpaperBlur = 0;
        int width = 0;
        int height = 0;
        bool operator==(const StillKey&) const = default;
    };
    struct StillKeyHash {
        std::size_t operator()(const StillKey& key) const noexcept;
    };

    // The prepared picture for the key: scaled to cover (zoom x size) plus two spare pixels on
    // every side, blurred; absent for a size below one pixel or a file that cannot be read.
    static std::optional<QImage> picture(const QString& url, double width, double height,
                                         double wallpaperBlur, double zoom);
    // The Gaussian sigma that a key's blur asks for (a blur is applied only above 0.3).
    static double blurSigma(const Key& key);
    // The Rec. 709 lightness of the middle 60 % x 60 % of a picture, measured on 8-bit values.
    static double averageLightness(const QImage& picture);
    // The file's picture, upright by its stored orientation; absent when it cannot be decoded.
    static std::optional<QImage> readPicture(const QString& url);

    class Cache {
    public:
        static Cache& shared();

        // The most decoded and prepared pictures kept; a table that holds this many is emptied
        // before the next store.
        static constexpr std::size_t pictureBound = 2;
        static constexpr std::size_t filledBound = 6;
        static constexpr std::size_t stillBound = 4;

        std::size_t pictureCount() const;
        std::size_t filledCount() const;
        std::size_t stillCount() const;
        bool isUnreadable(const QString& url) const;
        // Forgets everything (for tests).
        void clear();

    private:
        friend class WallpaperRenderer;
        static constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

        Cache() = default;

        std::mutex filling;                                         // held while a prepared picture is made
        BoundedCache<QString, QImage> pictures{pictureBound - 1};   // decoded, by location
        BoundedCache<QString, bool> unreadable{unbounded};          // locations that failed to decode
        BoundedCache<Key, QImage, KeyHash> filled{filledBound - 1}; // prepared
        BoundedCache<QString, double> light{unbounded};             // lightness by file name
        BoundedCache<StillKey, QImage, StillKeyHash> still{stillBound - 1}; // finished, not animated
    };

private:
    // The background drawn anew; with `fullSize` false, animated colour and gradient backgrounds
    // stay at the size they are drawn in (see stretchableBackground()).
    static QImage drawBackground(const Style& style, const std::optional<QString>& wallpaperLocation,
                                 double width, double height, double time, bool fullSize);
    static std::optional<QImage> loadPicture(const QString& url);
    static std::optional<QImage> fillPicture(const QImage& picture, const Key& key);
};

} // namespace nembor
