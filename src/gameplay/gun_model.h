#pragma once
#include "data/gun_info.h"
#include "platform/core/template_object.h"

// The template object of a catalog gun: its model's solids as lit boxes under a root that
// carries the gun's animation controller ("Shoot": recoil and a flash of the glow colour). One
// template per gun for the whole run, so copies of the same gun share it.
const Engine::Template& GunModelTemplate(const GunInfo& gun);
