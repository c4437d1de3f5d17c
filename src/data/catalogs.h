#pragma once

// Loads the three built-in catalogs. Start-up calls this before the first scene: a broken
// catalog throws CatalogError, which the caller reports before it exits.
void LoadCatalogs();
