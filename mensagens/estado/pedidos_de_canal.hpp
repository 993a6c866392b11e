#pragma once
// What the inbox asks the service to do on a customer conversation: sending
// texts, files and templates, read marks, new conversations, reactions,
// templates, media and forwarding. The same for every channel kind except
// the bridged website chats, whose texts go through EnvioSiteChatwoot.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

class ContaMensageiro;
class Mensageiro;
struct ConversaMsg;
struct MensagemMsg;
class ModeloDeMensagem;

struct OpcoesDoTextoDoCanal {
  bool atendimentoHumano = false; // tagged as a human agent's reply
  bool pelaIa = false;
  std::string respondeA;
  std::string sugestao; // the AI suggestion the text was taken from
};

class PedidosDeCanal {
public:
  static constexpr std::chrono::milliseconds prazoDoAnexo{90000};
  static constexpr std::chrono::milliseconds prazoDoModeloNovo{60000};

  using OpcoesDoTexto = OpcoesDoTextoDoCanal;

  struct Anexo {
    std::string bytes;
    std::string legenda;
    std::string mime;
    std::string nome;
    bool voz = false;
  };

  struct ModelosDaConta {
    std::string aviso;
    std::vector<ValorJson> modelos; // the objects of the answer's list
  };

  // The conversation id goes percent-encoded; the account id as it is.
  static std::string caminhoDaConversa(std::string_view conta, std::string_view conversa);

  static base::Tarefa<MensagemMsg> enviarTexto(ContaMensageiro conta, std::string conversa, std::string texto,
                                               std::string aparelho, OpcoesDoTexto opcoes = {});
  // Bridged website chats refuse every attachment.
  static base::Tarefa<MensagemMsg> enviarAnexo(ContaMensageiro conta, std::string conversa, Anexo anexo,
                                               std::string aparelho, bool atendimentoHumano = false);
  static base::Tarefa<MensagemMsg> enviarModelo(ContaMensageiro conta, std::string conversa, std::string aparelho,
                                                std::string idioma, std::string nome, std::string previa,
                                                std::vector<std::string> variaveis);
  static base::Tarefa<void> marcarLida(ContaMensageiro conta, std::string conversa, std::string ultima,
                                       std::string aparelho);
  // The new conversation's id; empty when the service names none.
  static base::Tarefa<std::string> novaConversa(ContaMensageiro conta, std::string numero);
  static base::Tarefa<void> reagir(ContaMensageiro conta, MensagemMsg mensagem, std::string emoji,
                                   std::string aparelho);
  static base::Tarefa<ModelosDaConta> modelos(ContaMensageiro conta);
  static base::Tarefa<std::vector<ModeloDeMensagem>> modelosTodos(ContaMensageiro conta);
  // `modelo` is a JSON object; the answer's keys are laid over a copy of it.
  static base::Tarefa<ModeloDeMensagem> criarModelo(ContaMensageiro conta, ValorJson modelo);
  static base::Tarefa<void> apagarModelo(ContaMensageiro conta, std::string nome);
  static base::Tarefa<std::string> baixarMidia(ContaMensageiro conta, std::string midia);

  // Forwards `mensagem` of `origem` to `conversa` of `destino`, whose kind
  // must be `tipo`. `valida` tells whether the caller may still go on (its
  // session and both accounts' reply roles); it is asked before and again
  // after the media download.
  static base::Tarefa<MensagemMsg> encaminhar(std::shared_ptr<const Mensageiro> tipo, ContaMensageiro origem,
                                              MensagemMsg mensagem,
                                              ContaMensageiro destino, ConversaMsg conversa,
                                              std::function<bool()> valida, std::string aparelho);
};

} // namespace zerezi
