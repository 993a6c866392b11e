#pragma once
// Commands of a turn between their photographs, and what the vault wrote.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_runtime_do_turno.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/foto_arquivos_runtime.hpp"

namespace zerezi {

// The files the vault holds, one per stored file however many copies link
// to it, the turns' journals left out; what a step wrote is what is new.
using ArquivosDoCofre = std::map<std::pair<dev_t, ino_t>, std::uintmax_t>;
inline ArquivosDoCofre arquivosDoCofre(const std::string& raiz) {
  ArquivosDoCofre r;
  for (const auto& e : std::filesystem::recursive_directory_iterator(raiz)) {
    struct stat st {};
    if (e.path().filename() == "diario.json" || ::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    r[{st.st_dev, st.st_ino}] = static_cast<std::uintmax_t>(st.st_size);
  }
  return r;
}
inline std::uintmax_t bytesNovos(const ArquivosDoCofre& antes, const ArquivosDoCofre& depois) {
  std::uintmax_t total = 0;
  for (const auto& [id, tamanho] : depois)
    if (!antes.count(id)) total += tamanho;
  return total;
}

// Commands of one turn, each between its two photographs as the shell tool
// runs them; the turn's checkpoint as the message keeps it.
struct TurnoDeComandos {
  Checkpoints& cofre;
  std::string raiz;
  std::optional<CheckpointDoTurno> guardado;
  CheckpointRuntimeDoTurno runtime{"turno-comandos", {}, [this] { return guardado; },
                                   [this](CheckpointDoTurno c) -> base::Tarefa<void> {
                                     guardado = std::move(c);
                                     co_return;
                                   },
                                   &cofre};
  void comando(const std::function<void()>& muda) {
    const auto antes = base::rodar(FotoArquivosRuntime::capturar(raiz));
    base::rodar(runtime.preparar(antes.conteudos));
    muda();
    const auto depois = base::rodar(FotoArquivosRuntime::capturar(raiz));
    base::rodar(runtime.concluir(FotoArquivosRuntime::diferencas(antes, depois)));
  }
};

} // namespace zerezi
