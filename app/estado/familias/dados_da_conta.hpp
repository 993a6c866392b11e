#pragma once
// What else of the account stays in step with the service: memories, turn
// plans, MCP servers, automations, imported histories, and the reports of
// coding turns and answer ratings.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

class Memoria;
class Message;
class ProviderProfile;
struct AuditoriaDaTarefa;

// A plan feature stopped: its message is already translated.
class ErroDoPlano : public std::runtime_error {
public:
  explicit ErroDoPlano(const char* texto);
};

// What a plan feature works with: the service client, and who and what it
// was made for.
struct ClienteDoPlano {
  ZiVidu cliente;
  std::string conta;
  std::string contaId;
  Conversation conversa;
  std::string provedorId;
};

class DadosDaConta : public FamiliaDoEstado<DadosDaConta> {
public:
  DadosDaConta();
  ~DadosDaConta();

  // ---- memories ----
  // The number of local changes made; never fails.
  base::Tarefa<int> sincronizarMemorias();
  base::Tarefa<void> contarMemorias();
  // On the service first: a failure there passes on and keeps the memory here.
  base::Tarefa<void> esquecerMemoria(Memoria memoria);
  base::Tarefa<ZuMemory> _enviarMemoria(ZiVidu cliente, Memoria memoria);
  static void _aplicarMemoriaRemota(Memoria& local, const ZuMemory& remota);
  // The memory sync's failure for the screen; empty after a good run.
  std::string erroDeMemoria;

  // ---- turn plans ----
  // They fail with ErroDoPlano; a failed service request passes on unchanged.
  base::Tarefa<ClienteDoPlano> _clienteDoPlano(std::string conversaId);
  base::Tarefa<void> _revalidarSincroniaDoPlano(ClienteDoPlano plano);
  base::Tarefa<void> _conferirDonoDoPlano(std::string conversaId);
  // The owner of local conversations, when the conversation is still theirs.
  std::string _conferirContaDoPlano(const Conversation& conversa,
                                    const std::optional<std::string>& esperada = std::nullopt) const;
  std::string _idRemotoDaMensagem(const Conversation& conversa, const Message& mensagem) const;
  // Uploads the plan parts of the conversation's messages.
  base::Tarefa<void> _sincronizarMetadadosDePlano(std::string conversaId);

  // ---- MCP servers, automations, imports ----
  base::Tarefa<void> sincronizarMcps();
  bool sincronizandoMcps = false;
  std::string erroDeMcp;
  base::Tarefa<void> sincronizarAutomacoesConta();
  bool sincronizandoAutomacoes = false;
  // The number of conversations imported or updated; never fails.
  base::Tarefa<int> sincronizarImportacoesExternas();
  bool importandoDeFora = false;

  // ---- reports of coding turns and ratings; never fail ----
  base::Tarefa<void> _sincronizarEvidenciaCoding(Message resposta, std::string modelo, ProviderProfile perfil,
                                                 int rodadas, AuditoriaDaTarefa auditoria);
  base::Tarefa<void> _sincronizarAvaliacaoResposta(Message mensagem, std::string avaliacao, std::string anterior,
                                                   std::string motivo, std::string motivoAnterior);
  // How the reports name a provider; "unknown" without one.
  static std::string rotuloDoProvedor(const ProviderProfile* perfil);

private:
  base::Tarefa<int> _sincronizarMemoriasUmaVez();
  base::Tarefa<bool> _sincronizarMcpsUmaVez();
  base::Tarefa<void> _lancarSeOPlanoMudou(const ClienteDoPlano& plano);

  struct Internos;
  std::unique_ptr<Internos> internos_;
};

// The family inside the one state, for callers that include only this header.
DadosDaConta& dadosDaConta(AppState& estado);
const DadosDaConta& dadosDaConta(const AppState& estado);

} // namespace zerezi
