#pragma once
// A program that links counting_new.cpp replaces the global operator new with one that counts
// every allocation (and records its call stack when AllocSites is on).
namespace AllocCount {
long Total();
}  // namespace AllocCount
