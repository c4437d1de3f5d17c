#include "data/song_info.h"

#include "platform/audio/audio_clip.h"
#include "platform/render/texture.h"

std::shared_ptr<Engine::Texture> SongInfo::LoadSongImage() const {
    if (songImage.empty()) return nullptr;
    return Engine::Textures::Load(songImage);
}

const std::shared_ptr<Engine::AudioClip>& SongInfo::LoadAudioClip() const {
    if (!audioClipAsset && !externalAudio.empty()) {
        audioClipAsset = Engine::AudioClip::LoadFile(externalAudio, Engine::AudioClipLoadType::Streaming);
        if (audioClipAsset) audioClipAsset->SetGainDb(gainDb);
    }
    if (!audioClipAsset && !audioClip.empty())
        audioClipAsset = Engine::AudioClip::Load(audioClip, Engine::AudioClipLoadType::Streaming);
    return audioClipAsset;
}
