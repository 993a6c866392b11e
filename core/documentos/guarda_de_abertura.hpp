#pragma once
// Whether a file may be handed to the desktop's default program. Programs,
// scripts and application launchers are never opened from here: a file a
// tool made or a peer sent must not run by being clicked.
#include <optional>
#include <string>
#include <string_view>

namespace zerezi::abertura {

// The name's extension (lower case, after the last dot) is of a program,
// script, installer or launcher.
bool extensaoExecutavel(std::string_view nome);
// The first bytes are of a program or launcher: "#!", ELF, MZ, or a
// desktop entry (after an optional BOM, blank lines and comments).
bool conteudoExecutavel(std::string_view inicio);
// Why `caminho` cannot be opened (translated), or nothing when it can: it
// must be a regular file with no execute bit, a harmless name and harmless
// first bytes. Reads at most 4 KiB; call it on a worker.
std::optional<std::string> porQueNaoAbrir(const std::string& caminho);

} // namespace zerezi::abertura
