#include "data/song_info.h"

#include "platform/audio/audio_clip.h"
#include "platform/render/texture.h"

std::shared_ptr<Engine::Texture> SongInfo::LoadSongImage() const {
    if (songImage.empty()) return nullptr;
    return Engine::Textures::Load(songImage);
}

const std::shared_ptr<Engine::AudioClip>& SongInfo::LoadAudioClip() const {
    // The record may be pointed at other audio (a test's clip, a moved file): the kept clip
    // stands only for what the record names now.
    const std::string wanted = externalAudio.empty() ? audioClip : externalAudio.string();
    if (audioClipAsset && loadedFrom == wanted) return audioClipAsset;
    audioClipAsset.reset();
    loadedFrom = wanted;
    if (!externalAudio.empty()) {
        audioClipAsset = Engine::AudioClip::LoadFile(externalAudio, Engine::AudioClipLoadType::Streaming);
        if (audioClipAsset) audioClipAsset->SetGainDb(gainDb);
    } else if (!audioClip.empty()) {
        audioClipAsset = Engine::AudioClip::Load(audioClip, Engine::AudioClipLoadType::Streaming);
    }
    return audioClipAsset;
}
