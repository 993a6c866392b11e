#pragma once
// The inbox's records: one message and one conversation with a customer, the
// entry of the unified list, and the small records handed to the
// conversation view. Service JSON is read leniently: a missing or null key
// takes its default, a flag is true only for the literal true, a number
// keeps its integer part.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "equipe/caixa_da_equipe.hpp"
#include "mensagens/estado/perfil_visitante_site.hpp"

namespace zerezi {

class ContaMensageiro;

struct MensagemMsg {
  std::string contaId;
  std::string conversaId;
  std::string id; // WhatsApp ids begin "wamid."
  std::int64_t ts = 0;
  bool minha = false;
  bool interna = false;
  std::string origem; // "ia", "webhook", "site", "nota", ...
  std::string tipo = "text";
  std::string texto;
  std::string midiaId;
  std::string midiaMime;
  std::string midiaNome;
  std::string midiaMiniatura;
  std::int64_t midiaTamanho = 0;
  bool voz = false;
  std::string status;
  std::string erro;
  std::string respondeA;
  std::string reacao;      // the customer's
  std::string minhaReacao; // the user's
  std::string porId;
  std::string porNome;
  bool pelaIa = false;
  std::string autorTipo; // "visitante", "ia" or "humano" when the service says
  bool ocultada = false;

  // From the store's key columns and the opened sealed object (an empty
  // object when it could not be opened).
  static MensagemMsg deDados(std::string contaId, std::string conversaId, std::string id, std::int64_t ts, bool minha,
                             bool interna, std::string status, const nlohmann::json& dados);
  // From an inbox event or a send answer's "mensagem" object.
  static MensagemMsg deEvento(const nlohmann::json& evento);
  // The sealed object: every non-key field, always all eighteen keys, in a
  // fixed order.
  nlohmann::ordered_json dadosJson() const;

  std::string canal() const;
  bool doSite() const; // the account id begins "site:"
  std::string autorEfetivo() const;
  bool enviadaPelaEquipe() const;
  bool conteudoOcultado() const;
  // One line for lists and notices.
  std::string previa() const;

  bool operator==(const MensagemMsg&) const = default;
};

struct ConversaMsg {
  std::string contaId;
  std::string id; // for WhatsApp the customer's number
  std::int64_t ultimoEm = 0;
  std::int64_t naoLidas = 0;
  std::int64_t ultimaEntradaEm = 0;
  std::string ultimaEntradaId;
  std::string nomePerfil;
  std::string nomeAgenda; // wins over the profile name
  std::string origemSite; // always a host
  std::string previa;
  bool previaMinha = false;
  std::string previaAutor; // "visitante", "ia" or "humano"
  std::string previaPorId;
  std::string previaPorNome;
  std::string estado = "aberta"; // "concluida", "ia", "pessoa", "spam"
  std::string departamento;
  std::string foto;
  std::vector<std::string> etiquetas;
  bool spam = false;
  std::string rascunho;
  std::string fixadaLocal; // id of the message pinned on this device
  std::optional<PerfilVisitanteSite> perfilVisitante;
  // The AI attendant's pending suggestion (a JSON object); shared read-only.
  std::shared_ptr<const nlohmann::json> sugestaoIa;

  // From a store row's key columns and its opened metadata object: the site
  // origin reduced to a host, the profile through its cache rule, a
  // suggestion only when the value is an object.
  static ConversaMsg deLinha(std::string contaId, std::string id, std::int64_t ultimoEm, std::int64_t naoLidas,
                             std::int64_t ultimaEntradaEm, std::string ultimaEntradaId, const nlohmann::json& meta);
  // The sealed metadata: fifteen keys always in a fixed order, then
  // "perfil_visitante" and "sugestao_ia" only when present.
  nlohmann::ordered_json metaJson() const;

  std::string canal() const;
  bool doSite() const;
  std::string chave() const; // "<account id>|<conversation id>"
  bool concluida() const;
  // Seconds left of the 24 h reply window and of the 7-day human-agent one.
  std::int64_t janelaS() const;
  std::int64_t janelaS(std::int64_t agora) const;
  std::int64_t humanoS() const;
  std::int64_t humanoS(std::int64_t agora) const;
  std::string nome() const;
  std::string nomeComOrigem(const ContaMensageiro* conta) const;
  std::string previaComAutor(std::string_view euId) const;
  std::string iniciais() const;

  bool operator==(const ConversaMsg& outra) const;
};

// One button of the conversation's service-desk bar.
struct AcaoDeAtendimento {
  std::string id; // "reabrir", "assumir", "devolver", "transferir", "concluir", "etiquetas", "bloquear"
  std::string rotulo;
  std::string icone;
  std::function<void()> acao;
};

// A forwarding target offered to the view.
struct DestinoDaConversa {
  std::string capacidade; // opaque, short-lived
  std::string nome;
  std::string origem;

  bool operator==(const DestinoDaConversa&) const = default;
};

// One entry of the Messages list: a team conversation or a channel one.
class ConversaUnificada {
public:
  static ConversaUnificada equipe(ConversaDaCaixa conversa);
  static ConversaUnificada canal(ConversaMsg conversa);

  const ConversaDaCaixa* daEquipe() const { return equipe_ ? &*equipe_ : nullptr; }
  const ConversaMsg* doCanal() const { return canal_ ? &*canal_ : nullptr; }

  std::string chave() const; // "equipe:<id>" or "canal:<account id>|<id>"
  std::int64_t atividade() const;
  std::int64_t naoLidas() const;
  std::string nome() const;
  bool fixada() const;

private:
  ConversaUnificada() = default;
  std::optional<ConversaDaCaixa> equipe_;
  std::optional<ConversaMsg> canal_;
};

// Team entries then channel entries, sorted: pinned first, newer activity
// first, then by key.
std::vector<ConversaUnificada> juntarCaixas(const std::vector<ConversaMsg>& canais,
                                            const std::vector<ConversaDaCaixa>& equipe);

// The hidden-content notice, translated.
std::string avisoDeConteudoOcultado();

} // namespace zerezi
