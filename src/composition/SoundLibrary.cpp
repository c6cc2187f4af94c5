#include "composition/SoundLibrary.h"

#include "composition/CafFile.h"
#include "platform/core/AppEnvironment.h"
#include "platform/core/SettingsStore.h"

#include "platform/widgets/FilePanel.h"
#include "platform/core/SettingsKeys.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>

#include <array>
#include <cmath>

namespace nembor {

namespace {

const QString clickKey = QString::fromLatin1(SettingsKey::clickSound);
const QString typingKey = QString::fromLatin1(SettingsKey::typingSound);

constexpr std::array clickPattern{SoundLibrary::PreviewEntry{SoundBank::Kind::click, 0, 0.0}};
constexpr std::array typingPattern{SoundLibrary::PreviewEntry{SoundBank::Kind::key, 0, 0.0},
                                   SoundLibrary::PreviewEntry{SoundBank::Kind::key, 1, 0.12},
                                   SoundLibrary::PreviewEntry{SoundBank::Kind::key, 2, 0.21},
                                   SoundLibrary::PreviewEntry{SoundBank::Kind::space, 0, 0.36},
                                   SoundLibrary::PreviewEntry{SoundBank::Kind::key, 3, 0.5},
                                   SoundLibrary::PreviewEntry{SoundBank::Kind::key, 4, 0.6},
                                   SoundLibrary::PreviewEntry{SoundBank::Kind::returnKey, 0, 0.8}};

constexpr std::array clickHover{SoundLibrary::PreviewEntry{SoundBank::Kind::click, 0, 0.0}};
constexpr std::array typingHover{SoundLibrary::PreviewEntry{SoundBank::Kind::key, 0, 0.0},
                                 SoundLibrary::PreviewEntry{SoundBank::Kind::key, 1, 0.11},
                                 SoundLibrary::PreviewEntry{SoundBank::Kind::key, 2, 0.20},
                                 SoundLibrary::PreviewEntry{SoundBank::Kind::space, 0, 0.32},
                                 SoundLibrary::PreviewEntry{SoundBank::Kind::key, 3, 0.43}};

QAudioFormat sharedFormat() {
    QAudioFormat format;
    format.setSampleRate(int(SoundBank::variantRate));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    return format;
}

} // namespace

SoundLibrary& SoundLibrary::shared() {
    static SoundLibrary* library = new SoundLibrary(QCoreApplication::instance());
    return *library;
}

SoundLibrary::SoundLibrary(QObject* parent) : QObject(parent) {
    const SettingsStore& defaults = SettingsStore::shared();
    click_ = clickSoundNamed(defaults.textValue(clickKey).value_or(QString())).value_or(ClickSound::classic);
    typing_ =
        typingSoundNamed(defaults.textValue(typingKey).value_or(QString())).value_or(TypingSound::mechanical);
    reloadNames();
}

SoundLibrary::~SoundLibrary() {
    stopEngine();
}

void SoundLibrary::setError(const std::optional<QString>& error) {
    if (error == error_) return;
    error_ = error;
    Q_EMIT errorChanged();
}

void SoundLibrary::setClick(ClickSound sound) {
    if (sound == click_) return;
    click_ = sound;
    Q_EMIT clickChanged();
    SettingsStore::shared().setText(clickKey, rawValue(sound));
    if (!isReloading_) changed(SoundBank::Group::click);
}

void SoundLibrary::setTyping(TypingSound sound) {
    if (sound == typing_) return;
    typing_ = sound;
    Q_EMIT typingChanged();
    SettingsStore::shared().setText(typingKey, rawValue(sound));
    if (!isReloading_) changed(SoundBank::Group::typing);
}

void SoundLibrary::changed(SoundBank::Group group) {
    buffers_.clear();
    reloadNames();
    Q_EMIT soundLibraryDidChange();
    startEngine();
    if (isEngineRunning()) preview(group);
}

void SoundLibrary::reloadNames() {
    std::map<SoundBank::Group, QString> names;
    for (SoundBank::Group group : {SoundBank::Group::click, SoundBank::Group::typing})
        if (const auto name = SoundBank::customSoundName(group)) names[group] = *name;
    if (names == names_) return;
    names_ = std::move(names);
    Q_EMIT namesChanged();
}

void SoundLibrary::reloadFromDefaults() {
    const ClickSound storedClick = SoundBank::currentClickSound();
    const TypingSound storedTyping = SoundBank::currentTypingSound();
    if (storedClick == click_ && storedTyping == typing_) return;
    isReloading_ = true;
    setClick(storedClick);
    setTyping(storedTyping);
    isReloading_ = false;
    buffers_.clear();
    reloadNames();
    Q_EMIT soundLibraryDidChange();
}

void SoundLibrary::chooseCustomSound(SoundBank::Group group, QWidget* window) {
    FilePanelRequest request;
    request.mimeTypes = {QStringLiteral("audio/x-caf"),
                         QStringLiteral("audio/x-wav"),
                         QStringLiteral("audio/mpeg"),
                         QStringLiteral("audio/aac"),
                         QStringLiteral("audio/flac"),
                         QStringLiteral("audio/ogg"),
                         QStringLiteral("application/octet-stream")};
    request.title =
        group == SoundBank::Group::click
            //: Message of the file chooser for an own click sound.
            ? tr("Choose a click sound you have the rights to use.")
            //: Message of the file chooser for an own key sound.
            : tr("Choose a key sound you have the rights to use. Nembor makes small variations of it.");
    //: Button of the file chooser for an own sound.
    request.prompt = tr("Use Sound");
    QPointer<SoundLibrary> library(this);
    chooseFile(request, window, [library, group](std::optional<QString> file) {
        if (library && file) library->importCustomSound(*file, group);
    });
}

void SoundLibrary::importCustomSound(const QString& file, SoundBank::Group group) {
    if (!SoundBank::importCustomSound(file, group)) {
        //: An own sound file could not be used; %1 is the file's name.
        setError(tr("%1 cannot be used as a sound.").arg(QFileInfo(file).fileName()));
        return;
    }
    buffers_.clear();
    reloadNames();
    Q_EMIT soundLibraryDidChange();
    startEngine();
    if (isEngineRunning()) preview(group);
}

bool SoundLibrary::isEngineRunning() const {
    return engine_ && engine_->error() == QAudio::NoError;
}

void SoundLibrary::startEngine() {
    if (isRunningTests()) return;
    if (isEngineRunning()) return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    const QAudioFormat preferred = device.preferredFormat();
    if (device.isNull() || preferred.sampleRate() <= 0 || preferred.channelCount() <= 0 ||
        !device.isFormatSupported(sharedFormat())) {
        stopEngine();
        return;
    }
    engine_ = std::make_unique<QAudioSink>(device, sharedFormat());
}

void SoundLibrary::stopEngine() {
    if (engine_) engine_->stop();
    player_.close();
    engine_.reset();
}

std::shared_ptr<const std::vector<float>> SoundLibrary::buffer(SoundBank::Kind kind, int variant,
                                                               const std::optional<QString>& setFolder) {
    const auto url = SoundBank::variantURL(kind, variant, setFolder);
    if (!url) return nullptr;
    if (const auto cached = buffers_.find(*url); cached != buffers_.end()) return cached->second;
    const auto header = CafFile::readHeader(*url);
    if (!header || header->sampleRate != SoundBank::variantRate || header->channels != 1) return nullptr;
    auto file = CafFile::read(*url, std::size_t(SoundBank::maxVariantSamples));
    if (!file) return nullptr;
    auto samples = std::make_shared<const std::vector<float>>(std::move(file->samples));
    buffers_[*url] = samples;
    return samples;
}

std::span<const SoundLibrary::PreviewEntry> SoundLibrary::pattern(SoundBank::Group group) {
    if (group == SoundBank::Group::click) return clickPattern;
    return typingPattern;
}

std::span<const SoundLibrary::PreviewEntry> SoundLibrary::hoverPattern(SoundBank::Group group) {
    if (group == SoundBank::Group::click) return clickHover;
    return typingHover;
}

std::vector<float> SoundLibrary::previewSamples(SoundBank::Group group,
                                                const std::optional<QString>& setFolder) {
    return mixPattern(pattern(group), setFolder);
}

std::vector<float> SoundLibrary::mixPattern(std::span<const PreviewEntry> entries,
                                            const std::optional<QString>& setFolder) {
    std::vector<float> mix;
    for (const PreviewEntry& entry : entries) {
        const auto samples = buffer(entry.kind, entry.variant, setFolder);
        if (!samples) continue;
        const auto start = std::size_t(std::floor((entry.time + 0.03) * SoundBank::variantRate));
        if (mix.size() < start + samples->size()) mix.resize(start + samples->size(), 0.0f);
        for (std::size_t i = 0; i < samples->size(); ++i)
            mix[start + i] += (*samples)[i];
    }
    return mix;
}

void SoundLibrary::preview(SoundBank::Group group, const std::optional<QString>& setFolder) {
    play(pattern(group), setFolder);
}

void SoundLibrary::play(std::span<const PreviewEntry> entries, const std::optional<QString>& setFolder) {
    if (!isEngineRunning()) return;
    engine_->stop();
    player_.close();
    const std::vector<float> mix = mixPattern(entries, setFolder);
    player_.setData(reinterpret_cast<const char*>(mix.data()), qsizetype(mix.size() * sizeof(float)));
    player_.open(QIODevice::ReadOnly);
    engine_->start(&player_);
    if (engine_->error() != QAudio::NoError) stopEngine();
}

} // namespace nembor
