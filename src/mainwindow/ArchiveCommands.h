// The toolbar commands that pack chosen estimate databases into their
// archives and unpack chosen archives into their databases.
#pragma once

namespace mainwindow {

// Asks for one or several databases (.DEV) and packs each into its archive;
// stops at the first that fails.
void CompressEstimateFiles();

// Asks for one or several archives (.DVZ) and unpacks each into its database,
// deleting the archive; stops at the first that fails.
void DecompressEstimateFiles();

} // namespace mainwindow
