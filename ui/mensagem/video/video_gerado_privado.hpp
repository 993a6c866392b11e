#pragma once
// Shared by the generated-video card's logic and its view.
#include <cstdint>
#include <optional>
#include <string>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/video/cliente_do_video.hpp"
#include "base/json_campos.hpp"
#include "base/tarefa.hpp"
#include "data/registros/message.hpp"
#include "ui/mensagem/video/video_gerado.hpp"

namespace zerezi::video {

struct EstadoDoCartao {
  EstadoDoCartao(AppState& e, const Message& m) : estado(&e), mensagem(m), cliente(e) {}
  ~EstadoDoCartao();

  AppState* estado;
  Message mensagem;
  ClienteDoVideo cliente;
  OpcoesDoCartaoDoVideo opcoes;
  std::string id;
  nlohmann::ordered_json info;
  std::optional<std::string> local;
  guint relogio = 0;
  bool relogioAtivo = false;
  bool manual = false;
  bool baixando = false;
  bool consultando = false;
  std::string erro;
  std::int64_t criadoEm = 0;
  GtkWidget* raiz = nullptr;
  // The bar's motion towards its value, kept across rebuilds.
  double barraDe = 0, barraPara = 0;
  gint64 barraDesde = 0;
  base::EscopoDeTarefas tarefas; // last: dropped first, so nothing resumes on a half-gone card
};

using base::campo::booleano;
using base::campo::numero;
using base::campo::texto;

void reconstruir(EstadoDoCartao& e);
void consultar(EstadoDoCartao& e);
base::Tarefa<void> agir(EstadoDoCartao* e, bool cancelar);

} // namespace zerezi::video
