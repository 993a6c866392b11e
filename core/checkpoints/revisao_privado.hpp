#pragma once
// What the review, the acceptance and the hunk undo share: the expected
// states of an entry and the rebuild of its accepted hunks.
#include <optional>
#include <string>
#include <vector>

#include "core/checkpoints/checkpoints_privado.hpp"
#include "core/diferencas/diff_de_linhas.hpp"

namespace zerezi::revisao {

// None when the bytes hold a zero byte or are not strict UTF-8.
std::optional<std::string> textoUtf8(const Bytes& bytes);
// Every line with its own break; the last may have none.
std::vector<std::string> linhasDe(const std::string& texto);

// What the entry's own path and its destination should hold now.
std::string esperadoDoCaminho(const ArquivoDoCheckpoint& a);
std::optional<int> modoEsperadoDoCaminho(const ArquivoDoCheckpoint& a);
std::string esperadoDestino(const ArquivoDoCheckpoint& a);
std::optional<int> modoEsperadoDestino(const ArquivoDoCheckpoint& a);

// The before text with the accepted hunks applied, last first.
Bytes reconstruirAceitos(const Bytes& antes, const DiffProfissional& diff, const std::vector<std::string>& aceitos);
bool destinoDeveExistir(const ArquivoDoCheckpoint& a, const DiffProfissional& diff,
                        const std::vector<std::string>& aceitos);
// The destination must hold the before content plus the hunks accepted so far.
void conferirAceitosDoDestino(const ArquivoDoCheckpoint& a, const Bytes& antes, const DiffProfissional& diff,
                              const AlvosDoCofre& alvos);

} // namespace zerezi::revisao
