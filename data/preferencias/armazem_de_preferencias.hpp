#pragma once
// The settings file: a typed key-value store read once into memory. Reads
// answer from memory; a write changes memory at once and is persisted in
// the background, whole-file and atomically, so writes in quick succession
// reach the disk in order and the last one wins.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

using ValorDePreferencia = std::variant<std::string, bool, std::int64_t, double, std::vector<std::string>>;

class ArmazemDePreferencias {
public:
  // Reads the file (absent means empty). An unreadable file is copied aside
  // and the store starts empty.
  static base::Tarefa<std::unique_ptr<ArmazemDePreferencias>> abrir(std::string caminho);

  explicit ArmazemDePreferencias(std::string caminho, std::map<std::string, ValorDePreferencia> valores = {});
  ~ArmazemDePreferencias();
  ArmazemDePreferencias(const ArmazemDePreferencias&) = delete;
  ArmazemDePreferencias& operator=(const ArmazemDePreferencias&) = delete;

  const std::string& caminho() const { return caminho_; }

  // Each answers nothing when the key is absent or holds another type; a
  // double also reads an integer.
  std::optional<std::string> texto(const std::string& chave) const;
  std::optional<bool> booleano(const std::string& chave) const;
  std::optional<std::int64_t> inteiro(const std::string& chave) const;
  std::optional<double> real(const std::string& chave) const;
  std::optional<std::vector<std::string>> lista(const std::string& chave) const;

  bool contem(const std::string& chave) const;
  std::set<std::string> chaves() const;
  const std::map<std::string, ValorDePreferencia>& todos() const { return valores_; }

  // Memory changes before these return; the task completes once the change
  // is on disk (or fails with the write's error). Dropping the task does not
  // drop the write.
  base::Tarefa<void> gravar(const std::string& chave, ValorDePreferencia valor);
  base::Tarefa<void> remover(const std::string& chave);
  // Completes when everything written so far is on disk.
  base::Tarefa<void> persistido();

  // The file's text for a set of values, and back; exposed for tests.
  static std::string codificar(const std::map<std::string, ValorDePreferencia>& valores);
  // Throws on text that is not a JSON object; values of unknown shape are skipped.
  static std::map<std::string, ValorDePreferencia> decodificar(const std::string& texto);

private:
  struct Espera;
  class AguardaVersao;

  base::Tarefa<void> aguardar(std::uint64_t versao);
  void agendarGravacao();
  base::Tarefa<void> gravarEmOrdem();
  void acordar(std::uint64_t ate, std::exception_ptr erro);

  std::string caminho_;
  std::map<std::string, ValorDePreferencia> valores_;
  std::uint64_t versao_ = 0;          // of memory
  std::uint64_t versaoNoDisco_ = 0;   // last version written
  std::uint64_t versaoQueFalhou_ = 0;
  std::exception_ptr erroDaFalha_;
  bool gravando_ = false;
  std::list<Espera*> esperas_;
  base::EscopoDeTarefas tarefas_;
};

} // namespace zerezi
