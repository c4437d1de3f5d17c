/*
 * Fetches the three shared instances in turn; a throw skips the rest.
 */
#include "data/catalogs.h"

#include "data/gun_data.h"
#include "data/song_data.h"
#include "data/tile_data.h"

void LoadCatalogs() {
    SongData::Instance();
    GunData::Instance();
    TileData::Instance();
}
