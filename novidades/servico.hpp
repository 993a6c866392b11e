#pragma once
// Which news the start-up modal shows, and what it remembers as seen.
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "novidades/fonte.hpp"

namespace zerezi {

class ArmazemDePreferencias;

// The highest version whose news were shown; absent until the first decision.
inline constexpr const char* kChaveDaVersaoVista = "novidades_app_versao_vista_v1";
// The keys of every announcement shown, or passed over at the first run.
inline constexpr const char* kChaveDosAvisosVistos = "novidades_app_servidor_vistas_v1";

// At most this many entries in the modal; the rest wait for the next start.
inline constexpr std::size_t kNovidadesNoModal = 3;

class ServicoNovidades {
public:
  // The entries to show now, newest first. `jaConfigurado`: the application
  // was set up before this process started; a fresh installation shows
  // nothing and takes what exists now as seen.
  static base::Tarefa<std::vector<Novidade>> paraMostrar(const FonteNovidades& fonte, ArmazemDePreferencias& prefs,
                                                         bool jaConfigurado, const std::string& versaoAtual);
  // Records the entries shown; the seen version never goes down.
  static base::Tarefa<void> marcarVista(ArmazemDePreferencias& prefs, const std::string& versaoAtual,
                                        const std::vector<Novidade>& mostradas);
};

// Shows the entries and completes once the modal is closed, whichever way.
using MostrarNovidades =
    std::function<base::Tarefa<void>(std::string lingua, std::vector<Novidade> novidades, std::function<void()> aoVerTodas)>;

struct VerificacaoDeNovidades {
  std::function<bool()> montada; // the page that asked is still on screen
  std::function<void()> aoVerTodas;
  const FonteNovidades* fonte = nullptr;
  std::string lingua;
  MostrarNovidades mostrar;
  bool jaConfigurado = false;
  std::string versao;
  ArmazemDePreferencias* preferencias = nullptr; // the source's when none
};

// Decides, shows and records; never fails: a failure is logged and the
// seen state keeps what it had.
base::Tarefa<void> verificarNovidades(VerificacaoDeNovidades v);

} // namespace zerezi
