#pragma once

// The About window's content: the application's icon, name and version, one sentence on what it
// does, five feature lines with their symbols in the strong accent colour, buttons to the welcome
// guide and the settings, links to the privacy and support pages, and the copyright line. One
// centred column 420 wide; the window's height follows the content. Only the version line can be
// selected. Colours are read from the theme whenever the appearance changes.
//
// Threads: main thread only.

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace nembor {

class AboutView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> showWelcome;
        std::function<void()> showSettings;
    };

    explicit AboutView(Actions actions, QWidget* parent = nullptr);

    // "<version> (<build>)": the build's version, "1.0" when it gives none, and its build number,
    // "1" when it gives none.
    static QString versionText();
    static QString versionText(const QString& version, const QString& build);
    // The build's copyright line; empty when it gives none.
    static QString copyrightText();

    // The five feature lines: text and symbol.
    struct Feature {
        QString text;
        QString symbol;
    };
    static std::vector<Feature> features();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    Actions actions_;
    std::vector<QLabel*> secondary_;
    std::vector<QLabel*> links_;
    QLabel* copyright_ = nullptr;
};

// The application's icon, drawn from its picture at a size.
QPixmap appIconPixmap(int size);

} // namespace nembor
