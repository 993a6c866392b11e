#pragma once
// The update check of the installed coding-agent tools: versions at start-up
// and once a day, updates only when the person turned them on, and then only
// through npm, the package manager the tool came from.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/oficial/conta/instalacao_do_runtime.hpp"
#include "data/preferencias/store_entregue.hpp"

namespace zerezi {

class Store;

struct EstadoAtualizacaoProvedor {
  std::string instalada;
  std::string ultima;
  bool disponivel = false;
  bool atualizando = false;
  std::string erro;
  std::string passoManual;
  std::string linha;
};

// "Codex", "Claude Code", …; the id itself for unknown ones.
std::string nomeDoClienteOficial(std::string_view id);

class AtualizadorDeProvedores : public base::Ouvivel {
public:
  static AtualizadorDeProvedores& instance();
  AtualizadorDeProvedores() = default;
  ~AtualizadorDeProvedores() override;

  // Shows a floating top notice (6 s) with the given text.
  std::function<void(std::string)> aviso;
  // The tool ids the providers use, in provider order; set at start-up.
  std::function<std::vector<std::string>()> emUso;
  // After an update that went through: the providers' model lists are read again.
  std::function<void(const std::string& id)> aoAtualizar;
  // A conversation is generating with this tool now.
  std::function<bool(const std::string& id)> ocupado;

  // Once: reads `provedores_atualizar_auto` (absent: off), checks every tool
  // in use and wakes every hour; later calls do nothing.
  void iniciar(Store& store);
  bool iniciado() const { return iniciado_; }
  bool automatico() const { return automatico_; }
  bool conferindo() const { return conferindo_; }

  // The tools in use that npm publishes, one per program.
  std::vector<std::string> runtimesEmUso() const;
  EstadoAtualizacaoProvedor estadoDe(const std::string& id) const;
  base::Tarefa<EstadoAtualizacaoProvedor> conferir(std::string id);
  // `confirmar` sees the command first; a silent (automatic) update runs
  // only a tool that npm installed and asks nobody.
  base::Tarefa<ResultadoAtualizacaoRuntime> atualizar(std::string id, ConfirmarComando confirmar,
                                                       bool silencioso = false);
  base::Tarefa<void> conferirTodos(bool comAtualizacao = false);
  base::Tarefa<void> atualizarTodos(ConfirmarComando confirmar);
  base::Tarefa<void> definirAutomatico(bool valor);
  // The hourly wake: a pass once 24 h have gone by since the last one.
  base::Tarefa<void> tique();
  void dispose();

  // Milliseconds since the epoch; tests replace it.
  std::function<std::int64_t()> agora;

private:
  void por(const std::string& id, EstadoAtualizacaoProvedor e);
  std::int64_t agoraMs() const;

  StoreEntregue store_{"AtualizadorDeProvedores"};
  bool iniciado_ = false;
  bool automatico_ = false;
  bool conferindo_ = false;
  unsigned temporizador_ = 0;
  std::map<std::string, EstadoAtualizacaoProvedor> estados_;
  std::set<std::string> conferenciasEmCurso_;
};

} // namespace zerezi
