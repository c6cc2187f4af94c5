#pragma once

// The intro and outro cards of the edit page: each switched on or off, with its title, the line
// below it, (the outro) a button's words and colour, its length and its entrance. Every change is a
// style edit through the editor model, and the playhead is kept inside the card being edited so
// that the preview shows it.
//
// Threads: main thread only.

#include "model/TitleCard.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace nembor {

class ColorSwatches;
class EditorModel;

// The lengths a card offers, seconds.
inline constexpr std::array<double, 4> cardLengths{2, 3, 4, 6};
// "%lld seconds" of a length.
QString cardLengthText(double seconds);
// Whether the button's colour can be chosen: the words are not empty once trimmed.
bool showsActionColors(const QString& action);

// The editor of one card.
class CardEditor : public QWidget {
    Q_OBJECT
public:
    CardEditor(EditorModel& model, TitleCard::Role role, QWidget* parent);
    void refresh();

private:
    const TitleCard& card() const;
    // Stores a change of the card, then shows it in the preview: always, or only while the
    // playhead is outside it.
    enum class Show { never, always, whenOutside };
    void write(const std::function<void(TitleCard&)>& change, Show show);

    EditorModel& model_;
    TitleCard::Role role_;
    QCheckBox* isOn_ = nullptr;
    QWidget* fields_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* subtitle_ = nullptr;
    QLineEdit* action_ = nullptr;
    QToolButton* suggestions_ = nullptr;
    ColorSwatches* colors_ = nullptr;
    QComboBox* length_ = nullptr;
    QComboBox* entrance_ = nullptr;
};

class CardSection : public QWidget {
    Q_OBJECT
public:
    explicit CardSection(EditorModel& model, QWidget* parent = nullptr);

private:
    std::array<CardEditor*, 2> editors_{};
};

} // namespace nembor
