#pragma once
// Texts sent on the website chats that the service serves through a help-desk
// bridge. The service cannot promise, when the request ends, that the text
// reached the visitor, so a send is an operation with an id of its own: the
// text is stored first as "sending", then the answer confirms, refuses or
// leaves it uncertain. An uncertain send is never repeated by itself; the
// person asks for its state and the operation is queried again.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "mensagens/estado/mensagens_api.hpp"

namespace zerezi {

class ContaMensageiro;
struct MensagemMsg;

// The text is stored and may have been sent: it must not be offered again.
class IntencaoSiteJaGuardada : public ErroDeEstadoMensagens {
public:
  IntencaoSiteJaGuardada();
};

// A website-chat account served through the bridge.
bool caixaSiteChatwoot(const ContaMensageiro& conta);

// The bridge's own translation table: "pt" the source, "ja" Japanese, any
// other language English; a text not in the table comes back unchanged.
std::string textoEnvioSite(std::string_view texto);
std::string textoEnvioSite(std::string_view texto, std::string_view idioma);

class EnvioSiteChatwoot {
public:
  static constexpr std::chrono::milliseconds prazo{20000};
  static constexpr std::size_t maximoDeCaracteres = 2000;
  static constexpr const char* prefixoDoId = "cw-op:";

  // Sends `texto` and answers the message in its resulting state: "sent",
  // "failed" or "uncertain". Fails with IntencaoSiteJaGuardada when the text
  // was stored but the work could not finish under the same account.
  static base::Tarefa<MensagemMsg> enviarTexto(ContaMensageiro conta, std::string conversa, std::string texto,
                                               std::string aparelho, bool pelaIa = false, std::string respondeA = {},
                                               std::string sugestao = {});
  // Asks again about a pending or uncertain send and answers the stored
  // message in its resulting state; any other message comes back unchanged,
  // without a request.
  static base::Tarefa<MensagemMsg> consultar(ContaMensageiro conta, MensagemMsg mensagem, std::string aparelho);

  // The rules of the bridge's ids, shared with the fake service and tests.
  // A decimal 1..2^31-1 without a leading zero.
  static bool numeroValido(std::string_view texto);
  // The operation id in "cw-op:<uuid v4>", or none.
  static std::optional<std::string> operacaoDe(std::string_view mensagemId);
  // A fresh version-4 UUID, lower-case hex with dashes.
  static std::string novaOperacao();
};

} // namespace zerezi
