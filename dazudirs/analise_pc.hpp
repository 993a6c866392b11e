#pragma once
// What a companion is shown of this computer when the person asks it to
// look: names, sizes and times of files (never their content), pending work,
// and the sites the browser extension lets it read. The text is collected
// here and only handed on once the person has seen it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

struct Automacao;
struct Dazudir;
struct Tarefa;
class Db;
class Store;

struct EscopoDaAnalise {
  bool pastas = false;
  bool downloads = false;
  bool tarefas = false;
  bool email = false;
  bool navegador = false;

  bool algum() const { return pastas || downloads || tarefas || email || navegador; }
};

// Where the collection reads from; fontesDoProcesso() fills it from the
// application, tests with their own.
struct FontesDaAnalise {
  std::function<std::vector<Tarefa>()> tarefas;
  // The owner key of the conversation, none when there is no such conversation.
  std::function<base::Tarefa<std::optional<std::string>>(std::string conversaId)> donoDaConversa;
  // `conta_local`, trimmed and lower-cased.
  std::function<std::string()> contaLocal;
  std::function<std::vector<Automacao>()> automacoes;
  // Whether the browser extension lets its history be read; false on failure.
  std::function<base::Tarefa<bool>()> permiteHistorico;
  // The browser history of that many days; none: no browser bridge here.
  std::function<base::Tarefa<nlohmann::json>(int dias)> historico;
  // None when the desktop names no downloads folder.
  std::function<std::optional<std::string>()> pastaDeDownloads;
  std::function<std::chrono::system_clock::time_point()> agora = [] { return std::chrono::system_clock::now(); };
};

FontesDaAnalise fontesDoProcesso(Store& store, Db& db);

class AnaliseDoPc {
public:
  static constexpr int kEntradasPorPasta = 1200;
  static constexpr std::size_t kLinhasPorPasta = 300;
  static constexpr std::size_t kLinhasDasPastas = 300;
  static constexpr std::size_t kLinhasPendentes = 100;
  static constexpr std::size_t kLinhasDoHistorico = 300;

  explicit AnaliseDoPc(FontesDaAnalise fontes) : fontes_(std::move(fontes)) {}
  const FontesDaAnalise& fontes() const { return fontes_; }

  // The text for the scope; raises when any part of it cannot be collected
  // (nothing partial is answered).
  base::Tarefa<std::string> coletar(EscopoDaAnalise escopo, Dazudir dazudir, std::vector<std::string> pastas);

  // The file lines of a folder walked without following links and without
  // opening a file; files changed before `desde` are left out. No lines for
  // a folder that does not exist; raises when a folder cannot be read.
  // Blocking: run it off the main loop.
  static std::vector<std::string> _listar(const std::string& pasta,
                                          std::optional<std::chrono::system_clock::time_point> desde = std::nullopt);

  // One file's line: name · .ext · N bytes · local ISO time.
  static std::string linhaDoArquivo(const std::string& nome, std::int64_t bytes,
                                    std::chrono::system_clock::time_point modificado);

private:
  // `dazudir` is coletar's own copy, alive while this runs.
  base::Tarefa<std::string> pendentes(const Dazudir& dazudir);
  FontesDaAnalise fontes_;
};

} // namespace zerezi
