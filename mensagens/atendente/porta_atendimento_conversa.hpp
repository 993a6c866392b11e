#pragma once
// The service desk of one open conversation, as the conversation view's desk
// panel works on it; the main process and the messages window each fill it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

enum class PrioridadeAtendimentoConversa { baixa, normal, alta, urgente };
enum class EstadoAtendimentoConversa { aberta, resolvida, adiada };

std::string_view nomeDe(PrioridadeAtendimentoConversa valor);
std::string_view nomeDe(EstadoAtendimentoConversa valor);
std::optional<PrioridadeAtendimentoConversa> prioridadeAtendimentoDeNome(std::string_view nome);
std::optional<EstadoAtendimentoConversa> estadoAtendimentoDeNome(std::string_view nome);
// A repeat key as the desk takes it: 24 lower-case hexadecimal digits.
bool chaveDeTentativaValida(std::string_view chave);

// The desk as the service described it; every part absent from the answer
// reads empty.
struct RetratoAtendimento {
  ValorJson config;          // object
  bool podeAdministrar = false;
  ValorJson conversas;       // array
  ValorJson respostas;       // array
  ValorJson macros;          // array
  ValorJson etiquetas;       // array
  ValorJson artigos;         // array
  ValorJson anexos;          // array
  ValorJson empresas;        // array
  ValorJson empresa;         // object

  // Lists keep only their objects; a `config` or `empresa` that is present
  // but not an object throws ErroDeFormatoMensagens "atendimento_formato".
  static RetratoAtendimento deMapa(const ValorJson& mapa);
  // The saved replies offered for a slash shortcut typed in the compose box
  // ("/" and no blank), in snapshot order; at most 6.
  std::vector<ValorJson> atalhos(std::string_view texto) const;
  static constexpr std::size_t kAtalhos = 6;
  // The first desk record of that conversation.
  std::optional<ValorJson> conversa(std::string_view contato) const;
  // Only what one conversation's panel needs: config's teams and rating
  // channels, the admin flag, that conversation, replies, macros and labels.
  RetratoAtendimento daConversa(std::string_view conversaId) const;
};

struct PessoaAtendimentoConversa {
  std::string id;
  std::string nome;
  friend bool operator==(const PessoaAtendimentoConversa&, const PessoaAtendimentoConversa&) = default;
};

class PortaAtendimentoConversa : public base::Ouvivel {
public:
  ~PortaAtendimentoConversa() override = default;

  virtual bool atual() const = 0;
  // None while not current.
  virtual std::optional<RetratoAtendimento> retrato() const = 0;
  // Empty while not current.
  virtual std::vector<PessoaAtendimentoConversa> pessoas() const = 0;
  virtual const std::string& conta() const = 0;
  virtual const std::string& conversa() const = 0;

  virtual base::Tarefa<void> abrir() = 0;
  virtual base::Tarefa<void> carregar() = 0;
  virtual base::Tarefa<void> prioridade(PrioridadeAtendimentoConversa valor) = 0;
  virtual base::Tarefa<void> equipe(std::string idOferecido) = 0;
  virtual base::Tarefa<void> etiquetas(std::vector<std::string> idsOferecidos) = 0;
  virtual base::Tarefa<void> estado(EstadoAtendimentoConversa valor, std::int64_t adiarAte = 0) = 0;
  virtual base::Tarefa<void> pedirAvaliacao() = 0;
  virtual base::Tarefa<void> enviarResposta(std::string idOferecido, std::string chaveDaTentativa) = 0;
  virtual base::Tarefa<void> aplicarMacro(std::string idOferecido, std::string chaveDaTentativa) = 0;
  virtual base::Tarefa<void> registrarConsentimento(bool ativo, std::string evidencia, std::string fonte) = 0;
  virtual void dispose() = 0;
};

} // namespace zerezi
