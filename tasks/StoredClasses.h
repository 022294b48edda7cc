#pragma once

// Registers every class the data tree may store, so a stored dictionary naming one loads even in a
// program that never mentions it. Call once at start, before any stored data is read.
void registerStoredClasses();
