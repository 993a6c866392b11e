#pragma once
// Remote projects of conversations: SSH connections, the account's key
// vault, the maker's house server and cloud.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;
class Message;
class ProviderProfile;
class Terminal;
class ZiVidu;
struct Projeto;
struct Servidor;

struct OpcoesDaConexaoRemota {
  bool forcar = false;
  std::optional<std::string> identidadeProjeto;
};

struct ResultadoDaNuvemDaCasa {
  std::string motivo;
  bool ok = false;
};

// The account an operation started under: (account id, `conta_local`).
struct GuardaDaContaRemota {
  std::optional<std::string> contaId;
  std::string contaLocal;
  bool operator==(const GuardaDaContaRemota&) const = default;
};

// Asks the person whether the SSH key may go to the account's vault: yes,
// no, or none when nobody could be asked (no screen).
using PerguntaDaChaveNaNuvem = std::function<base::Tarefa<std::optional<bool>>()>;
// The question as a dialog over the root navigator's window.
base::Tarefa<std::optional<bool>> perguntarChaveNaNuvemNaTela();

class ProjetosRemotos : public FamiliaDoEstado<ProjetosRemotos> {
public:
  ProjetosRemotos();
  ~ProjetosRemotos();
  ProjetosRemotos(const ProjetosRemotos&) = delete;
  ProjetosRemotos& operator=(const ProjetosRemotos&) = delete;

  std::set<std::string> conectandoProjeto;
  std::set<std::string> falhasDeSsh;
  std::optional<std::string> erroDasMemorias;

  // Asked before the first upload of a key to the vault; tests answer it.
  PerguntaDaChaveNaNuvem perguntarChaveNaNuvem;
  // Where the house cloud is registered as an external executor, and where a
  // conversation's Markdown copy goes in the home folder; nothing until
  // those services exist.
  std::function<base::Tarefa<void>(std::string baseUrl)> registrarNuvemDaCasa;
  std::function<base::Tarefa<void>(Conversation, std::vector<Message>)> arquivarConversaNaCasa;

  // The house MCP endpoint, on the service's address.
  static std::string urlMcpDaCasa();
  static constexpr const char* kNomeMcpDaCasa = "Zerezi Casa";
  static constexpr const char* kSlugMcpDaCasa = "zerezi_casa";

  // Boot wires the terminal and project hooks through this.
  void _instalarGanchosDosProjetos();

  base::Tarefa<bool> conectarProjetoRemoto(std::string conversaId, std::string projeto,
                                           OpcoesDaConexaoRemota opcoes = {});
  bool reconectandoProjetoAtual() const;
  base::Tarefa<bool> _reconectarTerminalPeloCofre(Terminal& terminal, Servidor servidor);
  void _adotarConexaoSsh(Terminal& terminal, const Servidor& servidor);
  base::Tarefa<void> _adotarConexaoSshAgora(Servidor servidor, std::optional<std::string> senha);
  base::Tarefa<void> _guardarChaveNaNuvem(Projeto projeto, Servidor servidor, std::optional<std::string> senha);
  base::Tarefa<int> apagarChavesDoCofre();
  base::Tarefa<void> esquecerConexao(Projeto projeto);
  void esquecerFalhasDeSsh();
  base::Tarefa<void> _arquivarNoServidorSsh(Conversation conversa, Message resposta);
  base::Tarefa<void> _arquivarLocalmente(Conversation conversa);

  void _ligarServidorDaCasa(bool forcarCatalogo = false);
  base::Tarefa<void> _ligarServidorDaCasaAgora(bool forcarCatalogo = false);
  void recarregarFerramentasDaCasa();
  base::Tarefa<ResultadoDaNuvemDaCasa> conectarNuvemDaCasa();

  // The maker's own provider in the list, or none.
  const ProviderProfile* provedorDaCasa() const;
  bool ehDaCasa(const ProviderProfile& perfil) const;
  bool _nomePublicoDoServidor(const std::string& modelo, const std::optional<std::string>& preset = std::nullopt) const;
  std::string _rotuloDoServidor(const std::string& modelo, const std::optional<std::string>& preset = std::nullopt) const;
  base::Tarefa<std::string> identidadeDaChave(const ProviderProfile& perfil);
  static base::Tarefa<std::optional<std::string>> _emBase64(std::optional<std::string> caminho);
  base::Tarefa<void> esquecerTudo();

  GuardaDaContaRemota _guardaDaConta() const;

  // Reconnecting the open conversation's SSH project by itself.
  static std::chrono::milliseconds esperaParaReligar(int tentativa);
  // Started without waiting, from opening or creating a conversation; the
  // target conversation is `religadorDe`.
  void conectarEReligar(std::string conversaId, std::string projeto);
  base::Tarefa<void> conectarEReligarAgora(std::string conversaId, std::string projeto);
  void _agendarReligacao(std::string conversaId, std::string projeto);
  base::Tarefa<void> _tentarReligar(std::string conversaId, std::string projeto);
  // One connection attempt; on success the loop stops and the queue resumes.
  base::Tarefa<bool> _conectarParaOReligador(std::string conversaId, std::string projeto,
                                             OpcoesDaConexaoRemota opcoes);
  void _pararReligador();
  void _retomarFilaDepoisDeReligar(const std::string& conversaId);
  // "Reconectando sozinho com u@host…" while a retry waits for the shown
  // conversation; empty otherwise.
  std::string avisoDoReligador() const;
  // The pause before attempt n; tests shorten it.
  std::function<std::chrono::milliseconds(int)> _esperaDoReligador = esperaParaReligar;
  int _tentativasDoReligador = 0;
  std::string _projetoDoReligador;
  std::optional<base::Cancelamento> _relogioDoReligador;

private:
  base::Tarefa<bool> _conectarProjetoRemoto(std::string conversaId, Projeto projeto);
  base::Tarefa<bool> _podeGuardarChaveNaNuvem();
  void _ouvirTerminal(Terminal& terminal);

  bool perguntandoChave_ = false;
  std::map<const Terminal*, std::uint64_t> ouvintesDeTerminais_;

public:
  // False once the state is gone: hooks installed in the process-wide
  // registries check it before they reach the state.
  std::shared_ptr<bool> _vivo = std::make_shared<bool>(true);
  // Work these families start without waiting; it ends with the state.
  base::EscopoDeTarefas _tarefasDosProjetos;
};

// The family inside the one state, for callers that include only this header.
ProjetosRemotos& projetosRemotos(AppState& estado);
const ProjetosRemotos& projetosRemotos(const AppState& estado);

} // namespace zerezi
