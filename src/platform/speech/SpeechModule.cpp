#include "platform/speech/SpeechModule.h"

namespace nembor {

using module::speech::call;
using module::speech::Entry;

std::expected<std::unique_ptr<SpeechRecognizer>, SpeechError>
SpeechRecognizer::open(const SpeechModel& model) {
    return call<Entry::open>(model);
}

std::optional<QString> SpeechRecognizer::wordOf(QStringView token) {
    return call<Entry::wordOf>(token);
}

} // namespace nembor
