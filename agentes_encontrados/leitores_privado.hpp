#pragma once
// What the two readers share: refusals, POSIX path normalisation, the files
// permission and the decoding of a file's bytes.
#include <cstddef>
#include <string>
#include <vector>

namespace zerezi::leitura_de_agentes {

constexpr std::size_t kMaxBytes = 65536;

// Throws FalhaDeAgentes with that reason word.
[[noreturn]] void recusar(const char* motivo);
// "/"-separated segments, "." and empty ones dropped, a segment followed by
// ".." dropped with it; a ".." that climbs above the start stays.
std::vector<std::string> normalizar(const std::string& caminho);
// "permissao" when the person denies file access or inside the companion's
// folder fence.
void exigirPermissao();
// The segments joined again, with a leading "/" when absoluto.
std::string texto(const std::vector<std::string>& partes, bool absoluto);
// At most 65,536 bytes, no NUL ("conteudo"), strict UTF-8.
std::string textoDosBytes(const char* dados, std::size_t n);

} // namespace zerezi::leitura_de_agentes
