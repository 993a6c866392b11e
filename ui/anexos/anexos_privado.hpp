#pragma once
// The two halves of storing pasted or dropped files, apart for their tests.
#include <functional>
#include <string>
#include <vector>

#include "ui/anexos/anexos.hpp"

namespace zerezi {

// jpg, jpeg, png, webp, gif (lower case, no dot).
bool ehExtensaoDeImagem(const std::string& extensao);

// Each image compacted and stored in order; one above 20 MiB is skipped with
// a notice, an undecodable one ends the whole batch with its failure.
base::Tarefa<std::vector<ContentPart>> _guardarImagens(std::vector<ArquivoDeEntrada> arquivos, AvisoDosAnexos aviso);
// Each document copied into the library and its text extracted on a worker.
// Empty as soon as `aindaValido` says no; a refused type or size is skipped
// with a notice; any other failure ends the batch with a notice and returns
// what was gathered.
base::Tarefa<std::vector<ContentPart>> _guardarDocumentos(AppState& estado, std::vector<ArquivoDeEntrada> arquivos,
                                                          AvisoDosAnexos aviso, std::function<bool()> aindaValido);

} // namespace zerezi
