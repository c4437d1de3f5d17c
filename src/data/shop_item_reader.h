#pragma once
#include <string>

#include "data/buy_type.h"
#include "data/catalog_reader.h"

// Checks shared by the gun and tile-skin records.
int ReadItemId(RecordReader& r, std::size_t position);
int ReadPrice(const RecordReader& r);
BuyType ReadBuyType(const RecordReader& r);
