#pragma once
// Whole-file reads and replacements of the local AI's caches (catalogue,
// logos): blocking, for a worker.
#include <optional>
#include <string>

namespace zerezi::ia_local {

// The bytes of a regular file, or none.
std::optional<std::string> lerArquivoInteiro(const std::string& arquivo);

// Writes `<arquivo>.tmp`, flushes it to disk and renames it over the file, so
// a reader sees the old bytes or the new, never half. Throws on failure.
void substituirArquivo(const std::string& arquivo, const std::string& bytes);

} // namespace zerezi::ia_local
