#pragma once
// What the room page's files share: the screen's widgets over its state,
// and the steps one file calls in another.
#include <gtk/gtk.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/telas/sala/estado_da_sala.hpp"
#include "ui/menus/posicao_do_menu.hpp"

namespace zerezi {
class AppState;
}

namespace zerezi::sala_page {

// What one redraw derived, kept for the bubbles the timeline builds.
struct Quadro {
  std::vector<MensagemDaSala> linha;
  std::vector<std::string> outros;
  nlohmann::json leituras = nlohmann::json::object();
  std::string eu;
  std::string ultimaMinha; // id of the person's last message
  std::vector<nlohmann::json> vistoPor;
  bool variasPessoas = true;
};

struct Tela {
  AppState* app = nullptr;
  std::unique_ptr<EstadoDaSala> estado;
  std::shared_ptr<bool> viva = std::make_shared<bool>(true);
  base::Ouvivel::Id ouvinte = 0;
  guint repintura = 0;
  largura::Ponto ultimoToque{};
  std::shared_ptr<Quadro> quadro;
  // A row's drawing key, by message id, over the message map it was made of.
  std::map<std::string, std::pair<MensagemDaSala, std::size_t>> hashes;

  GtkWidget* raiz = nullptr;
  // Header.
  GtkWidget* voltar = nullptr;
  GtkWidget* perfil = nullptr;
  GtkWidget* foto = nullptr;
  std::string assinaturaDaFoto;
  GtkWidget* titulo = nullptr;
  GtkWidget* subtitulo = nullptr;
  GtkWidget* membros = nullptr;
  GtkWidget* lugarDaPastilha = nullptr;
  int pastilha = -1;
  GtkWidget* mais = nullptr;
  // Body.
  GtkWidget* fileira = nullptr; // the body column and the side panel
  GtkWidget* coluna = nullptr;
  GtkWidget* divisor = nullptr;
  GtkWidget* lugarDoPainel = nullptr;
  GtkWidget* painel = nullptr;
  std::string salaDoPainel;
  GtkWidget* semAcesso = nullptr;
  GtkWidget* erro = nullptr;
  GtkWidget* pausada = nullptr;
  GtkWidget* pausadaTexto = nullptr;
  GtkWidget* pausadaNuvem = nullptr;
  GtkWidget* fixada = nullptr;
  GtkWidget* fixadaTexto = nullptr;
  std::string idDaFixada;
  GtkWidget* carregando = nullptr;
  GtkWidget* conversa = nullptr;
  // How many of the newest messages the timeline holds; reaching its top
  // brings older ones, so a long room lays out only what is near.
  std::size_t janelaDaLinha = 0;
  std::string inicioDaJanela; // the oldest message shown at the last redraw
  bool viuOFim = false; // the timeline has been at its newest message once
  GtkWidget* comeco = nullptr; // the channel's beginning, kept (a reference) while shown
  std::string assinaturaDoComeco;
  GtkWidget* resposta = nullptr;
  GtkWidget* respostaTexto = nullptr;
  GtkWidget* anexos = nullptr;
  std::string assinaturaDosAnexos;
  GtkWidget* compositor = nullptr;
};

// The header (sala_page_cabecalho.cpp).
GtkWidget* montarCabecalho(Tela& p);
void atualizarCabecalho(Tela& p);
// The body's parts (sala_page_corpo.cpp).
GtkWidget* montarCorpo(Tela& p);
void atualizarCorpo(Tela& p);
// The timeline (sala_page_linha.cpp).
void atualizarLinha(Tela& p);
// Coalesces repaints into one per turn of the loop.
void agendarRepintura(Tela& p);
void focar(Tela& p);

} // namespace zerezi::sala_page
