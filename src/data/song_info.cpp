#include "data/song_info.h"

#include "platform/render/texture.h"

std::shared_ptr<Engine::Texture> SongInfo::LoadSongImage() const {
    if (songImage.empty()) return nullptr;
    return Engine::Textures::Load(songImage);
}
