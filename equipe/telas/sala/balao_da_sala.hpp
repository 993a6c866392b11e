#pragma once
// One message of the room timeline: a centred line for a notice of the
// room, else the conversation bubble with its author, avatar, time and
// tick, the forwarded and pinned marks, the quoted message, the text, the
// attachments, the state notes, the reactions and who has seen it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/equipe_api.hpp"
#include "ui/conversa_entre_pessoas/tique.hpp"
#include "ui/menus/posicao_do_menu.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class MensagemDaSala;
class EstadoDaSala;

struct EntradasDoBalaoDaSala {
  const MensagemDaSala* mensagem = nullptr;
  bool minha = false;
  bool variasPessoas = true; // the room is not a direct one
  bool inicioDoBloco = true;
  std::optional<EstadoDoTique> tique; // own messages only
  std::function<void()> reenviar;     // a failed pending message
  std::string eu;
  std::string salaId;
  std::optional<EquipeApi::Credencial> credencial;
  const MensagemDaSala* citada = nullptr;
  std::vector<nlohmann::json> vistoPor; // {id, nome, foto}
  std::function<void()> aoSegurar;
  std::function<void(largura::Ponto)> aoClicarComDireito;
  std::function<void(std::string emoji)> reagir;
};

// "equipe-msg-<id>" for a bubble; a notice of the room has no name of its own.
GtkWidget* BalaoDaSala(const EntradasDoBalaoDaSala& entradas);

// The receipt state of a message: a pending one's own, else from the room's
// readings (person id -> reading record).
EstadoDoTique tiqueDaSala(const MensagemDaSala& mensagem, const nlohmann::json& leituras,
                          const std::vector<std::string>& outros);

// An AI message: its kind or its author is the AI.
bool daIaNaSala(const nlohmann::json& mensagem);
// The quoted author: "Você" for the person's own, else the author's name.
std::string autorCitado(const nlohmann::json& citada, const std::string& eu);
// "Lida por Ana, Bruno".
std::string dicaDoVistoPor(const std::vector<nlohmann::json>& pessoas);

} // namespace zerezi
