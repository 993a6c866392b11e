#pragma once
// How much of the context window a conversation uses, the compaction of
// long conversations with their summaries, and model-written titles.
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
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class MarcaDaCompactacao;
class SincroniaCoalescida;

// Counts are 64-bit: a reported context can pass 2^31 tokens.
struct UsoContexto {
  double fracao = 0; // total / janela, 0 without a window
  std::int64_t janela = 0;
  std::int64_t total = 0;
};

struct UsoContextoDetalhado {
  std::vector<std::string> arquivos;
  std::vector<std::string> ferramentas;
  double fracao = 0;
  std::int64_t janela = 0;
  std::int64_t livres = 0;
  bool medido = false; // `total` rests on a size the provider reported
  std::int64_t mensagens = 0;
  std::int64_t nArquivos = 0;
  std::int64_t nFerramentas = 0;
  std::int64_t nMcps = 0;
  std::int64_t nMensagens = 0;
  std::int64_t nResumidas = 0;
  std::int64_t resumo = 0;
  std::int64_t sistema = 0;
  std::int64_t total = 0;
};

// The model's title of a conversation from its stored messages, with no
// access to the application state; an empty text when there is none.
using ListadorDeMensagens = std::function<base::Tarefa<std::vector<Message>>(std::string conversaId)>;
using FazedorDeTitulo = std::function<base::Tarefa<std::string>(std::string pergunta, std::string resposta)>;
base::Tarefa<std::string> gerarTituloDaConversaIsolada(ListadorDeMensagens listar, std::string conversaId,
                                                       FazedorDeTitulo fazer);

class UsoDoContexto : public FamiliaDoEstado<UsoDoContexto> {
public:
  UsoDoContexto();
  ~UsoDoContexto();

  // ---- measuring ----
  // `conversa` none: the open one; `modelo` none: the conversation's.
  UsoContextoDetalhado usoContextoDetalhadoDe(const std::vector<Message>& mensagens,
                                              const Conversation* conversa = nullptr,
                                              const std::optional<std::string>& modelo = std::nullopt);
  UsoContexto usoContextoDe(const std::vector<Message>& mensagens) const;
  UsoContexto usoContexto() const;
  // Known only for the maker's models; none otherwise.
  std::optional<std::int64_t> janelaContextoDoModelo(const std::string& modelo = {}) const;
  bool modeloGerenciaOProprioContexto(const std::string& modelo = {}) const;
  static std::int64_t _tokensDasFerramentas(const std::vector<Message>& mensagens);

  // ---- compaction ----
  // True while a compaction of the open conversation runs (one at a time).
  bool compactando = false;
  base::Tarefa<void> _compactarSePreciso(Conversation conversa, ProviderProfile perfil, std::string modelo);
  // True when a summary was made.
  base::Tarefa<bool> compactarAgora();

  // ---- topic summaries and memories ----
  base::Tarefa<void> atualizarResumoAutomatico(std::string conversaId, bool forcar = false);
  std::string resumoDaConversa(const std::string& conversaId) const;
  bool resumoEmCurso(const std::string& conversaId) const;
  base::Tarefa<void> _talvezLembrar(ProviderProfile perfil, std::string modelo, Conversation conversa);

  // ---- titles ----
  base::Tarefa<void> _titular(ProviderProfile perfil, std::string modelo, Conversation conversa);

  // ---- hooks of the turn ----
  // Compacts a long open conversation before its context is built; answers
  // the rows the turn goes on with.
  base::Tarefa<std::vector<Message>> _compactarAntesDoTurno(Conversation conversa, ProviderProfile perfil,
                                                            std::string modelo, std::vector<Message> guardadas,
                                                            bool modoPlano);
  // The background work of a completed answer (summary, title, memories);
  // never waited for.
  void _trabalhosAposResposta(const Conversation& conversa, const Message& resposta, const ProviderProfile& perfil,
                              const std::string& modelo, bool modoPlano);
  // Work a compaction leaves behind (the project memory's copy of the
  // summary); never waited for.
  void _depoisDaCompactacao(base::Tarefa<void> trabalho);
  // Tests of the turn itself switch off the model work after an answer.
  bool trabalhosDeModeloAposResposta = true;
  // Background jobs started here and still running.
  std::size_t trabalhosDoUsoPendentes() const;

  // What a text measure remembers of a message: the parts it counted.
  struct MedidaLembrada {
    std::vector<ContentPart> partes;
    bool interno = false;
    std::int64_t tokens = 0;
  };
  std::map<std::string, MedidaLembrada> _medidasLembradas;

private:
  friend class MarcaDaCompactacao;
  base::Tarefa<void> _fazerResumo(std::string conversaId);

  // The running compaction's mark; the family lets it go when it ends first.
  MarcaDaCompactacao* marcaDaCompactacao_ = nullptr;

  // Summaries made so far, so that a turn knows its rows changed.
  std::uint64_t compactacoesFeitas_ = 0;
  std::set<std::string> resumosEmCurso_;
  std::map<std::string, std::unique_ptr<SincroniaCoalescida>> resumidores_;
  // Last: its jobs go before the state they touch.
  base::EscopoDeTarefas trabalhos_;
};

// The family inside the one state, for callers that include only this header.
UsoDoContexto& usoDoContexto(AppState& estado);
const UsoDoContexto& usoDoContexto(const AppState& estado);

} // namespace zerezi
