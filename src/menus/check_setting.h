#pragma once
#include "platform/core/component.h"

// On the settings panel: whenever the panel closes (the tab changes, the menu goes), the two
// volumes are stored.
class CheckSetting : public Engine::Component {
protected:
    void OnDisable() override;
};
