/*
 * Saves the volumes when the component is disabled, provided a Settings instance exists.
 */
#include "menus/check_setting.h"

#include "menus/settings.h"

void CheckSetting::OnDisable() {
    if (Settings* settings = Settings::Instance()) settings->SaveVolume();
}
