#pragma once

// Registers the dialogs' templates in the template library: "CanvasFrame" (their canvas),
// "PanelConfirm" (title, body, yes and no), "PanelNotice" (title, body, OK) and "PanelRate"
// (five stars, rate and not-now). Safe to call again; the boot flow calls it once per run.
void RegisterDialogTemplates();
