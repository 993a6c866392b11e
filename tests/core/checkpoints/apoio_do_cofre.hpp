#pragma once
// A private folder with a vault and a git repository in it, and the edits
// of a turn done as the file tools do them: pre-image first, then the write,
// then the after state.
#include <filesystem>
#include <optional>
#include <string>

#include "core/checkpoints/checkpoints.hpp"

namespace teste_cofre {

namespace fs = std::filesystem;

zerezi::Bytes bytesDe(const std::string& texto);
std::string ler(const std::string& caminho);
void escrever(const std::string& caminho, const std::string& bytes, std::optional<int> modo = std::nullopt);
int modoDe(const std::string& caminho);

// Runs a command; its standard output, the status in `status`.
std::string rodarComando(const std::string& comando, int* status = nullptr);
// git -C <repo> <args>, output trimmed of its last newline.
std::string git(const std::string& repo, const std::string& args);

// `novo` none deletes the file; `modoNovo` changes its permission bits.
void editar(zerezi::Checkpoints& cofre, std::optional<zerezi::CheckpointDoTurno>& turno, const std::string& caminho,
            std::optional<std::string> novo, const std::string& turnoId, std::optional<int> modoNovo = std::nullopt);
// Only the pre-image and the write: the after state is never recorded, as
// in a turn killed mid-edit.
void editarSemDepois(zerezi::Checkpoints& cofre, std::optional<zerezi::CheckpointDoTurno>& turno,
                     const std::string& caminho, const std::string& novo, const std::string& turnoId);

std::string pastaTemporaria(const char* prefixo);

} // namespace teste_cofre
