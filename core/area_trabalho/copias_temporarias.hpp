#pragma once
// Local copies of SSH and LAN-folder files that a viewer or a download
// needs: kept in a folder of this process that only its user can enter,
// each file created afresh (never over an existing name or through a link),
// removed when its viewer closes, and whatever an earlier run left is
// removed at start.
#include <cstdint>
#include <string>
#include <vector>

namespace zerezi::copias_temporarias {

// The folder, made on first use in the system's temporary folder with mode
// 0700; fails when it cannot be made.
std::string pasta();

// A new file holding `bytes` (mode 0600), named after the last segment of
// `nome`; answers its path.
std::string gravar(const std::string& nome, const std::vector<std::uint8_t>& bytes);

// Removes a copy made by `gravar`; any other path is left alone.
void remover(const std::string& caminho);

// Removes the folders that processes of this user that no longer run left
// in `base` (the system's temporary folder when empty); answers how many.
std::size_t limparSobras(const std::string& base = {});

} // namespace zerezi::copias_temporarias
