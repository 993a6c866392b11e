#pragma once
// A coding turn's vault for the benchmarks of shell commands: the vault, the
// turn checkpoint kept in memory and the runtime that builds it from two
// photographs; and the bytes a step adds to the vault, each stored file
// counted once however many copies link to it, the journals left out.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_runtime_do_turno.hpp"
#include "core/checkpoints/checkpoints.hpp"

namespace bancada {

struct TurnoNoCofre {
  zerezi::Checkpoints cofre;
  std::optional<zerezi::CheckpointDoTurno> atual;
  zerezi::CheckpointRuntimeDoTurno runtime;
  TurnoNoCofre(const std::string& pasta, const std::string& turno)
      : cofre(pasta), runtime(
                          turno, [] {}, [this] { return atual; },
                          [this](zerezi::CheckpointDoTurno cp) -> base::Tarefa<void> {
                            atual = std::move(cp);
                            co_return;
                          },
                          &cofre) {}
  TurnoNoCofre(const TurnoNoCofre&) = delete;
  TurnoNoCofre& operator=(const TurnoNoCofre&) = delete;
};

using InodesDoCofre = std::map<std::pair<dev_t, ino_t>, std::uintmax_t>;

inline InodesDoCofre inodesDoCofre(const std::filesystem::path& raiz) {
  InodesDoCofre r;
  if (!std::filesystem::exists(raiz)) return r;
  for (const auto& e : std::filesystem::recursive_directory_iterator(raiz)) {
    struct stat st {};
    if (e.path().filename() == "diario.json" || ::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    r[{st.st_dev, st.st_ino}] = static_cast<std::uintmax_t>(st.st_size);
  }
  return r;
}

// Bytes of the files in `depois` not there in `antes`.
inline double bytesNovosNoCofre(const InodesDoCofre& antes, const InodesDoCofre& depois) {
  double total = 0;
  for (const auto& [id, tamanho] : depois)
    if (!antes.count(id)) total += static_cast<double>(tamanho);
  return total;
}

} // namespace bancada
