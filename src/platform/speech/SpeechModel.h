#pragma once

// One installed speech model: the files a recogniser needs for one language. The languages that
// this computer can recognise are the models installed, each in a folder of its own under the
// models folder (Debian's pocketsphinx-<language> packages put them in
// /usr/share/pocketsphinx/model/<locale>/). Plain value; any thread may use it.

#include <QString>

#include <vector>

namespace nembor {

struct SpeechModel {
    QString identifier;    // BCP-47 tag of the language, such as "en-US"
    QString acousticModel; // folder holding "mdef" and the model's parameters
    QString dictionary;    // pronunciation dictionary (".dict")
    QString languageModel; // word language model (".lm.bin", ".lm" or ".lm.DMP")

    bool operator==(const SpeechModel&) const = default;

    // Where Debian installs the models.
    static QString defaultFolder();

    // The complete models under the folder, one per sub-folder named after its locale ("en-us"),
    // sorted by identifier. A sub-folder that lacks one of the three parts is left out.
    static std::vector<SpeechModel> installed(const QString& folder = defaultFolder());
};

} // namespace nembor
