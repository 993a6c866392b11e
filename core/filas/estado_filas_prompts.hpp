#pragma once
// The prompt-queue state of the signed-in account: the shared queues and
// their channels and keys, the engine's timers and marks, the duration
// samples, and the generation that late replies check. One object, held by
// the application state; limpar() resets it when the account changes.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "core/filas/previsao_da_fila.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

class FilaRemota;

// Why a conversation's queue stands still.
enum class MotivoDaParada { desativada, interrompida, falhou, reaberta };

struct ParadaDaFila {
  std::string detalhe; // an error text, or empty
  MotivoDaParada motivo = MotivoDaParada::desativada;
  bool operator==(const ParadaDaFila&) const = default;
};

// The pairing channel that signs a shared queue's requests.
struct CanalDaFila {
  std::int64_t expiraEm = 0; // s since the epoch
  std::string id;
  std::string segredo;
};

class EstadoFilasPrompts {
public:
  EstadoFilasPrompts();
  ~EstadoFilasPrompts();
  EstadoFilasPrompts(const EstadoFilasPrompts&) = delete;
  EstadoFilasPrompts& operator=(const EstadoFilasPrompts&) = delete;

  // Raises the generation, closes every shared queue, cancels the poll and
  // empties every field (consultando stays: the cycle under way clears it).
  void limpar();
  std::uint64_t geracao() const { return geracao_; }
  // The queue timers run in this scope, so limpar() cancels them.
  base::EscopoDeTarefas& temporizadores() { return *temporizadores_; }

  // Shared queues by conversation id; shared so that work in flight keeps
  // its record alive after limpar() closed and dropped it.
  std::map<std::string, std::shared_ptr<FilaRemota>> remotas;
  std::map<std::string, CanalDaFila> canaisDaFila;
  std::map<std::string, std::string> conteudos; // pairing id -> content key
  std::set<std::string> filasObrigatorias;
  std::set<std::string> preparando;
  std::map<std::string, std::shared_ptr<base::Sinal>> preparos;
  std::map<std::string, bool> pararEmErro;
  std::set<std::string> pararAposItem;
  std::set<std::string> pausadasPelaFila;
  EstimadorDaFila estimador;
  std::map<std::string, std::shared_ptr<MedidaDoPromptDaFila>> medidas;
  std::map<std::string, std::int64_t> ultimoPulso;    // item id -> ms
  std::map<std::string, std::int64_t> ultimaConsulta; // conversation id -> ms
  std::set<std::string> acordadas;
  bool descobrindo = false;
  std::map<std::string, nlohmann::json> resultados;
  std::map<std::string, Message> mensagensDaFila;
  std::map<std::string, std::set<std::string>> itensRemotos;
  std::map<std::string, std::pair<std::int64_t, std::size_t>> aplicadas; // (revision, outbox length)
  std::set<std::string> duracoesRegistradas;
  std::string donoDoHistorico;
  bool historicoCarregado = false; // donoDoHistorico is empty for no owner too
  // The 3-s poll: running while set; its task lives in temporizadores().
  bool temporizadorLigado = false;
  bool consultando = false;
  std::int64_t ultimaDescoberta = 0;
  std::int64_t ultimaSincronizacaoDeChaves = 0;
  bool sincronizandoChaves = false;
  std::set<std::string> chavesEntregues;
  std::set<std::string> envelopesAbertos;
  std::map<std::string, nlohmann::json> vinculos;

private:
  std::uint64_t geracao_ = 0;
  std::unique_ptr<base::EscopoDeTarefas> temporizadores_;
};

} // namespace zerezi
